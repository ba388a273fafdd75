// SPDX-License-Identifier: MIT
// Turns the drawn pawn (a 32 x 32 XPM) into the icon files the desktops want: a scalable
// SVG of the same pixels and PNGs from 16 to 512 px for the freedesktop icon theme, and an
// .ico of 16 to 256 px at 32 bits with alpha (the 256 as PNG inside) for Windows.
//
// Usage: make_icons PAWN.xpm OUTDIR
//   writes OUTDIR/org.tempolino.tempolino.svg, OUTDIR/hicolor/NxN/apps/org.tempolino.tempolino.png
//   and OUTDIR/tempolino.ico
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDrawn = 32;  // the pawn's own size, in pixels
// The program's id on the desktop, which names its icon there.
const QString kId = QStringLiteral("org.tempolino.tempolino");

void Put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// The pawn at `size` px. Whole multiples keep every drawn pixel a sharp square; other sizes
// are averaged down from the largest, so that no row or column of the drawing is dropped.
QImage At(const QImage& pawn, int size) {
    if (size % kDrawn == 0)
        return pawn.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage large = pawn.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// The drawing as squares, one rectangle for each run of a colour along a row.
QByteArray Svg(const QImage& pawn) {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < kDrawn; ++y) {
        for (int x = 0; x < kDrawn;) {
            const QRgb colour = pawn.pixel(x, y);
            int end = x + 1;
            while (end < kDrawn && pawn.pixel(end, y) == colour) ++end;
            if (qAlpha(colour) >= 128) {
                out += QStringLiteral(
                           "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"#%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                           .toLatin1();
            }
            x = end;
        }
    }
    return out + "</svg>\n";
}

// An .ico of several sizes: 32-bit colour with alpha, and a mask for systems that want one;
// the 256 px image as PNG, as Windows Vista and later read it.
QByteArray Ico(const QImage& pawn, const std::vector<int>& sizes) {
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        const QImage image = At(pawn, size);
        QByteArray data;
        if (size >= 256) {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        } else {
            const int maskRow = ((size + 31) / 32) * 4;
            Put32(data, 40);
            Put32(data, size);
            Put32(data, size * 2);  // the colour image and the mask, stacked
            Put16(data, 1);
            Put16(data, 32);
            Put32(data, 0);  // uncompressed
            Put32(data, size * size * 4 + size * maskRow);
            Put32(data, 0);
            Put32(data, 0);
            Put32(data, 0);
            Put32(data, 0);
            for (int y = size - 1; y >= 0; --y) {  // bottom row first
                for (int x = 0; x < size; ++x) {
                    const QRgb p = image.pixel(x, y);
                    data.append(char(qBlue(p)))
                        .append(char(qGreen(p)))
                        .append(char(qRed(p)))
                        .append(char(qAlpha(p)));
                }
            }
            for (int y = size - 1; y >= 0; --y) {
                QByteArray row(maskRow, '\0');
                for (int x = 0; x < size; ++x) {
                    if (qAlpha(image.pixel(x, y)) < 128)
                        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                }
                data += row;
            }
        }
        images.push_back(data);
    }
    QByteArray out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon
    Put16(out, static_cast<quint16>(sizes.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const char side = char(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        out.append(side).append(side).append(char(0)).append(char(0));
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits a pixel
        Put32(out, static_cast<quint32>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) out += image;
    return out;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PAWN.xpm OUTDIR\n", argv[0]);
        return 2;
    }
    const QImage pawn =
        QImage(QString::fromLocal8Bit(argv[1]), "XPM").convertToFormat(QImage::Format_ARGB32);
    if (pawn.size() != QSize(kDrawn, kDrawn)) {
        std::fprintf(stderr, "%s: not a 32 x 32 image\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!out.mkpath(dir) || !At(pawn, size).save(&buffer, "PNG") ||
            !Write(out.filePath(dir + QLatin1Char('/') + kId + QStringLiteral(".png")), png)) {
            return 1;
        }
    }
    if (!Write(out.filePath(kId + QStringLiteral(".svg")), Svg(pawn)) ||
        !Write(out.filePath(QStringLiteral("tempolino.ico")),
               Ico(pawn, {16, 24, 32, 48, 64, 256}))) {
        return 1;
    }
    return 0;
}
