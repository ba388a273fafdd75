// SPDX-License-Identifier: MIT
// A form and what it holds may go in either order: a control or a keep-awake that goes
// before its form leaves nothing of itself in the form, so the form's later messages and
// its closing touch nothing freed; a form that goes first leaves its controls nothing to
// undo. Run under AddressSanitizer on Qt; on Windows, where there is none, freed memory is
// poisoned and never reused, so that a use of it crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/forms.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

// Every block the program frees is filled with 0xDD and kept: a handler called through a
// freed std::function jumps to 0xDDDD... and the test crashes.
namespace {
struct alignas(std::max_align_t) Header {
    std::size_t size;
};
void* Allocate(std::size_t size) {
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header) throw std::bad_alloc();
    header->size = size;
    return header + 1;
}
void Poison(void* block) noexcept {
    if (!block) return;
    auto* header = static_cast<Header*>(block) - 1;
    std::memset(block, 0xDD, header->size);
}
}  // namespace
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Poison(block); }
void operator delete[](void* block) noexcept { Poison(block); }
void operator delete(void* block, std::size_t) noexcept { Poison(block); }
void operator delete[](void* block, std::size_t) noexcept { Poison(block); }

#include <utility>
#include <vector>

namespace {
// What Windows sends a form whose controls may have gone: a click from each control it
// ever had, by the id and the handle the control had, and a move to a monitor of another
// DPI.
void SendTheFormItsMessages(const char* title) {
    static std::vector<std::pair<int, HWND>> controls;  // every one seen, gone or not
    HWND window = FindWindowW(L"TempolinoForm", nullptr);
    ASSERT_NE(window, nullptr) << title;
    std::vector<HWND> now;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&now));
    for (HWND child : now) {
        const std::pair<int, HWND> control{GetDlgCtrlID(child), child};
        if (std::find(controls.begin(), controls.end(), control) == controls.end())
            controls.push_back(control);
    }
    for (const auto& [id, control] : controls) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    }
    RECT where{0, 0, 800, 300};
    SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&where));
    SendMessageW(window, 0x0401 /* DM_GETDEFID */, 0, 0);
}
}  // namespace
#else
#include <QApplication>
#include <QCoreApplication>

namespace {
void SendTheFormItsMessages(const char*) { QCoreApplication::processEvents(); }
}  // namespace
#endif

namespace {

class Lifetimes : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_lifetimes";
        static char* argv[] = {name, nullptr};
        app = new platform::Application(argc, argv, {"tempolino", "0", "org.tempolino.tempolino"});
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    static inline platform::Application* app = nullptr;
};

constexpr platform::Font kFont{"Times New Roman", 12, false};

TEST_F(Lifetimes, ControlsThatGoBeforeTheirFormLeaveNothingInIt) {
    int clicked = 0;
    int laterClicked = 0;
    platform::Form form("Lifetimes", "Lifetimes", 4000, 2000);
    {
        platform::Label label(form, "Label", {100, 100, 2000, 400}, kFont, "a label");
        label.ShrinkToFit();
        label.OnMouseDown([](std::int16_t, std::int16_t, float, float) {});
        platform::CommandButton button(form, "Button", {100, 600, 1500, 500}, kFont, "Button");
        button.OnClick([&] { ++clicked; });
        platform::PictureBox picture(form, "Picture", {2500, 100, 480, 480});
        form.TabOrder({&button});
        form.Show();
        SendTheFormItsMessages("with its controls");
    }
    const int clickedWhileThere = clicked;
    // Those that stay, made after: the form goes on with them.
    platform::CommandButton later(form, "Later", {100, 1200, 1500, 500}, kFont, "Later");
    later.OnClick([&] { ++laterClicked; });
    SendTheFormItsMessages("without the first controls");
    EXPECT_EQ(clicked, clickedWhileThere) << "a button that has gone heard a click";
#ifdef _WIN32
    EXPECT_EQ(clickedWhileThere, 1) << "the button's own click, while it was there";
    EXPECT_GE(laterClicked, 1) << "the button made later heard none";
#endif
    form.Close();
    SendTheFormItsMessages("closed");
    EXPECT_FALSE(form.IsOpen());
}

TEST_F(Lifetimes, AKeepAwakeThatGoesBeforeItsFormIsNotToldOfTheClose) {
    platform::Form form("Lifetimes", "Lifetimes", 4000, 2000);
    form.Show();
    {
        platform::KeepAwake awake(form, "tempolino", "test");
        awake.Set(true);
    }
    // And one that stays is told.
    platform::KeepAwake stays(form, "tempolino", "test");
    stays.Set(true);
    form.Close();
    stays.Set(true);  // a closed form keeps nothing awake: this is nothing
    SendTheFormItsMessages("closed");
    EXPECT_FALSE(form.IsOpen());
}

// Nothing here to assert: what would fail is a use of the freed form by a control's or the
// keep-awake's destructor, which only the sanitizer (Qt) or the poisoned heap (Windows)
// turns into a failure.
TEST_F(Lifetimes, AFormThatGoesFirstLeavesNothingForTheMemoryChecksToFind) {
    auto form = std::make_unique<platform::Form>("Lifetimes", "Lifetimes", 4000, 2000);
    auto label = std::make_unique<platform::Label>(
        *form, "Label", platform::Box{100, 100, 2000, 400}, kFont, "a label");
    auto button = std::make_unique<platform::CommandButton>(
        *form, "Button", platform::Box{100, 600, 1500, 500}, kFont, "Button");
    auto picture = std::make_unique<platform::PictureBox>(*form, "Picture",
                                                          platform::Box{2500, 100, 480, 480});
    auto awake = std::make_unique<platform::KeepAwake>(*form, "tempolino", "test");
    awake->Set(true);
    form->Show();
    form.reset();
    awake->Set(false);
    awake.reset();
    picture.reset();
    button.reset();
    label.reset();
}

}  // namespace
