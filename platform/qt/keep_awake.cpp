// SPDX-License-Identifier: MIT
// Keeping the screen awake on a Linux desktop, over D-Bus.
#include <QPointer>

#include "platform/forms.h"
#include "platform/qt/idle_inhibitor.h"

namespace platform {

struct KeepAwake::Impl {
    QPointer<qt::IdleInhibitor> inhibitor;
    bool formClosed = false;
};

KeepAwake::KeepAwake(Form& form, std::string_view application, std::string_view reason)
    : impl_(std::make_unique<Impl>()) {
    impl_->inhibitor = new qt::IdleInhibitor(
        QString::fromUtf8(application.data(), static_cast<qsizetype>(application.size())),
        QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())), nullptr);
    form.AtClose([impl = impl_.get()] {
        impl->formClosed = true;
        impl->inhibitor->SetInhibited(false);
    });
}

KeepAwake::~KeepAwake() { delete impl_->inhibitor; }

// A handler that was running when its form closed may still ask; a closed form keeps
// nothing awake.
void KeepAwake::Set(bool on) { impl_->inhibitor->SetInhibited(on && !impl_->formClosed); }

}  // namespace platform
