// Letting the window breathe from inside a handler.
#pragma once

namespace platform {

// Runs the timer ticks, repaints and other window housekeeping that are waiting, then
// returns. Mouse presses, key presses and button clicks are left queued: they run after
// the current handler, in the order they were made, so one press never runs inside
// another. Does nothing when no application object exists.
void DoEvents();

}  // namespace platform
