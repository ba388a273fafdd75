// SPDX-License-Identifier: MIT
#include "platform/events.h"

#include <utility>

namespace platform {

namespace {
std::function<void()>& ProcessWaitingEvents() {
    static std::function<void()> process;
    return process;
}
}  // namespace

void DoEvents() {
    if (ProcessWaitingEvents()) ProcessWaitingEvents()();
}

void SetDoEvents(std::function<void()> processWaitingEvents) {
    ProcessWaitingEvents() = std::move(processWaitingEvents);
}

}  // namespace platform
