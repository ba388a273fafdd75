// SPDX-License-Identifier: MIT
// A window moved to a monitor of another DPI (Windows 8.1 and later send WM_DPICHANGED):
// every object is laid out again from its twips, with its font made anew, and the client
// area is the form's twips at the new DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "open_clock.h"

namespace {

// Sends the DPI message to an open clock window and About window for 120, 144 and 96 DPI in turn,
// and compares the result with sizes worked out from twips. Boxes has EnumChildWindows pass the
// clock's controls to Collect, which adds one line of text for each to a shared Seen. The same two
// windows live through the whole loop, so each layout starts from the one before, and the last
// step shrinks them.
constexpr UINT kDpiChanged = 0x02E0;

struct Seen {
    HWND window;
    std::vector<std::string> boxes;
};

BOOL CALLBACK Collect(HWND control, LPARAM data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    RECT box;
    GetWindowRect(control, &box);
    // The RECT is passed as two points, its corners, and turned from screen into client
    // coordinates, so the window's place on the screen does not matter.
    MapWindowPoints(nullptr, seen->window, reinterpret_cast<POINT*>(&box), 2);
    LOGFONTW font{};
    if (auto made = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0))) {
        GetObjectW(made, sizeof font, &font);
    }
    char line[96];
    // A negative lfHeight is the character height in pixels, hence the sign change; a control
    // without a font gives 0.
    std::snprintf(line, sizeof line, "%ld %ld %ld %ld font %ld", box.left, box.top,
                  box.right - box.left, box.bottom - box.top, -font.lfHeight);
    seen->boxes.push_back(line);
    return TRUE;
}

std::string Client(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return std::to_string(client.right) + " x " + std::to_string(client.bottom);
}

std::vector<std::string> Boxes(HWND window) {
    Seen seen{window, {}};
    EnumChildWindows(window, &Collect, reinterpret_cast<LPARAM>(&seen));
    return seen.boxes;
}

// A twip is 1/1440 inch: 11100 twips are 740 pixels at 96 DPI and 925 at 120.
std::string Px(int twips, int dpi) { return std::to_string(platform::TwipsToPixels(twips, dpi)); }

}  // namespace

TEST(Dpi, AMoveToAnotherDpiLaysTheWindowsOutAgain) {
    testing_win32::OpenClock clock;
    clock.form.Command2_Click();
    const HWND clockWindow = clock.window;
    const HWND aboutWindow = FindWindowW(nullptr, L"About and Help");
    ASSERT_TRUE(clockWindow && aboutWindow);
    for (const int dpi : {120, 144, 96}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        for (const HWND window : {clockWindow, aboutWindow}) {
            // The suggested rectangle is the window's present one, so the new client size has to
            // come from the form's twips. SendMessageW returns only after the message is handled,
            // so no pumping is needed.
            RECT suggested;
            GetWindowRect(window, &suggested);
            SendMessageW(window, kDpiChanged, MAKEWPARAM(dpi, dpi),
                         reinterpret_cast<LPARAM>(&suggested));
        }
        EXPECT_EQ(Client(clockWindow), Px(11100, dpi) + " x " + Px(3345, dpi));
        EXPECT_EQ(Client(aboutWindow), Px(5910, dpi) + " x " + Px(6885, dpi));
        auto boxes = Boxes(clockWindow);
        std::sort(boxes.begin(), boxes.end());
        // Points to pixels: 99.75 points give 133 at 96 DPI, 166 at 120 and, rounded up from
        // 199.5, 200 at 144.
        const std::string face = std::to_string(std::lround(99.75 * dpi / 72));
        const std::string sans = std::to_string(std::lround(12.0 * dpi / 72));
        std::vector<std::string> want{
            "0 0 " + Px(4695, dpi) + " " + Px(2175, dpi) + " font " + face,
            Px(6360, dpi) + " 0 " + Px(4695, dpi) + " " + Px(2175, dpi) + " font " + face,
            Px(4920, dpi) + " " + Px(600, dpi) + " " + Px(1215, dpi) + " " + Px(735, dpi) +
                " font " + sans,
            Px(4920, dpi) + " " + Px(1440, dpi) + " " + Px(1215, dpi) + " " + Px(495, dpi) +
                " font " + sans,
            Px(3120, dpi) + " " + Px(2280, dpi) + " " + Px(7935, dpi) + " " + Px(975, dpi) +
                " font " + sans,
        };
        // Both lists are sorted as text, so the order in which Windows lists the controls does not
        // count.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(boxes, want);
        for (const auto& box : boxes) std::printf("  %d DPI: %s\n", dpi, box.c_str());
        std::printf("%d DPI: clock window %s, About %s\n", dpi, Client(clockWindow).c_str(),
                    Client(aboutWindow).c_str());
    }
}
