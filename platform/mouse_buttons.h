// SPDX-License-Identifier: MIT
// The codes a mouse-down carries: the one button that went down, and the shift keys held.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

// Shift state: a sum of these.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

}  // namespace platform
