// SPDX-License-Identifier: MIT
#include "platform/qt/window_system.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if TEMPOLINO_WAYLAND_CLIENT
#include "platform/qt/wayland_client.h"
#endif

namespace platform::qt {

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

#if TEMPOLINO_WAYLAND_CLIENT
void Global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) *static_cast<bool*>(data) = true;
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{&Global, &GlobalRemove};

// Whether the compositor can be asked to draw its windows' title bars (the xdg-decoration
// protocol). False also where no compositor answers, so that nothing changes.
bool CompositorLeavesTitleBarsToClients() {
    if (!LoadWaylandClient()) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool decorates = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &decorates);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && !decorates;
}
#endif

}  // namespace

void ChooseWindowSystem(int argc, char** argv) {
    // On X11 Qt hands each repaint over in shared memory and then waits for the server's
    // word that it is done with it: two more wake-ups a second, the tick's face redrawn each
    // second, for a region the socket carries in well under a millisecond. A user's own
    // choice stands.
    if (!std::getenv("QT_XCB_NO_MITSHM")) setenv("QT_XCB_NO_MITSHM", "1", 1);
#if TEMPOLINO_WAYLAND_CLIENT
    if (Set("QT_QPA_PLATFORM")) return;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform=")) {
            return;
        }
    }
    // Qt chooses Wayland only where one of these says there is a compositor.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (!Set("WAYLAND_DISPLAY") && !(session && std::strcmp(session, "wayland") == 0)) return;
    // A socket handed over by the compositor can be connected once only: it is Qt's.
    if (Set("WAYLAND_SOCKET") || !Set("DISPLAY")) return;
    // Wayland after all should the X display not answer.
    if (CompositorLeavesTitleBarsToClients()) setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
#else
    (void)argc;
    (void)argv;
#endif
}

}  // namespace platform::qt
