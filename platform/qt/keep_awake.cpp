// SPDX-License-Identifier: MIT
// Keeping the screen awake on a Linux desktop, over D-Bus.
#include <QPointer>

#include "platform/forms.h"
#include "platform/qt/idle_inhibitor.h"
#include "platform/qt/widgets.h"
#if TEMPOLINO_WAYLAND_IDLE
#include "platform/qt/wayland_idle.h"
#else
namespace platform::qt {
class WaylandIdleInhibitor : public QObject {};  // none in this build
}  // namespace platform::qt
#endif

namespace platform {

struct KeepAwake::Impl {
    QPointer<qt::IdleInhibitor> inhibitor;
    QPointer<qt::WaylandIdleInhibitor> wayland;
    bool formClosed = false;
};

KeepAwake::KeepAwake(Form& form, std::string_view application, std::string_view reason)
    : impl_(std::make_unique<Impl>()) {
    impl_->inhibitor = new qt::IdleInhibitor(
        QString::fromUtf8(application.data(), static_cast<qsizetype>(application.size())),
        QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())), nullptr);
#if TEMPOLINO_WAYLAND_IDLE
    // Where the desktop's services do not answer, a Wayland compositor may still take an
    // inhibitor on the form's own surface.
    auto* wayland = new qt::WaylandIdleInhibitor(qt::WidgetOf(form));
    if (wayland->Offered()) {
        impl_->wayland = wayland;
        impl_->inhibitor->SetFallback([wayland = impl_->wayland](bool on) {
            if (wayland) wayland->SetInhibited(on);
        });
    } else {
        delete wayland;
    }
#endif
    form.AtClose([impl = impl_.get()] {
        impl->formClosed = true;
        impl->inhibitor->SetInhibited(false);
    });
}

KeepAwake::~KeepAwake() {
    delete impl_->inhibitor;
    delete impl_->wayland;
}

// A handler that was running when its form closed may still ask; a closed form keeps
// nothing awake.
void KeepAwake::Set(bool on) { impl_->inhibitor->SetInhibited(on && !impl_->formClosed); }

}  // namespace platform
