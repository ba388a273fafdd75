// SPDX-License-Identifier: MIT
// What the Win32 backend's files share: the Windows headers, text in UTF-16, and input and
// ticks on the Windows message loop, answered in the order they happened (see Timeline).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/forms.h"
#include "platform/timeline.h"

namespace platform::win32 {

inline std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

class TimelineDriver;

// The program's use of the Windows message loop, made by the Application and gone with it:
// messages are dated on the tick count, DoEvents and the main loop pump them the same way,
// the loop wakes for the timeline's ticks, and the open forms count towards the program's
// end. Gone, it leaves no hook behind.
class EventLoop {
  public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Every message to its window, the keys dialogs take to the active form. With `wait`,
    // until WM_QUIT, whose status it returns; without, those waiting, and a WM_QUIT met is
    // put back for the main loop.
    int Pump(bool wait);

  private:
    friend void FormOpened(HWND window);
    friend void FormClosed(HWND window);
    friend bool HandledAsDialog(MSG& message);

    std::set<HWND> openForms_;
    std::unique_ptr<TimelineDriver> driver_;
};

// Puts input for `form` on the timeline, at the moment the message's time (GetMessageTime)
// says it was made: its handler runs in that place among the ticks.
void QueueInput(const Form* form, std::function<void()> handler);

// A mouse button that went down in `window` (the form's or a control's), whose client area
// is `dpi` dots per inch: queued as a mouse-down of `form` with its button code, shift state and
// position in twips. One that Windows made of a touch or a pen's tip is the move of the
// player on whose half of the form it landed; its other buttons (press-and-hold's right
// click) do nothing. False for messages that are not a left, right or middle button going
// down.
bool QueueButtonMessage(const Form* form, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        int dpi, const MouseDownHandler& handler);

// WM_POINTERDOWN (Windows 8 and later) in `window`: a finger or a pen's tip, answered as a
// touch there (queued, as a mouse-down is), so that every finger down is a press. False for other
// pointers (the mouse), which go on to DefWindowProc and come back as mouse messages.
bool QueuePointerDown(const Form* form, HWND window, WPARAM wParam, LPARAM lParam, int dpi,
                      const MouseDownHandler& handler);

// What reads a pointer's type (GetPointerType, where Windows has it). Tests under Wine,
// whose pointers are all mice, give one of their own.
using PointerTypeReader = BOOL(WINAPI*)(UINT32 pointer, DWORD* type);
void ReadPointerTypesWith(PointerTypeReader read);

// Messages of touch input Windows 7 and later send, which these headers (for Windows 7)
// may lack.
inline constexpr UINT kPointerDown = 0x0246;                     // WM_POINTERDOWN
inline constexpr UINT kTabletQuerySystemGestureStatus = 0x02CC;  // WM_TABLET_QUERYSYSTEM...
inline constexpr LRESULT kTabletDisablePressAndHold = 0x00000001;

// The forms' window class, registered by the EventLoop as it starts and unregistered as
// it goes.
void RegisterFormClass();
void UnregisterFormClass();

// The form windows that take Tab, Space and Enter the way dialogs do, and count towards
// the end of the program: it ends when the last of them has closed.
void FormOpened(HWND window);
void FormClosed(HWND window);
// Lets the active form handle the keys that move the focus and press buttons.
bool HandledAsDialog(MSG& message);

// The program cannot go on without what `what` failed to make: says so with the system's
// own words for the last error (on standard error, the console it was started from, or in
// a message box) and ends the program with status 1. Without it, it would wait in its
// message loop for ever, with no window.
[[noreturn]] void Fatal(std::string_view what);

}  // namespace platform::win32
