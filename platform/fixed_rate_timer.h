// A periodic timer that keeps its rate: tick n falls due exactly n intervals after the
// start on the monotonic clock, whatever happened to the ticks before it.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

namespace platform {

// Unlike a plain QTimer, it neither drifts (each due time is computed from the start, not
// from the last tick) nor drops ticks: a tick that fell due while the event loop was busy
// is delivered late, one per pass of the loop, until it has caught up.
class FixedRateTimer : public QObject {
    Q_OBJECT
  public:
    using Clock = std::chrono::steady_clock;

    explicit FixedRateTimer(QObject* parent);
    void Start(std::chrono::milliseconds interval);

    // When the tick being delivered (or the last one delivered) fell due, and how many
    // ticks have been delivered since the start.
    Clock::time_point DueTime() const { return start_ + interval_ * delivered_; }
    std::int64_t Delivered() const { return delivered_; }
    // When the tick being delivered (or the last one) was taken off the event loop.
    Clock::time_point FiredAt() const { return firedAt_; }

  signals:
    void Timer();

  private:
    void Fire();
    void ArmForNext();

    QTimer timer_;
    Clock::time_point start_;
    std::chrono::milliseconds interval_{0};
    std::int64_t delivered_ = 0;
    Clock::time_point firedAt_;
};

}  // namespace platform
