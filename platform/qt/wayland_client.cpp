// SPDX-License-Identifier: MIT
#define TEMPOLINO_WAYLAND_CLIENT_BINDING
#include "platform/qt/wayland_client.h"

namespace platform::qt {
namespace {
bool BindAll(const Library& library, WaylandClient& functions) {
    bool all = true;
    // The header's one list drives both this binding and the struct's fields, so a function added
    // there is declared and looked up together.
    TEMPOLINO_WAYLAND_CLIENT_FUNCTIONS(TEMPOLINO_BIND_FUNCTION)
    return all;
}
}  // namespace

const WaylandClient* LoadWaylandClient() {
    return LoadOnce<WaylandClient>("libwayland-client.so.0", &BindAll);
}

}  // namespace platform::qt
