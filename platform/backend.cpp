// SPDX-License-Identifier: MIT
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {
BackendData* current = nullptr;
}  // namespace

BackendData::BackendData() {
    // One application at a time: a second would share, and then lose, the first's state.
    if (current) {
        std::fputs("tempolino: a second application was made while one is running\n", stderr);
        std::abort();
    }
    current = this;
}

BackendData::~BackendData() { current = nullptr; }

BackendData* Backend() { return current; }

Timeline& TheTimeline() {
    if (!current) {
        std::fputs("tempolino: the timeline was reached outside the application\n", stderr);
        std::abort();
    }
    return current->timeline;
}

void QueueMouseDown(const Form* form, Timeline::time_point madeAt, MouseDown down,
                    const MouseDownHandler& handler) {
    TheTimeline().Input(form, madeAt,
                        [handler, down] { handler(down.button, down.shift, down.x, down.y); });
}

void StopForm(const Form* form, const std::weak_ptr<AwakeRule>& awake) {
    if (Backend()) TheTimeline().Forget(form);
    if (const auto rule = awake.lock()) rule->FormClosed();
}

// The callback set in Start holds this object, so it is replaced with an empty one here.
WakeUp::~WakeUp() { TheTimeline().OnScheduleChanged({}); }

void WakeUp::Start() {
    TheTimeline().OnScheduleChanged([this] { Arm(); });
    Arm();
}

void WakeUp::Woken() {
    // Cleared first, as the timer is spent: otherwise Arm would take an equal wake time for one
    // already set and return.
    armedFor_.reset();
    TheTimeline().CatchUp();
}

void WakeUp::Arm() {
    const auto wake = TheTimeline().NextWake();
    if (wake == armedFor_) return;
    armedFor_ = wake;
    // The timeline's clock may be a test's: the wait is what is left of it.
    Set(wake ? std::optional(*wake - TheTimeline().Clock().Now()) : std::nullopt);
}

}  // namespace platform
