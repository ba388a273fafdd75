// SPDX-License-Identifier: MIT
// Twips and fonts on Windows: the layout unit at the screen's or the monitor's DPI, and
// fonts by name at it.
#pragma once

#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include <optional>

#include "platform/forms.h"

namespace platform::win32 {

// The screen's dots per inch, across and down: the forms are laid out in twips at these.
SIZE ScreenDpi();
// The DPI of the monitor the window is on (Windows 10 1607 and later), else nothing.
std::optional<int> WindowDpi(HWND window);

// The font's character height in pixels at this DPI.
int FontPixels(const Font& font, int dpiY);
// The font by its face, `pixels` high, or at its own size at this DPI. The caller's to
// delete.
HFONT MakeFontOfPixels(const Font& font, int pixels);
HFONT MakeFont(const Font& font, int dpiY);

}  // namespace platform::win32
