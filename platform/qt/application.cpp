// SPDX-License-Identifier: MIT
// The Qt backend: the application on Qt Widgets, and everything the backend keeps for the
// program's life, made here in one order and gone in the reverse.
//
// Provides: forms of real widgets on X11, Wayland (XWayland where the compositor draws no
//   title bars) or any Qt platform; input dated by the display server's stamps and taken in
//   from it before ticks (X11, Wayland); ticks to the nanosecond (timerfd); keeping the
//   screen awake by the desktop's services and the display server's own ways; the click
//   through the sound server's own library; the session's ending signals.
// Lacks: per-monitor DPI (the screen's logical DPI at start); input held back by a display
//   server other than X11 or Wayland is not taken in before ticks; stamps of a compositor
//   that names no clock and stamps on one of its own are learnt, not read.
#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include "platform/backend.h"
#include "platform/forms.h"
#include "platform/qt/input.h"
#include "platform/qt/session.h"
#include "platform/qt/window_system.h"

namespace platform {

struct Application::Impl {
    // First of all, and gone last: what the backend keeps for the program's life.
    BackendData backend;
    // Before the application object: the ending signals taken (into a pipe the loop reads
    // later), the session bus checked, the window system chosen, the display watched.
    explicit Impl(int& argc, char** argv)
        : app((qt::HandleEndingSignals(), qt::KeepOffAbsentSessionBus(),
               qt::ChooseWindowSystem(argc, argv), qt::WatchTheDisplay(), argc),
              argv) {
        qt::DisplayOpened();
    }
    QApplication app;
    // Then the loop: DoEvents, the display server's held input and clock, the timeline's
    // wake-up.
    qt::EventLoop loop;
};

Application::Application(int& argc, char** argv, Identity identity)
    : impl_(std::make_unique<Impl>(argc, argv)) {
    // The program takes no text, yet Qt 6.8's text input on Wayland complains, to the user,
    // of a compositor's leave event for a surface already gone (mutter 48, as the window
    // closes). A user's QT_LOGGING_RULES still has the last word.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
    QGuiApplication::setApplicationName(QString::fromUtf8(identity.name));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(identity.version));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(identity.id));
    // Last, the signals come through the loop, closing every form.
    qt::CloseWindowsOnSignals();
}

Application::~Application() = default;

int Application::Run() { return qt::EndSurely(QApplication::exec()); }

}  // namespace platform
