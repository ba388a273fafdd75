// SPDX-License-Identifier: MIT
#include "platform/qt/wayland_idle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>

#include "platform/qt/wayland_client.h"
// After the line above, so that its calls go through the library found at run time.
#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace platform::qt {

namespace {

// Called from the constructor's round trip, once for each global the compositor announces. `data`
// is the address of `manager_`, which stays null if no global matches; the first match is kept.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto** manager = static_cast<zwp_idle_inhibit_manager_v1**>(data);
    if (!*manager && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        *manager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{&Global, &GlobalRemove};

// Null on any other platform, which makes the constructor stop before it asks for Wayland objects.
QPlatformNativeInterface* Native() {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

}  // namespace

// Each early return leaves `manager_` null and no event filter installed, so `Offered()` is false
// and `Sync()` returns at once.
WaylandIdleInhibitor::WaylandIdleInhibitor(QWidget* widget) : QObject(widget), widget_(widget) {
    QPlatformNativeInterface* native = Native();
    if (!native || !LoadWaylandClient()) return;
    display_ = static_cast<wl_display*>(
        native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
    if (!display_) return;
    // A queue of our own, so that asking the compositor's globals dispatches nothing of Qt's.
    queue_ = wl_display_create_queue(display_);
    registry_ = wl_display_get_registry(display_);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry_), queue_);
    wl_registry_add_listener(registry_, &kRegistryListener, &manager_);
    // Waits until the announcements have been dispatched to `Global`, so `Offered()` has its
    // answer once the constructor ends.
    wl_display_roundtrip_queue(display_, queue_);
    widget->installEventFilter(this);
}

// The proxies go before the queue they are attached to, and the flush sends their destroy
// requests.
WaylandIdleInhibitor::~WaylandIdleInhibitor() {
    if (inhibitor_) zwp_idle_inhibitor_v1_destroy(inhibitor_);
    if (manager_) zwp_idle_inhibit_manager_v1_destroy(manager_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_flush(display_);
    if (queue_) wl_event_queue_destroy(queue_);
}

void WaylandIdleInhibitor::SetInhibited(bool on) {
    // Kept even while there is no surface, so a request made before the window is shown takes
    // effect at a later event.
    wanted_ = on;
    Sync();
}

bool WaylandIdleInhibitor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Expose:
        case QEvent::PlatformSurface:
        case QEvent::WinIdChange:
            // The window's surface may have been made anew, or have gone.
            Sync();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Brings the inhibitor in line with `wanted_` and the current surface. With `wanted_` true,
// surface A gets an inhibitor; hiding makes the target null and destroys it; showing again on
// surface B creates one there.
void WaylandIdleInhibitor::Sync() {
    if (!manager_ || !widget_) return;
    QWindow* window = widget_->windowHandle();
    // Expose and surface events go to the QWindow, not the widget, and the handle is null until
    // that window exists.
    if (window && !watchingWindow_) {
        window->installEventFilter(this);
        watchingWindow_ = true;
    }
    wl_surface* surface = nullptr;
    if (window && widget_->isVisible()) {
        // `Native()` needs no null check here: `manager_` is set only if the constructor found it.
        surface = static_cast<wl_surface*>(
            Native()->nativeResourceForWindow(QByteArrayLiteral("surface"), window));
    }
    wl_surface* const wanted = wanted_ ? surface : nullptr;
    if (wanted == inhibited_) return;
    // An inhibitor belongs to the surface it was created for, so a change of surface needs a new
    // one.
    if (inhibitor_) {
        zwp_idle_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
    inhibited_ = wanted;
    if (wanted) inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(manager_, wanted);
    // Sent now, without waiting for anything to come back.
    wl_display_flush(display_);
}

}  // namespace platform::qt
