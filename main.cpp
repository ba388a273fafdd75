#include <QApplication>

#include "ui/identity.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tempolino::ApplyIdentity();
    // Closing the window hides it; it goes when the program ends, after its last window
    // has closed and no handler of it can be running any more.
    tempolino::ClockForm clock;
    clock.show();
    return QApplication::exec();
}
