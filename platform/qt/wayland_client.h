// SPDX-License-Identifier: MIT
// libwayland-client, opened at run time rather than linked: it (with libffi and libpthread)
// is wanted only in a Wayland session, where Qt's own platform has already loaded it, so an
// X11 session neither maps nor pays for it. Include this in place of <wayland-client.h>, and
// before any protocol's client header: the calls the headers make go through the functions
// found at run time. Every way in asks `LoadWaylandClient()` first and does nothing where it
// is null. The core protocol's interfaces are this program's own copy, made by
// wayland-scanner from the same description as the library's.
#pragma once

#include <wayland-client-core.h>

#include "platform/library.h"

#define TEMPOLINO_WAYLAND_CLIENT_FUNCTIONS(X) \
    X(wl_display_cancel_read)                 \
    X(wl_display_connect)                     \
    X(wl_display_create_queue)                \
    X(wl_display_disconnect)                  \
    X(wl_display_dispatch_queue_pending)      \
    X(wl_display_flush)                       \
    X(wl_display_get_error)                   \
    X(wl_display_get_fd)                      \
    X(wl_display_prepare_read_queue)          \
    X(wl_display_read_events)                 \
    X(wl_display_roundtrip)                   \
    X(wl_display_roundtrip_queue)             \
    X(wl_event_queue_destroy)                 \
    X(wl_proxy_add_listener)                  \
    X(wl_proxy_create_wrapper)                \
    X(wl_proxy_destroy)                       \
    X(wl_proxy_get_user_data)                 \
    X(wl_proxy_get_version)                   \
    X(wl_proxy_marshal_flags)                 \
    X(wl_proxy_set_queue)                     \
    X(wl_proxy_set_user_data)                 \
    X(wl_proxy_wrapper_destroy)

namespace platform::qt {

struct WaylandClient {
    TEMPOLINO_WAYLAND_CLIENT_FUNCTIONS(TEMPOLINO_DECLARE_FUNCTION)
};

// The library's functions, found the first time this is asked; null, for good, where the
// library or any of them is missing.
const WaylandClient* LoadWaylandClient();

}  // namespace platform::qt

#ifndef TEMPOLINO_WAYLAND_CLIENT_BINDING
#define TEMPOLINO_WAYLAND_CALL(f) (::platform::qt::LoadWaylandClient()->f)
#define wl_display_cancel_read TEMPOLINO_WAYLAND_CALL(wl_display_cancel_read)
#define wl_display_connect TEMPOLINO_WAYLAND_CALL(wl_display_connect)
#define wl_display_create_queue TEMPOLINO_WAYLAND_CALL(wl_display_create_queue)
#define wl_display_disconnect TEMPOLINO_WAYLAND_CALL(wl_display_disconnect)
#define wl_display_dispatch_queue_pending TEMPOLINO_WAYLAND_CALL(wl_display_dispatch_queue_pending)
#define wl_display_flush TEMPOLINO_WAYLAND_CALL(wl_display_flush)
#define wl_display_get_error TEMPOLINO_WAYLAND_CALL(wl_display_get_error)
#define wl_display_get_fd TEMPOLINO_WAYLAND_CALL(wl_display_get_fd)
#define wl_display_prepare_read_queue TEMPOLINO_WAYLAND_CALL(wl_display_prepare_read_queue)
#define wl_display_read_events TEMPOLINO_WAYLAND_CALL(wl_display_read_events)
#define wl_display_roundtrip TEMPOLINO_WAYLAND_CALL(wl_display_roundtrip)
#define wl_display_roundtrip_queue TEMPOLINO_WAYLAND_CALL(wl_display_roundtrip_queue)
#define wl_event_queue_destroy TEMPOLINO_WAYLAND_CALL(wl_event_queue_destroy)
#define wl_proxy_add_listener TEMPOLINO_WAYLAND_CALL(wl_proxy_add_listener)
#define wl_proxy_create_wrapper TEMPOLINO_WAYLAND_CALL(wl_proxy_create_wrapper)
#define wl_proxy_destroy TEMPOLINO_WAYLAND_CALL(wl_proxy_destroy)
#define wl_proxy_get_user_data TEMPOLINO_WAYLAND_CALL(wl_proxy_get_user_data)
#define wl_proxy_get_version TEMPOLINO_WAYLAND_CALL(wl_proxy_get_version)
#define wl_proxy_marshal_flags TEMPOLINO_WAYLAND_CALL(wl_proxy_marshal_flags)
#define wl_proxy_set_queue TEMPOLINO_WAYLAND_CALL(wl_proxy_set_queue)
#define wl_proxy_set_user_data TEMPOLINO_WAYLAND_CALL(wl_proxy_set_user_data)
#define wl_proxy_wrapper_destroy TEMPOLINO_WAYLAND_CALL(wl_proxy_wrapper_destroy)
#include <wayland-client-protocol.h>
#endif
