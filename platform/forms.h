// Building windows the way the program lays them out: every position and size in twips
// (1440 to the inch), fonts named by the faces the program was designed with.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QIcon;
class QLabel;
class QWidget;

namespace platform {

class PushButton;

inline constexpr int kTwipsPerInch = 1440;

struct Twips {
    int left, top, width, height;
};

// The dots per inch that fonts are measured in on `widget`'s screen; placing objects by
// the same figure keeps the layout and the text in proportion at any DPI.
qreal LogicalDpi(const QWidget* widget);
int TwipsToPixels(int twips, qreal dpi);
QRect ToPixels(const Twips& box, qreal dpi);
// Pixels back to twips, as mouse positions are reported.
float PixelsToTwips(qreal pixels, qreal dpi);

// A font with the face the program names where it exists, or else a metric-compatible
// stand-in from the Liberation family, or else the generic serif or sans-serif face.
QFont StandInFont(const QString& face, qreal points, bool bold);

// A top-level window with a fixed single border and a close box only, whose client area
// is `width` x `height` twips.
void MakeFixedWindow(QWidget* window, const QString& title, const QIcon& icon, int width,
                     int height);

// A label that shows its text left- and top-aligned, wrapped at word boundaries inside its
// box, with whatever does not fit cut off; it never takes the focus.
QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                 const Twips& box);

PushButton* AddButton(QWidget* parent, const QString& name, const QString& caption,
                      const QFont& font, const Twips& box);

}  // namespace platform
