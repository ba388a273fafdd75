// SPDX-License-Identifier: MIT
#include "platform/qt/push_button.h"

#include <QTabletEvent>
#include <QTouchEvent>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform::qt {

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // A touch on a button is its own, not a press on the window beneath it.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool PushButton::event(QEvent* event) {
    if (event->isInputEvent()) {
        lastInputStamp_ = static_cast<std::uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
    }
    switch (event->type()) {
        // A tap clicks the button as the left mouse button does: down while the finger that
        // went down on it is there, clicked when it lifts inside. Qt gives a finger that
        // goes down elsewhere on the window, while one is on the button, to the button as
        // well: it is handed on to the window, where it is a press of its own.
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            if (event->type() == QEvent::TouchCancel) {
                finger_.reset();
                setDown(false);
                return true;
            }
            for (const QEventPoint& point : touch->points()) {
                const bool inside = rect().contains(point.position().toPoint());
                if (point.state() == QEventPoint::State::Pressed) {
                    if (inside && !finger_) {
                        finger_ = point.id();
                        setDown(true);
                        if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
                    } else if (!inside && touchElsewhere) {
                        touchElsewhere(point.id(), mapTo(window(), point.position()),
                                       touch->timestamp(), touch->modifiers());
                    }
                } else if (point.state() == QEventPoint::State::Released && finger_ == point.id()) {
                    finger_.reset();
                    setDown(false);
                    if (inside) click();
                }
            }
            return true;
        }
        // A pen's tip, likewise; the pen's other buttons do nothing here.
        case QEvent::TabletPress:
        case QEvent::TabletRelease: {
            auto* pen = static_cast<QTabletEvent*>(event);
            if (pen->button() == Qt::LeftButton) {
                const bool pressed = event->type() == QEvent::TabletPress;
                const bool clicked =
                    !pressed && isDown() && rect().contains(pen->position().toPoint());
                setDown(pressed);
                if (pressed && (focusPolicy() & Qt::ClickFocus)) setFocus(Qt::MouseFocusReason);
                if (clicked) click();
            }
            event->accept();
            return true;
        }
        default:
            return QPushButton::event(event);
    }
}

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                         isEnabled(), caption, QPalette::ButtonText);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's buttons ignore Enter; the program's buttons take it like Space.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {
// True when the event is not the left button's, and so has been taken and dropped.
bool Swallowed(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) return false;
    event->accept();
    return true;
}
}  // namespace

void PushButton::mousePressEvent(QMouseEvent* event) {
    if (!Swallowed(event)) QPushButton::mousePressEvent(event);
}

void PushButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!Swallowed(event)) QPushButton::mouseReleaseEvent(event);
}

void PushButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!Swallowed(event)) QPushButton::mouseDoubleClickEvent(event);
}

}  // namespace platform::qt
