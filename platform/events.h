// The event loop as the program's handlers see it.
#pragma once

#include <functional>

class QObject;

namespace platform {

// Runs every window event that is waiting (ticks, repaints, input), then returns.
// Does nothing when no application object exists.
void DoEvents();

// Runs `handler`, the program's response to a mouse press or a button click, unless another
// such handler is still running (it called DoEvents, which delivered this input): then
// `handler` waits and runs right after it, and after any that were already waiting, so
// input is always answered one at a time and in the order it was made. A waiting handler
// whose `context` has been destroyed meanwhile is dropped.
void RunInOrder(QObject* context, std::function<void()> handler);

}  // namespace platform
