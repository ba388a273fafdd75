// SPDX-License-Identifier: MIT
// The application on Qt Widgets: made after the session's bus and the window system are
// settled, and its loop, which ends the program when the last window has closed.
#include <QApplication>
#include <QGuiApplication>

#include "platform/forms.h"
#include "platform/qt/input.h"
#include "platform/qt/session.h"
#include "platform/qt/window_system.h"

namespace platform {

struct Application::Impl {
    explicit Impl(int& argc, char** argv)
        : app((qt::HandleEndingSignals(), qt::KeepOffAbsentSessionBus(),
               qt::ChooseWindowSystem(argc, argv), argc),
              argv) {}
    QApplication app;
};

Application::Application(int& argc, char** argv, Identity identity)
    : impl_(std::make_unique<Impl>(argc, argv)) {
    QGuiApplication::setApplicationName(QString::fromUtf8(identity.name));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(identity.version));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(identity.id));
    qt::UseQtEventLoop();
    qt::CloseWindowsOnSignals();
}

Application::~Application() = default;

int Application::Run() { return qt::EndSurely(QApplication::exec()); }

}  // namespace platform
