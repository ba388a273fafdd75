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
constexpr wchar_t kTimelineClass[] = L"TempolinoTimeline";
}  // namespace

// A message-only window whose timer wakes the loop when the timeline wants to catch up. A
// window timer goes on through the modal loops Windows runs while a window is dragged.
class TimelineDriver final : WakeUp {
  public:
    TimelineDriver() {
        WNDCLASSW type{};
        type.lpfnWndProc = &Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = kTimelineClass;
        if (!RegisterClassW(&type)) win32::Fatal("registering the timer's window class");
        window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
        if (!window_) win32::Fatal("making the timer's window");
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Start();
    }
    ~TimelineDriver() {
        DestroyWindow(window_);
        UnregisterClassW(kTimelineClass, GetModuleHandleW(nullptr));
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

namespace {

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

namespace {
// The Application's loop, while it is there.
EventLoop* Current() {
    BackendData* backend = Backend();
    return backend ? static_cast<EventLoop*>(backend->loop) : nullptr;
}
}  // namespace

EventLoop::EventLoop() {
    BackendData& backend = *Backend();
    backend.loop = this;
    RegisterFormClass();
    // Messages are stamped on the tick count: milliseconds since Windows started, cut to 32
    // bits, which the program reads too.
    backend.timeline.Dating().StampsOnOurClock(
        [] { return static_cast<std::uint32_t>(GetTickCount()); });
    backend.doEvents = [this] { Pump(false); };
    driver_ = std::make_unique<TimelineDriver>();
}

EventLoop::~EventLoop() {
    driver_.reset();
    BackendData& backend = *Backend();
    backend.doEvents = nullptr;
    backend.loop = nullptr;
    UnregisterFormClass();
}

int EventLoop::Pump(bool wait) {
    MSG message{};
    while (wait ? GetMessageW(&message, nullptr, 0, 0) > 0
                : PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            // Met by DoEvents: for the main loop, which ends on it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return 0;
        }
        if (!HandledAsDialog(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return wait ? static_cast<int>(message.wParam) : 0;
}

void FormOpened(HWND window) {
    if (EventLoop* loop = Current()) loop->openForms_.insert(window);
}

void FormClosed(HWND window) {
    EventLoop* loop = Current();
    if (loop && loop->openForms_.erase(window) > 0 && loop->openForms_.empty()) PostQuitMessage(0);
}

// Every key for an open form goes here, before any window procedure: a key of the
// program's own belongs before IsDialogMessageW, which takes every key it is given.
bool HandledAsDialog(MSG& message) {
    EventLoop* loop = Current();
    if (!loop || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    const HWND active = GetActiveWindow();
    return active && loop->openForms_.count(active) > 0 && IsDialogMessageW(active, &message);
}

void QueueInput(const Form* form, std::function<void()> handler) {
    TheTimeline().Input(form, MessageMadeAt(), std::move(handler));
}

namespace {

std::int16_t KeyShift(bool shiftDown, bool ctrlDown) {
    return ShiftState(shiftDown, ctrlDown, GetKeyState(VK_MENU) < 0);
}

// The button of the player on whose half of the form a touch at `at`, in `window`'s client
// area, landed.
std::int16_t TouchButtonAt(HWND window, POINT at) {
    const HWND form = GetAncestor(window, GA_ROOT);
    MapWindowPoints(window, form, &at, 1);
    RECT client{};
    GetClientRect(form, &client);
    return TouchButton(at.x, client.right);
}

void AnswerDown(const Form* form, std::int16_t button, std::int16_t shift, POINT at, int dpi,
                const MouseDownHandler& handler) {
    const MouseDown down{button, shift, PixelsToTwips(at.x, dpi), PixelsToTwips(at.y, dpi)};
    platform::QueueMouseDown(form, MessageMadeAt(), down, handler);
}

// Windows marks the mouse messages it makes of a touch or a pen with this signature in
// their extra information.
bool MadeOfTouchOrPen() {
    return (static_cast<std::uint32_t>(GetMessageExtraInfo()) & 0xFFFFFF00u) == 0xFF515700u;
}

}  // namespace

bool QueueButtonMessage(const Form* form, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        int dpi, const MouseDownHandler& handler) {
    std::int16_t button = ButtonCode(message);
    if (button == 0 || !handler) return false;
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (MadeOfTouchOrPen()) {
        if (button != kLeftButton) return true;
        button = TouchButtonAt(window, at);
    }
    AnswerDown(form, button, KeyShift(wParam & MK_SHIFT, wParam & MK_CONTROL), at, dpi, handler);
    return true;
}

namespace {
// Windows 8's GetPointerType: looked up, as Windows 7 has none.
PointerTypeReader& PointerTypes() {
    static PointerTypeReader read = reinterpret_cast<PointerTypeReader>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetPointerType")));
    return read;
}
}  // namespace

void ReadPointerTypesWith(PointerTypeReader read) { PointerTypes() = read; }

bool QueuePointerDown(const Form* form, HWND window, WPARAM wParam, LPARAM lParam, int dpi,
                      const MouseDownHandler& handler) {
    constexpr DWORD kTouch = 2, kPen = 3;           // PT_TOUCH, PT_PEN
    constexpr WPARAM kFirstButton = 0x0010u << 16;  // POINTER_MESSAGE_FLAG_FIRSTBUTTON
    const PointerTypeReader getPointerType = PointerTypes();
    DWORD type = 0;
    if (!getPointerType || !getPointerType(LOWORD(wParam), &type)) return false;
    if (type != kTouch && type != kPen) return false;
    // A pen's barrel button does nothing; its tip is a touch.
    if (!(wParam & kFirstButton) || !handler) return true;
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(window, &at);
    AnswerDown(form, TouchButtonAt(window, at),
               KeyShift(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0), at, dpi, handler);
    return true;
}

}  // namespace platform::win32
