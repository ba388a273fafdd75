// SPDX-License-Identifier: MIT
// The clock window by touch under Wine, from the table both backends pass (touch.tsv): each
// touch and pen tap sent as Windows 7 delivers one, mouse input carrying the touch signature
// in its extra information, through SendInput and Wine's own input queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "open_clock.h"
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

TEST(Touch, IsAMoveOfThePlayerWhoseHalfItLandsOn) {
    Window clock;
    ASSERT_TRUE(clock.window);
    SetForegroundWindow(clock.window);
    Pump(200);
    for (const auto& row : testing_tables::ReadTouchRows(TEMPOLINO_TOUCH_TABLE)) {
        SCOPED_TRACE("given " + row.given + ", when " + row.when);
        // Windows 7's mouse messages carry one finger only; more come as WM_POINTERDOWN
        // (Windows 8 and later), which Wine does not make.
        bool twoFingers = false;
        for (const auto& action : row.whenActions) twoFingers |= action.verb == "two";
        if (twoFingers) continue;
        // A stopped clock, no About window.
        if (HWND about = Window::About()) SendMessageW(about, WM_CLOSE, 0, 0);
        clock.Tap({"Command1"}, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
        ASSERT_EQ(clock.form.Clock().RunningSide, tempolino::Side::None);
        for (const auto& action : row.givenActions) clock.Do(action);
        for (const auto& action : row.whenActions) clock.Do(action);
        EXPECT_STREQ(SideName(clock.form.Clock().RunningSide), row.runs.c_str());
        EXPECT_EQ(Window::About() != nullptr, row.aboutOpen);
    }
    if (HWND about = Window::About()) SendMessageW(about, WM_CLOSE, 0, 0);
}

}  // namespace
