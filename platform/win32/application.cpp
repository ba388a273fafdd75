// SPDX-License-Identifier: MIT
// The application on Windows: its loop, the forms that count towards its end, and the keys
// its forms take the way dialogs do.
#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include <commctrl.h>

#include <set>

#include "platform/forms.h"

namespace platform {

namespace win32 {
namespace {

std::set<HWND>& OpenForms() {
    static std::set<HWND> forms;
    return forms;
}

}  // namespace

void FormOpened(HWND window) { OpenForms().insert(window); }

void FormClosed(HWND window) {
    if (OpenForms().erase(window) > 0 && OpenForms().empty()) PostQuitMessage(0);
}

bool HandledAsDialog(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    const HWND active = GetActiveWindow();
    return active && OpenForms().count(active) > 0 && IsDialogMessageW(active, &message);
}

}  // namespace win32

struct Application::Impl {};

Application::Application(int&, char**, Identity) : impl_(std::make_unique<Impl>()) {
    // Held while the program runs, for the installer and uninstaller, which will not
    // replace or remove a running program. Windows lets go of it with the process.
    CreateMutexW(nullptr, FALSE, L"Tempolino.Running");
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    win32::UseWin32Loop();
}

Application::~Application() = default;

int Application::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!win32::HandledAsDialog(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

}  // namespace platform
