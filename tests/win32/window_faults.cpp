// SPDX-License-Identifier: MIT
// A window the program cannot make, by a fault injected here: its class taken before it
// registers it ("class"), or every window creation refused by a hook, from the start
// ("hook", the timer's window) or once the application is made ("form-hook", the form's).
// The program says why and ends with status 1 (checked by window_faults.sh); without the
// checks it would wait in its message loop for ever.
#include <windows.h>

#include <cstring>

#include "platform/forms.h"

namespace {
LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) return 1;  // the window is not made
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
void RefuseEveryWindow() {
    SetWindowsHookExW(WH_CBT, &RefuseWindows, nullptr, GetCurrentThreadId());
}
}  // namespace

int main(int argc, char* argv[]) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "class") == 0) {
        WNDCLASSEXW taken{};
        taken.cbSize = sizeof taken;
        taken.lpfnWndProc = &DefWindowProcW;
        taken.hInstance = GetModuleHandleW(nullptr);
        taken.lpszClassName = L"TempolinoForm";
        RegisterClassExW(&taken);
    }
    if (std::strcmp(fault, "hook") == 0) RefuseEveryWindow();
    int none = 0;
    platform::Application app(none, nullptr, {"tempolino", "test", "org.tempolino.tempolino"});
    if (std::strcmp(fault, "form-hook") == 0) RefuseEveryWindow();
    platform::Form form("ClockForm", "Tempolino", 11100, 3345);
    form.Show();
    return 0;  // a window made: the fault was not injected
}
