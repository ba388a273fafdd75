// SPDX-License-Identifier: MIT
// Keeping the screen awake on a Linux desktop, by every way the session offers at once: a
// desktop's services may answer and still hold nothing (a portal whose backend failed
// answers as if it held), so what the display server itself keeps is always asked too.
#include <QPointer>

#include "platform/backend.h"
#include "platform/qt/idle_inhibitor.h"
#include "platform/qt/widgets.h"
#if TEMPOLINO_X11_SCREENSAVER
#include "platform/qt/x11_screensaver.h"
#endif
#if TEMPOLINO_WAYLAND_IDLE
#include "platform/qt/wayland_idle.h"
#endif

namespace platform {
namespace {

class QtAwakeWays final : public AwakeWays {
  public:
    QtAwakeWays(Form& form, std::string_view application, std::string_view reason) {
        desktop_ = new qt::IdleInhibitor(
            QString::fromUtf8(application.data(), static_cast<qsizetype>(application.size())),
            QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())), nullptr);
#if TEMPOLINO_WAYLAND_IDLE
        auto* wayland = new qt::WaylandIdleInhibitor(qt::WidgetOf(form));
        if (wayland->Offered()) {
            wayland_ = wayland;
        } else {
            delete wayland;
        }
#else
        (void)form;
#endif
#if TEMPOLINO_X11_SCREENSAVER
        auto* x11 = new qt::X11ScreenSaver(nullptr);
        if (x11->Offered()) {
            x11_ = x11;
        } else {
            delete x11;
        }
#endif
    }

    ~QtAwakeWays() override {
        delete desktop_;
#if TEMPOLINO_WAYLAND_IDLE
        delete wayland_;
#endif
#if TEMPOLINO_X11_SCREENSAVER
        delete x11_;
#endif
    }

    void Hold(bool hold) override {
        desktop_->SetInhibited(hold);
#if TEMPOLINO_WAYLAND_IDLE
        if (wayland_) wayland_->SetInhibited(hold);
#endif
#if TEMPOLINO_X11_SCREENSAVER
        if (x11_) x11_->SetSuspended(hold);
#endif
    }

  private:
    // The desktop portal, else the ScreenSaver service, on the session bus.
    QPointer<qt::IdleInhibitor> desktop_;
#if TEMPOLINO_WAYLAND_IDLE
    // The Wayland compositor's idle inhibitor on the form's surface (the form's widget
    // owns it).
    QPointer<qt::WaylandIdleInhibitor> wayland_;
#endif
#if TEMPOLINO_X11_SCREENSAVER
    // The X server's own screen saver and power management.
    QPointer<qt::X11ScreenSaver> x11_;
#endif
};

}  // namespace

std::unique_ptr<AwakeWays> MakeAwakeWays(Form& form, std::string_view application,
                                         std::string_view reason) {
    return std::make_unique<QtAwakeWays>(form, application, reason);
}

}  // namespace platform
