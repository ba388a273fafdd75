// SPDX-License-Identifier: MIT
// The clock window by touch under Wine, from the table both backends pass (touch.tsv): each
// touch and pen tap sent as Windows 7 delivers one, mouse input carrying the touch signature
// in its extra information, through SendInput and Wine's own input queue; and as Windows 8
// delivers them, pointer messages, posted here since Wine makes none. Clicks are counted in
// what Wine's sound driver wrote.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "open_clock.h"
#include "platform/win32/win32.h"
#include "support/window_tables.h"

namespace {

constexpr ULONG_PTR kTouch = 0xFF515780;  // the signature, and "a finger"
constexpr ULONG_PTR kPen = 0xFF515700;    // the signature of a pen

void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

struct Window : testing_win32::OpenClock {
    int dpi = 96;

    Window() {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }

    // A button down and up at `spot`, held `holdMs`, marked with `extra`.
    void Tap(const testing_tables::Spot& spot, DWORD down, DWORD up, ULONG_PTR extra,
             DWORD holdMs = 50) {
        static const auto places = testing_tables::ReadPlaces(TEMPOLINO_CLOCK_WINDOW_TABLE);
        const auto p = testing_tables::PointOf(places, spot, dpi);
        POINT at{p.x, p.y};
        ClientToScreen(window, &at);
        SetCursorPos(at.x, at.y);
        Pump(30);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwExtraInfo = extra;
        input.mi.dwFlags = down;
        SendInput(1, &input, sizeof input);
        Pump(holdMs);
        input.mi.dwFlags = up;
        SendInput(1, &input, sizeof input);
        Pump(100);
    }

    void Do(const testing_tables::Action& action) {
        const auto& spot = action.spots.at(0);
        if (action.verb == "touch") Tap(spot, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, kTouch);
        if (action.verb == "long") {
            Tap(spot, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, kTouch, 1500);
        }
        if (action.verb == "pen") Tap(spot, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, kPen);
        if (action.verb == "left") Tap(spot, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
        if (action.verb == "right") Tap(spot, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0);
    }

    // A pointer message (Windows 8 and later) for pointer `id` at `spot`, posted to the
    // window under it as Windows sends them.
    void Pointer(UINT message, UINT32 id, const testing_tables::Spot& spot, WORD flags) {
        static const auto places = testing_tables::ReadPlaces(TEMPOLINO_CLOCK_WINDOW_TABLE);
        const auto p = testing_tables::PointOf(places, spot, dpi);
        const HWND under = ChildWindowFromPointEx(window, {p.x, p.y}, CWP_SKIPINVISIBLE);
        POINT at{p.x, p.y};
        ClientToScreen(window, &at);
        PostMessageW(under, message, MAKEWPARAM(id, flags), MAKELPARAM(at.x, at.y));
        Pump(20);
    }

    // A row's action by pointer messages: fingers are pointers 1 and 2, the pen pointer 100.
    void DoByPointers(const testing_tables::Action& action) {
        constexpr UINT kDown = 0x0246, kUp = 0x0247;  // WM_POINTERDOWN, WM_POINTERUP
        constexpr WORD kContact =
            0x0001 | 0x0002 | 0x0004 | 0x0010;  // new, in range and contact, first button
        if (action.verb == "left" || action.verb == "right") return Do(action);
        const UINT32 first = action.verb == "pen" ? 100 : 1;
        for (std::size_t i = 0; i < action.spots.size(); ++i) {
            // A second finger 150 ms after the first, while it is down: its click cuts off
            // the first's, which is then whole enough for the count of sound.raw. Fingers of
            // one frame of the touch screen come as messages back to back.
            if (i > 0 && action.verb != "frame") Pump(150);
            Pointer(kDown, first + static_cast<UINT32>(i), action.spots[i], kContact);
        }
        Pump(action.verb == "long" ? 1500 : 50);
        for (std::size_t i = 0; i < action.spots.size(); ++i) {
            Pointer(kUp, first + static_cast<UINT32>(i), action.spots[i], 0x0002);
        }
        Pump(100);
    }

    // The clicks Wine's sound driver has written so far (the tests' prefix appends each to
    // sound.raw, 1774 bytes a click), once the writing has settled.
    static long Clicks() {
        const char* dir = std::getenv("TEMPOLINO_WINE_DIR");
        if (!dir) return 0;
        const std::string path = std::string("Z:") + dir + "/sound.raw";
        const auto size = [&]() -> DWORD {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)
                       ? data.nFileSizeLow
                       : 0;
        };
        DWORD value = size(), since = GetTickCount();
        while (GetTickCount() - since < 600) {
            Pump(100);
            if (const DWORD now = size(); now != value) value = now, since = GetTickCount();
        }
        return static_cast<long>(value / 1774);
    }

    static HWND About() {
        const HWND about = FindWindowW(nullptr, L"About and Help");
        return about && IsWindowVisible(about) ? about : nullptr;
    }
};

const char* SideName(tempolino::Side side) {
    return side == tempolino::Side::Left    ? "left"
           : side == tempolino::Side::Right ? "right"
                                            : "none";
}

// Wine's pointers are all mice; here pointers 1 to 99 are fingers and the rest pens.
BOOL WINAPI TestPointerType(UINT32 pointer, DWORD* type) {
    *type = pointer < 100 ? 2 : 3;  // PT_TOUCH, PT_PEN
    return TRUE;
}

bool OnAButton(const testing_tables::Row& row) {
    for (const auto* actions : {&row.givenActions, &row.whenActions}) {
        for (const auto& action : *actions) {
            for (const auto& spot : action.spots) {
                if (spot.place == "Command1" || spot.place == "Command2") return true;
            }
        }
    }
    return false;
}

TEST(Touch, IsAMoveOfThePlayerWhoseHalfItLandsOn) {
    Window clock;
    ASSERT_TRUE(clock.window);
    SetForegroundWindow(clock.window);
    Pump(200);
    for (const auto& row : testing_tables::ReadRows(TEMPOLINO_TOUCH_TABLE)) {
        SCOPED_TRACE("given " + row.given + ", when " + row.when);
        // Windows 7's mouse messages carry one finger only; more come as pointer messages
        // (Windows 8 and later), the next test's.
        bool twoFingers = false;
        for (const auto& action : row.whenActions) {
            twoFingers |= action.verb == "two" || action.verb == "frame";
        }
        if (twoFingers) continue;
        // A stopped clock, no About window.
        if (HWND about = Window::About()) SendMessageW(about, WM_CLOSE, 0, 0);
        clock.Tap({"Command1"}, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
        ASSERT_EQ(clock.form.Clock().RunningSide, tempolino::Side::None);
        for (const auto& action : row.givenActions) clock.Do(action);
        const long before = Window::Clicks();
        for (const auto& action : row.whenActions) clock.Do(action);
        EXPECT_STREQ(SideName(clock.form.Clock().RunningSide), row.runs.c_str());
        EXPECT_EQ(Window::Clicks() - before, row.clicks);
        EXPECT_EQ(Window::About() != nullptr, row.aboutOpen);
    }
    if (HWND about = Window::About()) SendMessageW(about, WM_CLOSE, 0, 0);
}

// The same rows by Windows 8's pointer messages, each finger its own pointer, posted as
// Windows sends them (Wine makes none). A pointer on a button is left to Windows, which
// makes the button's mouse messages of it; Wine does not, so those rows are the test above's.
TEST(Touch, EveryPointerDownIsAMoveOfThePlayerWhoseHalfItLandsOn) {
    platform::win32::ReadPointerTypesWith(&TestPointerType);
    Window clock;
    ASSERT_TRUE(clock.window);
    SetForegroundWindow(clock.window);
    Pump(200);
    for (const auto& row : testing_tables::ReadRows(TEMPOLINO_TOUCH_TABLE)) {
        if (OnAButton(row)) continue;
        SCOPED_TRACE("given " + row.given + ", when " + row.when);
        clock.Tap({"Command1"}, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
        ASSERT_EQ(clock.form.Clock().RunningSide, tempolino::Side::None);
        for (const auto& action : row.givenActions) clock.DoByPointers(action);
        const long before = Window::Clicks();
        bool oneFrame = false;
        for (const auto& action : row.whenActions) {
            clock.DoByPointers(action);
            oneFrame |= action.verb == "frame";
        }
        EXPECT_STREQ(SideName(clock.form.Clock().RunningSide), row.runs.c_str());
        const long clicks = Window::Clicks() - before;
        if (oneFrame) {
            // Fingers of one frame click at once, the second click cutting the first off
            // within a millisecond: too little of the first reaches sound.raw to be counted
            // there, so only the last is sure to be.
            EXPECT_GE(clicks, 1);
            EXPECT_LE(clicks, row.clicks);
        } else {
            EXPECT_EQ(clicks, row.clicks);
        }
    }
}

}  // namespace
