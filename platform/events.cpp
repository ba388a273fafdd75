// SPDX-License-Identifier: MIT
#include "platform/events.h"

#include "platform/backend.h"

namespace platform {

void DoEvents() {
    // Backend() is null outside an Application, and calling a still empty std::function would
    // throw std::bad_function_call.
    if (BackendData* backend = Backend(); backend && backend->doEvents) backend->doEvents();
}

void TakeInWaitingInput() {
    if (BackendData* backend = Backend(); backend && backend->takeIn) {
        backend->takeIn();
    } else {
        // Also reached without a backend, where it does nothing.
        DoEvents();
    }
}

}  // namespace platform
