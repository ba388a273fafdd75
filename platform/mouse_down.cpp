/*
 * Turns Qt mouse presses on watched widgets into handler calls carrying a button code, a shift sum
 * and a position in twips. Watch stores a widget's handler and installs this object as its event
 * filter; Qt then passes the widget's events through eventFilter first, which translates a press
 * and hands the call to AnswerInput. Other events go on to the widget untouched.
 */
#include "platform/mouse_down.h"

#include <QMouseEvent>
#include <QWidget>

#include "platform/events.h"
#include "platform/forms.h"

namespace platform {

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

// The masks are separate bits, so held keys add up: Shift with Alt gives 1 + 4 = 5, and no key
// gives 0.
std::int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}
}  // namespace

MouseDown::MouseDown(QObject* parent) : QObject(parent) {}

void MouseDown::Watch(QWidget* widget, MouseDownHandler handler) {
    // Watching a widget again replaces its handler, as the hash keeps one per widget.
    handlers_.insert(widget, std::move(handler));
    widget->installEventFilter(this);
}

bool MouseDown::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands the second press of a double click to widgets as a double-click event
    // instead of a press: it is a press like any other, so both kinds are mouse-downs.
    if (event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto it = handlers_.constFind(watched);
    if (it == handlers_.constEnd()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const std::int16_t button = ButtonCode(mouse->button());
    // A press of another button is swallowed here: the handler isn't called, and the widget
    // doesn't see it either.
    if (button == 0) return true;
    const auto* widget = static_cast<QWidget*>(watched);
    const qreal dpi = LogicalDpi(widget);
    const std::int16_t shift = ShiftState(mouse->modifiers());
    const float x = PixelsToTwips(mouse->position().x(), dpi);
    const float y = PixelsToTwips(mouse->position().y(), dpi);
    AnswerInput(widget->window(), static_cast<std::uint32_t>(mouse->timestamp()),
                [handler = it.value(), button, shift, x, y] { handler(button, shift, x, y); });
    return true;
}

}  // namespace platform
