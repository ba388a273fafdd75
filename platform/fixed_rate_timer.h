// A periodic timer of a window that keeps its rate: tick n falls due exactly n intervals
// after the start on the monotonic clock, and every tick is delivered in its place on the
// timeline of input and ticks (see Timeline), however late the loop gets to it.
#pragma once

#include <QObject>
#include <chrono>

#include "platform/timeline.h"

namespace platform {

class FixedRateTimer : public QObject {
    Q_OBJECT
  public:
    // Starts ticking now; `window` owns it, and its ticks stop when the window closes.
    FixedRateTimer(QObject* window, std::chrono::milliseconds interval);
    ~FixedRateTimer() override;

    // While quiet the timer keeps its phase, but its ticks are not delivered and nothing
    // wakes for them: the window says they would change nothing.
    void SetQuiet(bool quiet);

  signals:
    void Timer();

  private:
    Timeline::TimerId id_;
};

}  // namespace platform
