// SPDX-License-Identifier: MIT
// The X server's part in the order of input and ticks (see Timeline).
#pragma once

#include <memory>

#include "platform/qt/held_input.h"

namespace platform::qt {

// On X11: before ticks are delivered, the program asks the server for its time and runs the
// toolkit's events until the answer is in. The server sends events in order, so by then
// every input it held for the program has been answered; and the answer's time maps the
// server's stamps onto the steady clock. Null on other platforms.
std::unique_ptr<HeldInput> MakeX11Input();

}  // namespace platform::qt
