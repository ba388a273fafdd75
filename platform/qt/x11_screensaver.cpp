// SPDX-License-Identifier: MIT
#include "platform/qt/x11_screensaver.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

namespace platform::qt {

X11ScreenSaver::X11ScreenSaver(QObject* parent) : QObject(parent) {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present) return;
    // Suspend came with version 1.1 of the extension.
    xcb_screensaver_query_version_reply_t* version = xcb_screensaver_query_version_reply(
        connection, xcb_screensaver_query_version(connection, 1, 1), nullptr);
    const bool suspends =
        version && (version->server_major_version > 1 ||
                    (version->server_major_version == 1 && version->server_minor_version >= 1));
    std::free(version);
    if (suspends) connection_ = connection;
}

X11ScreenSaver::~X11ScreenSaver() { SetSuspended(false); }

void X11ScreenSaver::SetSuspended(bool on) {
    if (!connection_ || on == suspended_) return;
    suspended_ = on;
    xcb_screensaver_suspend(connection_, on ? 1 : 0);
    xcb_flush(connection_);
}

}  // namespace platform::qt
