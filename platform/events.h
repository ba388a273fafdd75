// The event loop as the program's handlers see it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QObject;

namespace platform {

// Runs every window event that is waiting (ticks, repaints, input), then returns.
// Does nothing when no application object exists.
void DoEvents();

// Answers input for the window `owner`, made when the window system's time stamp `stamp`
// says, in the order things happened (see Timeline): the ticks that fell due before it
// first, and after any input handler that is running now.
void AnswerInput(const QObject* owner, std::optional<std::uint32_t> stamp,
                 std::function<void()> handler);

// Makes the loop wake for the timeline's ticks; needs the application object.
void DriveTimeline();

// The window `owner` has closed: input still waiting for it is dropped, its timers stop.
void ForgetWindow(const QObject* owner);

}  // namespace platform
