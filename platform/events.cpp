#include "platform/events.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>

#include "platform/timeline.h"

namespace platform {

namespace {

// Wakes the loop when the timeline wants to catch up.
class TimelineDriver : public QObject {
  public:
    explicit TimelineDriver(QCoreApplication* app) : QObject(app) {
        timer_.setSingleShot(true);
        // Precise to the millisecond; the wait is rounded up, so it never wakes early and
        // never has to wait out a remainder.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [] { TheTimeline().CatchUp(); });
        TheTimeline().OnScheduleChanged([this] { Arm(); });
        Arm();
    }
    ~TimelineDriver() override { TheTimeline().OnScheduleChanged({}); }

  private:
    void Arm() {
        const auto wake = TheTimeline().NextWake();
        if (!wake) {
            timer_.stop();
            armedFor_.reset();
            return;
        }
        if (timer_.isActive() && armedFor_ == wake) return;
        armedFor_ = wake;
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(*wake - TheTimeline().Clock().Now());
        timer_.start(std::max(wait, std::chrono::milliseconds{0}));
    }

    QTimer timer_;
    std::optional<Timeline::time_point> armedFor_;
};

}  // namespace

void DriveTimeline() {
    static QPointer<TimelineDriver> driver;
    auto* app = QCoreApplication::instance();
    if (!driver && app) driver = new TimelineDriver(app);
}

void DoEvents() {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::processEvents();
}

void AnswerInput(const QObject* owner, std::optional<std::uint32_t> stamp,
                 std::function<void()> handler) {
    DriveTimeline();
    Timeline& timeline = TheTimeline();
    const auto madeAt = timeline.MadeAt(stamp, Timeline::StampOf(timeline.Clock().Now()));
    timeline.Input(owner, madeAt, std::move(handler));
}

void ForgetWindow(const QObject* owner) { TheTimeline().Forget(owner); }

}  // namespace platform
