// SPDX-License-Identifier: MIT
// A steady clock that stands still until a test moves it.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/timeline.h"

namespace testing_time {

class ManualClock final : public platform::SteadyClock {
  public:
    // Far from zero, so that times a little before "now" are still valid time points.
    time_point Now() const override { return now_; }
    void Advance(std::chrono::steady_clock::duration by) { now_ += by; }
    void Set(time_point to) { now_ = to; }

  private:
    time_point now_{std::chrono::hours(1000)};
};

// The loop as it should run: each wake-up the timeline asks for comes when asked for, until
// `t`, which is then the time.
inline void RunUntil(platform::Timeline& timeline, ManualClock& clock, ManualClock::time_point t) {
    while (auto wake = timeline.NextWake()) {
        if (*wake > t) break;
        clock.Set(std::max(*wake, clock.Now()));
        timeline.CatchUp();
    }
    clock.Set(t);
}

}  // namespace testing_time
