#include "platform/fixed_rate_timer.h"

namespace platform {

FixedRateTimer::FixedRateTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FixedRateTimer::Fire);
}

void FixedRateTimer::Start(std::chrono::milliseconds interval) {
    interval_ = interval;
    start_ = Clock::now();
    delivered_ = 0;
    ArmForNext();
}

void FixedRateTimer::Fire() {
    ++delivered_;
    // Armed before the tick is delivered, so that a handler that runs the event loop
    // inside itself still sees the following ticks.
    ArmForNext();
    emit Timer();
}

void FixedRateTimer::ArmForNext() {
    const Clock::time_point due = start_ + interval_ * (delivered_ + 1);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds{0}));
}

}  // namespace platform
