// SPDX-License-Identifier: MIT
// Keeping the screen awake on a Linux desktop, by every way the session offers at once: a
// desktop's services may answer and still hold nothing (a portal whose backend failed
// answers as if it held), so what the display server itself keeps is always asked too.
#include <QPointer>

#include "platform/forms.h"
#include "platform/qt/idle_inhibitor.h"
#include "platform/qt/widgets.h"
#if TEMPOLINO_X11_SCREENSAVER
#include "platform/qt/x11_screensaver.h"
#endif
#if TEMPOLINO_WAYLAND_IDLE
#include "platform/qt/wayland_idle.h"
#endif

namespace platform {

struct KeepAwake::Impl {
    // The desktop portal, else the ScreenSaver service, on the session bus.
    QPointer<qt::IdleInhibitor> desktop;
#if TEMPOLINO_WAYLAND_IDLE
    // The Wayland compositor's idle inhibitor on the form's surface.
    QPointer<qt::WaylandIdleInhibitor> wayland;
#endif
#if TEMPOLINO_X11_SCREENSAVER
    // The X server's own screen saver and power management.
    QPointer<qt::X11ScreenSaver> x11;
#endif
    bool formClosed = false;

    void Set(bool on) {
        desktop->SetInhibited(on);
#if TEMPOLINO_WAYLAND_IDLE
        if (wayland) wayland->SetInhibited(on);
#endif
#if TEMPOLINO_X11_SCREENSAVER
        if (x11) x11->SetSuspended(on);
#endif
    }
};

KeepAwake::KeepAwake(Form& form, std::string_view application, std::string_view reason)
    : impl_(std::make_unique<Impl>()) {
    impl_->desktop = new qt::IdleInhibitor(
        QString::fromUtf8(application.data(), static_cast<qsizetype>(application.size())),
        QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())), nullptr);
#if TEMPOLINO_WAYLAND_IDLE
    auto* wayland = new qt::WaylandIdleInhibitor(qt::WidgetOf(form));
    if (wayland->Offered()) {
        impl_->wayland = wayland;
    } else {
        delete wayland;
    }
#endif
#if TEMPOLINO_X11_SCREENSAVER
    auto* x11 = new qt::X11ScreenSaver(nullptr);
    if (x11->Offered()) {
        impl_->x11 = x11;
    } else {
        delete x11;
    }
#endif
    form.AtClose([impl = impl_.get()] {
        impl->formClosed = true;
        impl->Set(false);
    });
}

KeepAwake::~KeepAwake() {
    delete impl_->desktop;
#if TEMPOLINO_WAYLAND_IDLE
    delete impl_->wayland;
#endif
#if TEMPOLINO_X11_SCREENSAVER
    delete impl_->x11;
#endif
}

// A handler that was running when its form closed may still ask; a closed form keeps
// nothing awake.
void KeepAwake::Set(bool on) { impl_->Set(on && !impl_->formClosed); }

}  // namespace platform
