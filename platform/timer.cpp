// SPDX-License-Identifier: MIT
// The timer of the forms layer is the same on every toolkit: a timer on the timeline, which
// the backend wakes for.
#include "platform/backend.h"
#include "platform/forms.h"
#include "platform/timeline.h"

namespace platform {

Timer::Timer(Form& form, std::string_view /*name*/, std::chrono::milliseconds interval)
    : id_(TheTimeline().AddTimer(&form, interval, [this] {
          if (handler_) handler_();
      })) {}

Timer::~Timer() {
    if (Backend()) TheTimeline().RemoveTimer(id_);  // none once the application has gone
}

void Timer::OnTimer(std::function<void()> handler) { handler_ = std::move(handler); }

void Timer::SetQuiet(bool quiet) { TheTimeline().SetQuiet(id_, quiet); }

}  // namespace platform
