// SPDX-License-Identifier: MIT
#include "platform/qt/input.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "platform/events.h"
#include "platform/qt/twips.h"
#include "platform/timeline.h"

namespace platform::qt {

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

std::int16_t ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

std::int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

}  // namespace

void UseQtEventLoop() {
    static QPointer<TimelineDriver> driver;
    auto* app = QCoreApplication::instance();
    if (driver || !app) return;
    driver = new TimelineDriver(app);
    SetDoEvents([] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    });
}

void AnswerInput(const Form* form, std::optional<std::uint32_t> stamp,
                 std::function<void()> handler) {
    Timeline& timeline = TheTimeline();
    const auto madeAt = timeline.MadeAt(stamp, Timeline::StampOf(timeline.Clock().Now()));
    timeline.Input(form, madeAt, std::move(handler));
}

bool AnswerMouseDown(const Form* form, const QWidget* widget, const QMouseEvent* event,
                     const MouseDownHandler& handler) {
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0) return false;
    const qreal dpi = LogicalDpi(widget);
    const std::int16_t shift = ShiftState(event->modifiers());
    const float x = PixelsToTwips(event->position().x(), dpi);
    const float y = PixelsToTwips(event->position().y(), dpi);
    AnswerInput(form, static_cast<std::uint32_t>(event->timestamp()),
                [handler, button, shift, x, y] { handler(button, shift, x, y); });
    return true;
}

}  // namespace platform::qt
