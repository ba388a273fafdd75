// SPDX-License-Identifier: MIT
// The baseline for start-up and footprint: an empty Qt Widgets window, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(740, 223);
    window.show();
    return QApplication::exec();
}
