/*
 * Builds fixed-size Qt windows, labels and buttons from layouts given in twips. Sizes and
 * positions go through one conversion, using the DPI of the window or parent at the time of the
 * call, so nothing here rescales them later. The controls are created as children of the parent
 * passed in, which deletes them under Qt's ownership rules.
 */
#include "platform/forms.h"

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <cmath>

#include "platform/push_button.h"

namespace platform {

// The vertical DPI serves for both axes, so boxes keep their proportions.
qreal LogicalDpi(const QWidget* widget) { return widget->logicalDpiY(); }

int TwipsToPixels(int twips, qreal dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

QRect ToPixels(const Twips& box, qreal dpi) {
    // Each value is rounded by itself, so edges can shift by a pixel: at 96 DPI, left 8 and width
    // 8 both become 1, ending at 2, while 16 twips alone round to 1.
    return QRect(TwipsToPixels(box.left, dpi), TwipsToPixels(box.top, dpi),
                 TwipsToPixels(box.width, dpi), TwipsToPixels(box.height, dpi));
}

float PixelsToTwips(qreal pixels, qreal dpi) {
    return static_cast<float>(pixels * kTwipsPerInch / dpi);
}

QFont StandInFont(const QString& face, qreal points, bool bold) {
    // Only a face with "Times" in its name counts as serif; the match is case-sensitive.
    const bool serif = face.contains(QLatin1String("Times"));
    const QString standIn =
        serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans");
    QFont font;
    // Qt tries the families in order against the installed fonts before it asks fontconfig
    // for substitutes (which would answer "MS Sans Serif" with a much wider face), so the
    // named face is used where it is installed and the Liberation face everywhere else.
    font.setFamilies(QStringList{face, standIn});
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void MakeFixedWindow(QWidget* window, const QString& title, const QIcon& icon, int width,
                     int height) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(title);
    window->setWindowIcon(icon);
    const qreal dpi = LogicalDpi(window);
    window->setFixedSize(TwipsToPixels(width, dpi), TwipsToPixels(height, dpi));
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                 const Twips& box) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    // Without this, Qt guesses the format and could render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(ToPixels(box, LogicalDpi(parent)));
    return label;
}

PushButton* AddButton(QWidget* parent, const QString& name, const QString& caption,
                      const QFont& font, const Twips& box) {
    auto* button = new PushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(font);
    button->setGeometry(ToPixels(box, LogicalDpi(parent)));
    return button;
}

}  // namespace platform
