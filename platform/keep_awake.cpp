// SPDX-License-Identifier: MIT
// KeepAwake on every backend: the rule (AwakeRule) over the backend's ways, told when the
// form closes. Built into each backend's library, beside its MakeAwakeWays.
#include <memory>

#include "platform/backend.h"

namespace platform {

struct KeepAwake::Impl {
    AwakeRule rule;
    AtCloseRegistry::Entry atClose;  // goes first
};

KeepAwake::KeepAwake(Form& form, std::string_view application, std::string_view reason)
    : impl_(new Impl{AwakeRule(MakeAwakeWays(form, application, reason)), {}}) {
    impl_->atClose = AtClose(form, [rule = &impl_->rule] { rule->FormClosed(); });
}

KeepAwake::~KeepAwake() = default;

void KeepAwake::Set(bool on) { impl_->rule.Set(on); }

}  // namespace platform
