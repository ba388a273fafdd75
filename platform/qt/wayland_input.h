// SPDX-License-Identifier: MIT
// The Wayland compositor's part in the order of input and ticks (see Timeline).
#pragma once

#include <memory>

#include "platform/qt/held_input.h"

namespace platform::qt {

// On Wayland: before ticks are delivered, the program makes a round trip to the compositor
// and runs the toolkit's events once its answer is in. The compositor sends events in
// order, so by then every input it held for the program has been read and answered. The
// round trip is made on a connection of the program's own where it can be, so that Qt's
// event threads do not wake for it. Null on other platforms, or in a build without
// wayland-client.
std::unique_ptr<HeldInput> MakeWaylandInput();

}  // namespace platform::qt
