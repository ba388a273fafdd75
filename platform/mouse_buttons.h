// SPDX-License-Identifier: MIT
// The codes a mouse-down carries: the one button that went down, and the shift keys held.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

// A touch (a finger, or a pen's tip) is the move of the player on whose half of the window
// it lands: that player's button. `x` is across the window's client area, `width` its width,
// in the same units; the middle itself is the right half's.
inline constexpr std::int16_t TouchButton(double x, double width) {
    return x < width / 2 ? kLeftButton : kRightButton;
}

// Shift state: a sum of these.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// The shift state of the keys held, as every backend gives it.
inline constexpr std::int16_t ShiftState(bool shift, bool ctrl, bool alt) {
    return static_cast<std::int16_t>((shift ? kShiftMask : 0) | (ctrl ? kCtrlMask : 0) |
                                     (alt ? kAltMask : 0));
}

}  // namespace platform
