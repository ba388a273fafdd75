// SPDX-License-Identifier: MIT
// The monotonic clock the program's timing reads, behind a seam so that tests can set the
// time. Standard library only.
#pragma once

#include <chrono>

namespace platform {

class SteadyClock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~SteadyClock() = default;
    virtual time_point Now() const = 0;
};

// The program's monotonic clock, which the backend provides (linked in, as everything else
// of it): one that stands still while the machine sleeps, so time asleep is nobody's.
// std::chrono::steady_clock on Linux; the unbiased interrupt time on Windows, whose
// steady_clock goes on through sleep.
const SteadyClock& RealClock();

}  // namespace platform
