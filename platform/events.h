// SPDX-License-Identifier: MIT
// The event loop as the program's handlers see it.
#pragma once

namespace platform {

// Runs every window event that is waiting (ticks, repaints, input), then returns. Input and
// ticks it meets wait for the handler running now (see Timeline). Does nothing before the
// toolkit has an event loop.
void DoEvents();

// Runs DoEvents once the window system has handed over all the input it holds for the
// program, so that input made before now is answered before the ticks due after it. Where
// the backend has no such way, DoEvents alone.
void TakeInWaitingInput();

}  // namespace platform
