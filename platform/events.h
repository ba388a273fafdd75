// SPDX-License-Identifier: MIT
// The event loop as the program's handlers see it.
#pragma once

#include <functional>

namespace platform {

// Runs every window event that is waiting (ticks, repaints, input), then returns. Input and
// ticks it meets wait for the handler running now (see Timeline). Does nothing before the
// toolkit has an event loop.
void DoEvents();

// For the backend: how DoEvents processes the toolkit's events.
void SetDoEvents(std::function<void()> processWaitingEvents);

}  // namespace platform
