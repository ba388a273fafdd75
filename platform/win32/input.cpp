// SPDX-License-Identifier: MIT
// Input and ticks on the Windows message loop: mouse-downs and clicks answered at the time
// Windows stamped them, and a message-only window whose timer wakes the loop for ticks.
#include <algorithm>
#include <chrono>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/timeline.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

// A message-only window whose timer wakes the loop when the timeline wants to catch up. A
// window timer goes on through the modal loops Windows runs while a window is dragged.
class TimelineDriver final : WakeUp {
  public:
    TimelineDriver() {
        WNDCLASSW type{};
        type.lpfnWndProc = &Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"TempolinoTimeline";
        if (!RegisterClassW(&type)) win32::Fatal("registering the timer's window class");
        window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
        if (!window_) win32::Fatal("making the timer's window");
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Start();
    }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) {
            KillTimer(window, 1);
            if (auto* driver =
                    reinterpret_cast<TimelineDriver*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                driver->Woken();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Set(std::optional<std::chrono::steady_clock::duration> wait) override {
        if (!wait) {
            KillTimer(window_, 1);
            return;
        }
        // Whole milliseconds, rounded up: never early.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait);
        // Without its timer the clock would stand still while it seems to run: an end that
        // says why is better (it fails only when the session has run out of timers).
        if (!SetTimer(window_, 1, static_cast<UINT>(std::max<long long>(ms.count(), 0)), nullptr)) {
            win32::Fatal("setting the timer");
        }
    }

    HWND window_ = nullptr;
};

std::int16_t ButtonCode(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return kLeftButton;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return kRightButton;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return kMiddleButton;
        default:
            return 0;
    }
}

// When the message being handled was made, by its time on the tick count.
Timeline::time_point MessageMadeAt() {
    return TheTimeline().Dating().MadeAt(static_cast<std::uint32_t>(GetMessageTime()));
}

}  // namespace

void UseWin32Loop() {
    static TimelineDriver* driver = nullptr;
    if (driver) return;
    driver = new TimelineDriver;  // for the life of the program, as its window is
    // Messages are stamped on the tick count: milliseconds since Windows started, cut to 32
    // bits, which the program reads too.
    TheTimeline().Dating().StampsOnOurClock(
        [] { return static_cast<std::uint32_t>(GetTickCount()); });
    SetDoEvents([] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // For the main loop, which ends on it.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            if (!HandledAsDialog(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    });
}

void AnswerInput(const Form* form, std::function<void()> handler) {
    TheTimeline().Input(form, MessageMadeAt(), std::move(handler));
}

bool AnswerMouseDown(const Form* form, UINT message, WPARAM wParam, LPARAM lParam, int dpi,
                     const MouseDownHandler& handler) {
    const std::int16_t button = ButtonCode(message);
    if (button == 0 || !handler) return false;
    std::int16_t shift = 0;
    if (wParam & MK_SHIFT) shift |= kShiftMask;
    if (wParam & MK_CONTROL) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    const MouseDown down{button, shift, PixelsToTwips(static_cast<short>(LOWORD(lParam)), dpi),
                         PixelsToTwips(static_cast<short>(HIWORD(lParam)), dpi)};
    platform::AnswerMouseDown(form, MessageMadeAt(), down, handler);
    return true;
}

}  // namespace platform::win32
