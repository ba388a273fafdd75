// SPDX-License-Identifier: MIT
// Input and ticks on Qt's event loop, answered in the order they happened (see Timeline).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <qnamespace.h>

#include "platform/forms.h"

class QMouseEvent;
class QPointF;
class QWidget;

namespace platform::qt {

// Makes the loop wake for the timeline's ticks, and DoEvents process Qt's events. Needs the
// application object; called when a form is made.
void UseQtEventLoop();

// Answers input for `form`, made when the window system's time stamp `stamp` says.
void AnswerInput(const Form* form, std::optional<std::uint32_t> stamp,
                 std::function<void()> handler);

// A mouse button that went down on `widget` (a press, or the second press of a double
// click, which Qt reports as a double-click event): answered as a mouse-down of `form`
// with its button code, shift state and position in twips. False for buttons other than
// left, right and middle, which are not mouse-downs.
bool AnswerMouseDown(const Form* form, const QWidget* widget, const QMouseEvent* event,
                     const MouseDownHandler& handler);

// A finger or a pen's tip that went down at `at` on `widget`, one of the form's objects or
// the form's window itself: answered as a mouse-down of `form` by the button of the player
// on whose half of the window it landed (see TouchButton), with its position in twips.
void AnswerTouchDown(const Form* form, const QWidget* widget, const QPointF& at,
                     std::uint64_t stamp, Qt::KeyboardModifiers modifiers,
                     const MouseDownHandler& handler);

// Whether Qt made this mouse event from a touch or a pen, which was answered as itself.
bool FromTouchOrPen(const QMouseEvent* event);

}  // namespace platform::qt
