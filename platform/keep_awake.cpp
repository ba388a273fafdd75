// SPDX-License-Identifier: MIT
// KeepAwake on every backend: the rule (AwakeRule) over the backend's ways, which the form
// tells of its closing. Built into each backend's library, beside its MakeAwakeWays.
#include <memory>

#include "platform/backend.h"

namespace platform {

struct KeepAwake::Impl {
    std::shared_ptr<AwakeRule> rule;
};

KeepAwake::KeepAwake(Form& form, std::string_view application, std::string_view reason)
    : impl_(new Impl{std::make_shared<AwakeRule>(MakeAwakeWays(form, application, reason))}) {
    SetAwakeRule(form, impl_->rule);
}

KeepAwake::~KeepAwake() = default;

void KeepAwake::Set(bool on) { impl_->rule->Set(on); }

}  // namespace platform
