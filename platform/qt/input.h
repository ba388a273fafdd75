// SPDX-License-Identifier: MIT
// Input and ticks on Qt's event loop, answered in the order they happened (see Timeline).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qnamespace.h>

#include "platform/forms.h"
#include "platform/qt/held_input.h"

class QMouseEvent;
class QPointF;
class QWidget;

namespace platform::qt {

class TimelineDriver;

// The program's use of Qt's loop, made by the Application once the application object is
// there, and gone before it. Made in this order: DoEvents runs Qt's events; on X11 or
// Wayland the input the display server holds is taken in before ticks, and stamps are
// dated on the server's clock (elsewhere on ours); and the loop wakes for the timeline's
// ticks. Gone, it leaves no hook behind.
class EventLoop {
  public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

  private:
    std::unique_ptr<HeldInput> held_;
    std::unique_ptr<TimelineDriver> driver_;
};

// Puts input for `form` on the timeline, at the moment the window system's time stamp
// `stamp` says it was made: its handler runs in that place among the ticks.
void QueueInput(const Form* form, std::optional<std::uint32_t> stamp,
                std::function<void()> handler);

// A mouse button that went down on `widget` (a press, or the second press of a double
// click, which Qt reports as a double-click event): queued as a mouse-down of `form`
// with its button code, shift state and position in twips. False for buttons other than
// left, right and middle, which are not mouse-downs.
bool QueueMousePress(const Form* form, const QWidget* widget, const QMouseEvent* event,
                     const MouseDownHandler& handler);

// A finger or a pen's tip that went down at `at` on `widget`, one of the form's objects or
// the form's window itself: queued as a mouse-down of `form` by the button of the player
// on whose half of the window it landed (see TouchButton), with its position in twips.
void QueueTouchDown(const Form* form, const QWidget* widget, const QPointF& at, std::uint64_t stamp,
                    Qt::KeyboardModifiers modifiers, const MouseDownHandler& handler);

// Whether Qt made this mouse event from a touch or a pen, which was answered as itself.
bool FromTouchOrPen(const QMouseEvent* event);

}  // namespace platform::qt
