// SPDX-License-Identifier: MIT
#include "platform/win32/twips.h"

#include <cmath>

namespace platform::win32 {

namespace {

// Calls Windows 7 does not have, where the running Windows has them.
template <typename Function>
Function Newer(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

}  // namespace

std::optional<int> WindowDpi(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = Newer<GetDpi>(L"user32.dll", "GetDpiForWindow");
    if (!getDpi) return std::nullopt;
    const UINT dpi = getDpi(window);
    return dpi ? std::optional<int>(static_cast<int>(dpi)) : std::nullopt;
}

SIZE ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const SIZE dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return dpi;
}

int FontPixels(const Font& font, int dpiY) {
    return static_cast<int>(std::lround(font.points * dpiY / 72.0));
}

HFONT MakeFontOfPixels(const Font& font, int pixels) {
    const HFONT made =
        CreateFontW(-pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, Wide(font.face).c_str());
    // A font that cannot be made (the session out of GDI objects) leaves the text legible
    // in the system's own; deleting a stock object, as its owner will, does nothing.
    return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT MakeFont(const Font& font, int dpiY) {
    return MakeFontOfPixels(font, FontPixels(font, dpiY));
}

}  // namespace platform::win32
