#include <QApplication>

#include "ui/identity.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tempolino::ApplyIdentity();
    auto* clock = new tempolino::ClockForm;  // deletes itself when closed
    clock->show();
    return QApplication::exec();
}
