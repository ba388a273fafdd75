#include <QApplication>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tempolino"));
    QApplication::setApplicationVersion(QStringLiteral(TEMPOLINO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tempolino"));

    auto* clock = new tempolino::ClockForm;  // deletes itself when closed
    clock->show();
    return QApplication::exec();
}
