// SPDX-License-Identifier: MIT
// About and Help opened and closed many times, as a long session may: the icon each shows
// goes with it, none is left behind by every window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "platform/forms.h"
#include "ui/about_window.h"

namespace {

BOOL CALLBACK FindIcon(HWND control, LPARAM data) {
    if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    *reinterpret_cast<HICON*>(data) =
        reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    return FALSE;
}

bool IsIcon(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

}  // namespace

TEST(AboutWindow, OpenedAHundredTimesLeavesNoIconBehind) {
    int argc = 0;
    platform::Application app{argc, nullptr, {"tempolino", "test", "org.tempolino.tempolino"}};
    std::set<HICON> shown;
    for (int opened = 0; opened < 100; ++opened) {
        auto about = std::make_unique<tempolino::AboutForm>();
        // Every tenth is shown too: mapping a window takes Wine up to 2 s, and the icon is
        // the window's from its making.
        if (opened % 10 == 0) about->Show();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        HWND window = FindWindowW(nullptr, L"About and Help");
        ASSERT_NE(window, nullptr);
        HICON icon = nullptr;
        EnumChildWindows(window, &FindIcon, reinterpret_cast<LPARAM>(&icon));
        ASSERT_NE(icon, nullptr) << "the window shows no icon";
        shown.insert(icon);
        about.reset();
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    std::set<HICON> left;
    for (HICON icon : shown) {
        if (IsIcon(icon)) left.insert(icon);
    }
    std::printf("icons shown: %zu, still held after the windows closed: %zu\n", shown.size(),
                left.size());
    EXPECT_LE(left.size(), 1u) << "each About window left its icon behind";
}

// The pawn, drawn 32 pixels square, is shown as large as the window's DPI makes it, as the
// Qt build shows it: 48 pixels at 144 DPI. The window's: a monitor's own DPI may differ from
// the system's (Wine 10 lays a per-monitor aware window out at 96 whatever LogPixels says).
TEST(AboutWindow, PawnIsScaledToTheScreen) {
    int argc = 0;
    platform::Application app{argc, nullptr, {"tempolino", "test", "org.tempolino.tempolino"}};
    tempolino::AboutForm about;
    about.Show();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    HWND window = FindWindowW(nullptr, L"About and Help");
    ASSERT_NE(window, nullptr);
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    const auto windowDpi = reinterpret_cast<GetDpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    HDC screen = GetDC(nullptr);
    const int dpi =
        windowDpi ? static_cast<int>(windowDpi(window)) : GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    HICON icon = nullptr;
    EnumChildWindows(window, &FindIcon, reinterpret_cast<LPARAM>(&icon));
    ASSERT_NE(icon, nullptr) << "the window shows no icon";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    EXPECT_EQ(bitmap.bmWidth, MulDiv(32, dpi, 96)) << "at " << dpi << " DPI";
}
