// SPDX-License-Identifier: MIT
// The baseline for start-up and footprint: a plain Qt Widgets window of the clock's own
// widgets (two faces, two buttons, the message line, in the same fonts and places), made
// directly on Qt, with nothing behind them: no clock, no timers, no sound, no keeping
// awake. What the clock costs beyond it is the clock's own.
//
// With --ticking, one face counts up once a second as a running clock's does: the floor of
// what any Qt window that repaints a face once a second costs in wake-ups.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {
// A box given in twips, at the 96 DPI the benchmarks run at (15 twips a pixel).
QRect Box(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setFixedSize(740, 223);
    QFont face(QStringLiteral("Liberation Serif"));
    face.setPointSizeF(99.75);
    QFont button(QStringLiteral("Liberation Sans"));
    button.setPointSize(12);
    button.setBold(true);
    QFont message(QStringLiteral("Liberation Sans"));
    message.setPointSize(12);
    QLabel* left = nullptr;
    for (const QRect& box : {Box(0, 0, 4695, 2175), Box(6360, 0, 4695, 2175)}) {
        auto* label = new QLabel(QStringLiteral("00:00"), &window);
        label->setFont(face);
        label->setGeometry(box);
        if (!left) left = label;
    }
    auto* reset = new QPushButton(QStringLiteral("Reset Clock"), &window);
    reset->setFont(button);
    reset->setGeometry(Box(4920, 600, 1215, 735));
    auto* help = new QPushButton(QStringLiteral("Help"), &window);
    help->setFont(button);
    help->setGeometry(Box(4920, 1440, 1215, 495));
    auto* line = new QLabel(QStringLiteral("A quotation of about this length, as the clock opens."),
                            &window);
    line->setFont(message);
    line->setWordWrap(true);
    line->setGeometry(Box(3120, 2280, 7935, 975));
    window.show();
    QTimer ticks;
    int seconds = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++seconds;
        left->setText(QStringLiteral("%1:%2")
                          .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    });
    if (argc > 1 && std::strcmp(argv[1], "--ticking") == 0) ticks.start(1000);
    return QApplication::exec();
}
