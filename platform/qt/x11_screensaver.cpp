// SPDX-License-Identifier: MIT
#include "platform/qt/x11_screensaver.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>

#include "platform/library.h"

namespace platform::qt {

// libxcb-screensaver, opened the first time a clock runs rather than linked: a session that
// never starts a clock, and every start, does without it.
#define SCREENSAVER_FUNCTIONS(X)           \
    X(xcb_screensaver_query_version)       \
    X(xcb_screensaver_query_version_reply) \
    X(xcb_screensaver_suspend)
struct ScreenSaverApi {
    SCREENSAVER_FUNCTIONS(TEMPOLINO_DECLARE_FUNCTION)
    xcb_extension_t* xcb_screensaver_id = nullptr;
};
namespace {
bool BindAll(const Library& library, ScreenSaverApi& functions) {
    bool all = true;
    SCREENSAVER_FUNCTIONS(TEMPOLINO_BIND_FUNCTION)
    return library.Bind(functions.xcb_screensaver_id, "xcb_screensaver_id") && all;
}
const ScreenSaverApi* LoadApi() {
    return LoadOnce<ScreenSaverApi>("libxcb-screensaver.so.0", &BindAll);
}
}  // namespace

X11ScreenSaver::X11ScreenSaver(QObject* parent) : QObject(parent) {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11) connection_ = x11->connection();
}

X11ScreenSaver::~X11ScreenSaver() { SetSuspended(false); }

void X11ScreenSaver::SetSuspended(bool on) {
    if (!connection_) return;
    wanted_ = on;
    if (!asked_ && on) {
        // Opened and asked once, when first wanted, on the loop's next turn: the press that
        // starts a clock is answered first, and pays for neither.
        asked_ = true;
        QTimer::singleShot(0, this, [this] { Ask(); });
        return;
    }
    Apply();
}

void X11ScreenSaver::Ask() {
    api_ = LoadApi();
    if (!api_) return;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection_, api_->xcb_screensaver_id);
    // A request of an extension the server lacks would end the connection: asked only
    // where it is there. Suspend came with version 1.1 of the extension.
    if (extension && extension->present) {
        xcb_screensaver_query_version_reply_t* version = api_->xcb_screensaver_query_version_reply(
            connection_, api_->xcb_screensaver_query_version(connection_, 1, 1), nullptr);
        suspends_ =
            version && (version->server_major_version > 1 ||
                        (version->server_major_version == 1 && version->server_minor_version >= 1));
        std::free(version);
    }
    Apply();
}

void X11ScreenSaver::Apply() {
    if (!suspends_ || wanted_ == suspended_) return;
    suspended_ = wanted_;
    api_->xcb_screensaver_suspend(connection_, suspended_ ? 1 : 0);
    xcb_flush(connection_);
}

}  // namespace platform::qt
