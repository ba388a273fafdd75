// SPDX-License-Identifier: MIT
// Input and ticks on Qt's event loop, answered in the order they happened (see Timeline).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/forms.h"

class QMouseEvent;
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

}  // namespace platform::qt
