// SPDX-License-Identifier: MIT
// Keeping the screen awake on Windows: the thread's execution state.
#include <memory>

#include "platform/forms.h"
#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

namespace platform {

struct KeepAwake::Impl {
    bool formClosed = false;
    bool held = false;
};

KeepAwake::KeepAwake(Form& form, std::string_view, std::string_view)
    : impl_(std::make_unique<Impl>()) {
    form.AtClose([impl = impl_.get()] {
        impl->formClosed = true;
        impl->held = false;
        SetThreadExecutionState(ES_CONTINUOUS);
    });
}

KeepAwake::~KeepAwake() { SetThreadExecutionState(ES_CONTINUOUS); }

// The display and the system stay on while the flag is held by this thread. Only a change
// is passed on, as on the other backends: not a call at every press.
void KeepAwake::Set(bool on) {
    const bool hold = on && !impl_->formClosed;
    if (hold == impl_->held) return;
    impl_->held = hold;
    SetThreadExecutionState(hold ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                 : ES_CONTINUOUS);
}

}  // namespace platform
