// SPDX-License-Identifier: MIT
#include "platform/events.h"

#include "platform/backend.h"

#include <utility>

namespace platform {

namespace {
// Kept as a static inside the function, so it exists at first use, even if a setter runs during
// static initialisation.
std::function<void()>& ProcessWaitingEvents() {
    static std::function<void()> process;
    return process;
}
std::function<void()>& TakeIn() {
    static std::function<void()> takeIn;
    return takeIn;
}
}  // namespace

void DoEvents() {
    // Empty until SetDoEvents has been called, and calling an empty std::function would throw.
    if (ProcessWaitingEvents()) ProcessWaitingEvents()();
}

void TakeInWaitingInput() {
    if (TakeIn()) {
        TakeIn()();
    } else {
        DoEvents();
    }
}

void SetTakeInWaitingInput(std::function<void()> takeIn) { TakeIn() = std::move(takeIn); }

void SetDoEvents(std::function<void()> processWaitingEvents) {
    ProcessWaitingEvents() = std::move(processWaitingEvents);
}

}  // namespace platform
