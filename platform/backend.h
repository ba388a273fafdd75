// SPDX-License-Identifier: MIT
// The half of a backend that is the same on every toolkit, written once: a mouse-down
// answered in its place among the ticks, what a form's closing stops, and the loop's
// wake-up for the timeline. What each backend must provide is in README.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/forms.h"
#include "platform/timeline.h"

namespace platform {

// A mouse button going down: its button code, the shift state, and where, in twips.
struct MouseDown {
    std::int16_t button;
    std::int16_t shift;
    float x;
    float y;
};

// Answers `down` as a mouse-down of `form` made at `madeAt`.
void AnswerMouseDown(const Form* form, Timeline::time_point madeAt, MouseDown down,
                     const MouseDownHandler& handler);

// A form has closed: its input still waiting and its ticks are dropped, and the
// platform's own objects in it (`atClose`) stop.
void StopForm(const Form* form, const std::vector<std::function<void()>>& atClose);

// The loop's wake-up for the timeline's next catch-up. The backend gives it the toolkit's
// timer (Set); it is armed only when the timeline's schedule changes, and nothing is armed
// while every timer is quiet.
class WakeUp {
  public:
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

  protected:
    WakeUp() = default;
    ~WakeUp();
    // From the backend's constructor, once its timer can be set.
    void Start();
    // The backend's timer fired.
    void Woken();

  private:
    // Makes the toolkit's timer fire `wait` from now, never earlier; with none, stops it.
    virtual void Set(std::optional<std::chrono::steady_clock::duration> wait) = 0;
    void Arm();

    std::optional<Timeline::time_point> armedFor_;
};

}  // namespace platform
