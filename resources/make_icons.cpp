// SPDX-License-Identifier: MIT
// Turns the drawn pawn (an XPM) into the icon files the desktops want: a 32 x 32 PNG for
// the freedesktop icon theme, and a 32 x 32, 16-colour .ico for the Windows resources.
//
// Usage: make_icons PAWN.xpm OUT.png OUT.ico
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <array>
#include <cstdio>

namespace {

// The 16 colours of the standard palette, as red, green, blue.
constexpr std::array<QRgb, 16> kPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int Nearest(QRgb pixel) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(pixel) - qRed(kPalette[i]);
        const int dg = qGreen(pixel) - qGreen(kPalette[i]);
        const int db = qBlue(pixel) - qBlue(kPalette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void Put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// One 4-bit image with its transparency mask, in the layout .ico files use.
QByteArray Ico(const QImage& image) {
    const int size = 32;
    const int xorRow = size / 2;  // 4 bits a pixel
    const int andRow = size / 8;  // 1 bit a pixel, rows already a multiple of 4 bytes
    const quint32 imageBytes = 40 + 16 * 4 + size * xorRow + size * andRow;

    QByteArray out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon
    Put16(out, 1);  // one image
    out.append(char(size)).append(char(size)).append(char(16)).append(char(0));
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits a pixel
    Put32(out, imageBytes);
    Put32(out, 6 + 16);

    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2);  // the colour image and the mask, stacked
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // uncompressed
    Put32(out, size * xorRow + size * andRow);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    for (QRgb c : kPalette) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    for (int y = size - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < size; x += 2) {
            auto index = [&](int px) {
                const QRgb p = image.pixel(px, y);
                return qAlpha(p) < 128 ? 0 : Nearest(p);
            };
            out.append(char(index(x) << 4 | index(x + 1)));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int byte = 0; byte < andRow; ++byte) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (qAlpha(image.pixel(byte * 8 + bit, y)) < 128) bits |= 0x80 >> bit;
            }
            out.append(char(bits));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PAWN.xpm OUT.png OUT.ico\n", argv[0]);
        return 2;
    }
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1]), "XPM").convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(32, 32)) {
        std::fprintf(stderr, "%s: not a 32 x 32 image\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    QFile ico(QString::fromLocal8Bit(argv[3]));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(Ico(image)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
