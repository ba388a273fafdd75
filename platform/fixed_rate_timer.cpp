/*
 * Registers a timer on the shared timeline and passes its ticks on as a Qt signal; the stored id
 * serves to quiet and remove it.
 */
#include "platform/fixed_rate_timer.h"

#include "platform/events.h"

namespace platform {

FixedRateTimer::FixedRateTimer(QObject* window, std::chrono::milliseconds interval)
    : QObject(window) {
    DriveTimeline();
    id_ = TheTimeline().AddTimer(window, interval, [this] { emit Timer(); });
}

FixedRateTimer::~FixedRateTimer() { TheTimeline().RemoveTimer(id_); }

void FixedRateTimer::SetQuiet(bool quiet) { TheTimeline().SetQuiet(id_, quiet); }

}  // namespace platform
