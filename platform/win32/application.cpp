// SPDX-License-Identifier: MIT
// The Win32 backend: the application on the Windows API, and everything the backend keeps
// for the program's life (its message loop, input, ticks and open forms: EventLoop, in
// input.cpp), made here and gone with it.
//
// Provides: forms of real Windows controls, Windows 7 SP1 and later; per-monitor DPI (laid
//   out again on WM_DPICHANGED); input dated by the messages' own times; touch and pens as
//   presses; Tab, Space and Enter as in dialogs; ticks on a window timer, through the modal
//   loops of a dragged window; keeping the screen awake; the click through winmm.
// Lacks: ticks finer than whole milliseconds; the click cannot be made ready ahead
//   (PrepareSound does nothing; winmm starts at once).
#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include <commctrl.h>

#include "platform/backend.h"
#include "platform/forms.h"

namespace platform {

struct Application::Impl {
    BackendData backend;  // first of all, and gone last
    win32::EventLoop loop;
};

Application::Application(int&, char**, Identity) {
    // Held while the program runs, for the installer and uninstaller, which will not
    // replace or remove a running program. Windows lets go of it with the process.
    CreateMutexW(nullptr, FALSE, L"Tempolino.Running");
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    impl_ = std::make_unique<Impl>();
}

Application::~Application() = default;

int Application::Run() { return impl_->loop.Pump(true); }

}  // namespace platform
