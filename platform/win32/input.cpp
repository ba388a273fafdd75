// SPDX-License-Identifier: MIT
#include <algorithm>
#include <chrono>
#include <set>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/timeline.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

std::set<HWND>& OpenForms() {
    static std::set<HWND> forms;
    return forms;
}

// A message-only window whose timer wakes the loop when the timeline wants to catch up. A
// window timer goes on through the modal loops Windows runs while a window is dragged.
class TimelineDriver final : WakeUp {
  public:
    TimelineDriver() {
        WNDCLASSW type{};
        type.lpfnWndProc = &Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"TempolinoTimeline";
        RegisterClassW(&type);
        window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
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
        SetTimer(window_, 1, static_cast<UINT>(std::max<long long>(ms.count(), 0)), nullptr);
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

// Windows' performance counter and tick count go on through sleep and hibernation; only
// the unbiased interrupt time leaves them out, as Linux's monotonic clock does: a laptop
// that sleeps mid-game charges the sleep to nobody. The precise reading (Windows 10 and
// later) where there is one, else the one Windows 7 has, which moves in timer interrupts.
class UnbiasedClock final : public SteadyClock {
  public:
    UnbiasedClock() {
        for (const wchar_t* library : {L"kernelbase.dll", L"kernel32.dll"}) {
            if (HMODULE module = GetModuleHandleW(library)) {
                precise_ = reinterpret_cast<Read>(reinterpret_cast<void*>(
                    GetProcAddress(module, "QueryUnbiasedInterruptTimePrecise")));
                if (precise_) break;
            }
        }
    }
    time_point Now() const override {
        ULONGLONG hundredNanoseconds = 0;
        if (precise_) {
            precise_(&hundredNanoseconds);
        } else {
            QueryUnbiasedInterruptTime(&hundredNanoseconds);
        }
        using Units = std::chrono::duration<ULONGLONG, std::ratio<1, 10'000'000>>;
        return time_point(
            std::chrono::duration_cast<time_point::duration>(Units(hundredNanoseconds)));
    }

  private:
    using Read = VOID(WINAPI*)(PULONGLONG);
    Read precise_ = nullptr;
};

// When the message being handled was made. Both on the tick count: milliseconds since
// Windows started, cut to 32 bits.
Timeline::time_point MessageMadeAt() {
    return TheTimeline().MadeAt(static_cast<std::uint32_t>(GetMessageTime()),
                                static_cast<std::uint32_t>(GetTickCount()));
}

}  // namespace

const SteadyClock& UnbiasedTime() {
    static const UnbiasedClock clock;
    return clock;
}

void UseWin32Loop() {
    static TimelineDriver* driver = nullptr;
    if (driver) return;
    TheTimeline().SetClock(UnbiasedTime());
    driver = new TimelineDriver;  // for the life of the program, as its window is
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

void FormOpened(HWND window) { OpenForms().insert(window); }

void FormClosed(HWND window) {
    if (OpenForms().erase(window) > 0 && OpenForms().empty()) PostQuitMessage(0);
}

bool HandledAsDialog(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    const HWND active = GetActiveWindow();
    return active && OpenForms().count(active) > 0 && IsDialogMessageW(active, &message);
}

}  // namespace platform::win32
