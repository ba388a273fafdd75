// SPDX-License-Identifier: MIT
// The Qt widgets behind the forms layer's objects, for the backend's own tests and
// benchmarks; the program itself never needs them.
#pragma once

#include "platform/forms.h"

class QLabel;
class QPixmap;
class QPushButton;
class QWidget;

namespace platform::qt {

QWidget* WidgetOf(const Form& form);
QLabel* WidgetOf(const Label& label);
QPushButton* WidgetOf(const CommandButton& button);
QLabel* WidgetOf(const PictureBox& picture);

// The pawn drawn in resources/pawn.xpm: the program's icon.
QPixmap PawnPixmap();

}  // namespace platform::qt
