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
    const Clock::time_point now = Clock::now();
    if (now < start_ + interval_ * (delivered_ + 1)) {
        // Woken a fraction of a millisecond early (see ArmForNext): wait out the rest.
        ArmForNext();
        return;
    }
    firedAt_ = now;
    ++delivered_;
    // Armed before the tick is delivered, so that a handler that runs the event loop
    // inside itself still sees the following ticks.
    ArmForNext();
    emit Timer();
}

void FixedRateTimer::ArmForNext() {
    const Clock::time_point due = start_ + interval_ * (delivered_ + 1);
    // Qt's timers count whole milliseconds. Rounding down and then waiting out the last
    // fraction in Fire keeps each tick within a few microseconds of its due time; rounding
    // up would make every tick up to a millisecond late.
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(due - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds{0}));
}

}  // namespace platform
