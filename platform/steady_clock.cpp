// SPDX-License-Identifier: MIT
// The program's clock where the standard one stands still in sleep (Linux's monotonic clock).
#include <chrono>

#include "platform/steady_clock.h"

namespace platform {
namespace {

class Steady final : public SteadyClock {
  public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const SteadyClock& RealClock() {
    static const Steady clock;
    return clock;
}

}  // namespace platform
