// SPDX-License-Identifier: MIT
// The Windows program's clock window, open in the test's own process.
#pragma once

#include <windows.h>

#include "platform/forms.h"
#include "ui/main_window.h"

namespace testing_win32 {

struct OpenClock {
    int argc = 0;
    platform::Application app{argc, nullptr, {"tempolino", "test", "org.tempolino.tempolino"}};
    tempolino::ClockForm form;
    HWND window = nullptr;

    OpenClock() {
        form.Show();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        window = FindWindowW(nullptr, L"Tempolino");
    }
};

}  // namespace testing_win32
