// SPDX-License-Identifier: MIT
// Twips and fonts on Qt: the layout unit at the screen's DPI, and the stand-in faces.
#pragma once

#include <QFont>
#include <QRect>

#include "platform/forms.h"

class QWidget;

namespace platform::qt {

// The dots per inch that fonts are measured in on `widget`'s screen; placing objects by
// the same figure keeps the layout and the text in proportion at any DPI.
qreal LogicalDpi(const QWidget* widget);
QRect ToPixels(const Box& box, qreal dpi);

// The face the program names where it is installed, or else a metric-compatible stand-in
// from the Liberation family, or else the generic serif or sans-serif face.
QFont StandInFont(const Font& font);

}  // namespace platform::qt
