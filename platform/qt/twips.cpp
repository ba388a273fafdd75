// SPDX-License-Identifier: MIT
#include "platform/qt/twips.h"

#include <QWidget>

namespace platform::qt {

qreal LogicalDpi(const QWidget* widget) { return widget->logicalDpiY(); }

QRect ToPixels(const Box& box, qreal dpi) {
    return QRect(TwipsToPixels(box.left, dpi), TwipsToPixels(box.top, dpi),
                 TwipsToPixels(box.width, dpi), TwipsToPixels(box.height, dpi));
}

QFont StandInFont(const Font& font) {
    const QString face = QString::fromUtf8(font.face);
    const bool serif = face.contains(QLatin1String("Times"));
    const QString standIn =
        serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans");
    QFont qfont;
    // Qt tries the families in order against the installed fonts before it asks fontconfig
    // for substitutes (which would answer "MS Sans Serif" with a much wider face), so the
    // named face is used where it is installed and the Liberation face everywhere else.
    qfont.setFamilies(QStringList{face, standIn});
    qfont.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    qfont.setPointSizeF(font.points);
    qfont.setBold(font.bold);
    return qfont;
}

}  // namespace platform::qt
