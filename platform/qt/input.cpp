// SPDX-License-Identifier: MIT
#include "platform/qt/input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#endif

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/qt/twips.h"
#include "platform/qt/wayland_input.h"
#include "platform/qt/x11_input.h"
#include "platform/timeline.h"

namespace platform::qt {

namespace {

using namespace std::chrono_literals;

}  // namespace

// Wakes the loop when the timeline wants to catch up. On Linux a timerfd is armed for the
// very nanosecond: Qt's timers, and glib's loop under them, round each wait up to a whole
// millisecond, which made a tick up to 2 ms late. Elsewhere, or where no timerfd can be
// made, a precise QTimer, rounded up.
class TimelineDriver final : public QObject, WakeUp {
  public:
    TimelineDriver() {
#if defined(__linux__)
        fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ >= 0) {
            notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                (void)!read(fd_, &expirations, sizeof expirations);
                Woken();
            });
        }
#endif
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { Woken(); });
        Start();
    }
    ~TimelineDriver() override {
#if defined(__linux__)
        if (fd_ >= 0) close(fd_);
#endif
    }

  private:
    void Set(std::optional<std::chrono::steady_clock::duration> wait) override {
#if defined(__linux__)
        if (fd_ >= 0) {
            itimerspec spec{};  // all zero: disarmed
            if (wait) {
                const auto at = std::max(std::chrono::steady_clock::now() + *wait,
                                         std::chrono::steady_clock::time_point(1ns));
                const auto ns =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch())
                        .count();
                spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            }
            timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
            return;
        }
#endif
        if (!wait) {
            timer_.stop();
            return;
        }
        timer_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*wait),
                              std::chrono::milliseconds{0}));
    }

#if defined(__linux__)
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
#endif
    QTimer timer_;
};

namespace {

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
    return platform::ShiftState(modifiers.testFlag(Qt::ShiftModifier),
                                modifiers.testFlag(Qt::ControlModifier),
                                modifiers.testFlag(Qt::AltModifier));
}

Timeline::time_point MadeAt(std::optional<std::uint32_t> stamp) {
    return TheTimeline().Dating().MadeAt(stamp);
}

}  // namespace

EventLoop::EventLoop() {
    BackendData& backend = *Backend();
    backend.doEvents = [] { QCoreApplication::processEvents(); };
    // X11 and Wayland stamp input on the display server's clock, which need not be ours (a
    // server in another time namespace, on another machine, or started after the program):
    // the offset is learnt. Elsewhere the stamps are taken as steady-clock milliseconds.
    // (On Wayland even in a build that cannot make the round trip.)
    held_ = MakeX11Input();
    if (!held_) held_ = MakeWaylandInput();
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    StampDating& dating = backend.timeline.Dating();
    if (held_ || wayland) {
        dating.StampsOnTheirClock();
    } else {
        dating.StampsOnOurClock();
    }
    if (held_) backend.takeIn = [held = held_.get()] { held->TakeIn(); };
    driver_ = std::make_unique<TimelineDriver>();
}

EventLoop::~EventLoop() {
    driver_.reset();
    Backend()->takeIn = nullptr;
    Backend()->doEvents = nullptr;
}

void QueueInput(const Form* form, std::optional<std::uint32_t> stamp,
                std::function<void()> handler) {
    TheTimeline().Input(form, MadeAt(stamp), std::move(handler));
}

namespace {
void AnswerDown(const Form* form, const QWidget* widget, std::int16_t button, const QPointF& at,
                std::uint64_t stamp, Qt::KeyboardModifiers modifiers,
                const MouseDownHandler& handler) {
    const qreal dpi = LogicalDpi(widget);
    const MouseDown down{button, ShiftState(modifiers), PixelsToTwips(at.x(), dpi),
                         PixelsToTwips(at.y(), dpi)};
    platform::QueueMouseDown(form, MadeAt(static_cast<std::uint32_t>(stamp)), down, handler);
}
}  // namespace

bool QueueMousePress(const Form* form, const QWidget* widget, const QMouseEvent* event,
                     const MouseDownHandler& handler) {
    const std::int16_t button = ButtonCode(event->button());
    if (button == 0) return false;
    AnswerDown(form, widget, button, event->position(), event->timestamp(), event->modifiers(),
               handler);
    return true;
}

void QueueTouchDown(const Form* form, const QWidget* widget, const QPointF& at, std::uint64_t stamp,
                    Qt::KeyboardModifiers modifiers, const MouseDownHandler& handler) {
    const QWidget* window = widget->window();
    const qreal x = widget->mapTo(window, at).x();
    AnswerDown(form, widget, TouchButton(x, window->width()), at, stamp, modifiers, handler);
}

bool FromTouchOrPen(const QMouseEvent* event) {
    // By the device, not the pointer type: Qt on Wayland gives a touchpad's pointer, a mouse
    // in every way that matters here, the pointer type of a finger.
    switch (event->pointingDevice()->type()) {
        case QInputDevice::DeviceType::TouchScreen:
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::qt
