// SPDX-License-Identifier: MIT
#include "platform/qt/x11_input.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/events.h"
#include "platform/timeline.h"

namespace platform::qt {

namespace {

using namespace std::chrono_literals;

// The server answers within a few milliseconds; one that does not is not waited for, and
// the ticks go on as if it had no input for us.
constexpr auto kLongestWait = 100ms;
// The first reading of the server's clock is waited for longer: the game's first press is
// dated by it, and a display on another machine takes a round trip of its link to answer.
constexpr auto kLongestFirstWait = 1000ms;

// Reads the server's clock once on a connection of our own, answered as soon as the answer
// arrives. On Qt's connection an answer is seen only when Qt's loop gets to it, and at
// start-up Qt's own round trips hold the loop: Qt 6.8 queries the input devices one by one
// as the first press comes, 300 ms a query over a link of 150 ms each way, so an answer
// asked for at start-up was seen 1.9 s on, a reading 0.8 s out, and a first press made a
// third of a second before a tick was dated after it. The question is a change to a property
// of Qt's connection's own window (`window`), so that it goes to the server Qt talks to and
// nowhere else: on another server there is no such window, and no answer.
void ReadClockOnOwnConnection(xcb_window_t window) {
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kLongestFirstWait;
    if (!xcb_connection_has_error(own)) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(own, window, XCB_CW_EVENT_MASK, &mask);
        const Timeline::time_point asked = TheTimeline().Clock().Now();
        xcb_change_property(own, XCB_PROP_MODE_APPEND, window, XCB_ATOM_STRING, XCB_ATOM_STRING, 8,
                            0, nullptr);
        xcb_flush(own);
        pollfd socket{xcb_get_file_descriptor(own), POLLIN, 0};
        bool over = false;
        while (!over) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(own)) {
                const std::uint8_t kind = event->response_type & 0x7f;
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (kind == XCB_PROPERTY_NOTIFY && notify->window == window) {
                    TheTimeline().Dating().ReadStampClock(StampDating::kNamedClock, notify->time,
                                                          asked, TheTimeline().Clock().Now());
                    over = true;
                } else if (kind == 0) {
                    over = true;  // an error: not a window of that server
                }
                free(event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (over || left <= 0ms || xcb_connection_has_error(own)) break;
            poll(&socket, 1, static_cast<int>(left.count()));
        }
    }
    xcb_disconnect(own);
}

// A property change on a window of our own is the way an X client asks the server the
// time: the server answers with a PropertyNotify stamped with it.
class ServerClock final : public HeldInput, public QAbstractNativeEventFilter {
  public:
    explicit ServerClock(xcb_connection_t* connection) : x_(connection) {
        constexpr std::string_view name = "_TEMPOLINO_TIME";
        const auto atom = xcb_intern_atom(x_, 0, name.size(), name.data());
        window_ = xcb_generate_id(x_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        xcb_create_window(x_, 0, window_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        if (auto* reply = xcb_intern_atom_reply(x_, atom, nullptr)) {
            atom_ = reply->atom;
            free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Sent by another client (XSendEvent), not by the server: a key or a button that no
        // player pressed, with whatever stamp that client chose, is not a move (xterm
        // refuses such input by default for the same reason). Input through XTEST, which
        // assistive tools make, comes from the server and counts.
        const bool sent = (event->response_type & 0x80) != 0;
        const std::uint8_t kind = event->response_type & 0x7f;
        if (sent && kind >= XCB_KEY_PRESS && kind <= XCB_MOTION_NOTIFY) return true;
        if (kind != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window != window_) return false;
        if (notify->atom != atom_) return true;  // the question asked on our own connection
        // Only the server's own answers tell its time, and only they are counted. Even a
        // slow answer, come after the wait for it ended, tells the server's clock to within
        // half its round trip (a display on another machine answers slowly every time).
        if (sent) return true;
        if (++answered_ == asked_) {
            TheTimeline().Dating().ReadStampClock(StampDating::kNamedClock, notify->time, askedAt_,
                                                  TheTimeline().Clock().Now());
        }
        return true;
    }

    // The filter takes itself off the application as it goes.
    ~ServerClock() override {
        if (!xcb_connection_has_error(x_)) {
            xcb_destroy_window(x_, window_);
            xcb_flush(x_);
        }
    }

    // Asks, and runs the toolkit's events until the answer has come through them.
    void TakeIn() override {
        if (atom_ == XCB_NONE || xcb_connection_has_error(x_)) return DoEvents();
        askedAt_ = TheTimeline().Clock().Now();
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        xcb_change_property(x_, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(x_);
        ++asked_;
        QTimer wake;  // the wait for events ends by the deadline, answer or not
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(kLongestWait);
        while (answered_ != asked_ && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The input before the answer has been read; the toolkit hands it on now.
        DoEvents();
    }

    void ReadOnOwnConnection() const {
        if (!xcb_connection_has_error(x_)) ReadClockOnOwnConnection(window_);
    }

  private:
    xcb_connection_t* x_;
    xcb_window_t window_ = 0;
    xcb_atom_t atom_ = XCB_NONE;
    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    Timeline::time_point askedAt_;  // when the last question went
};

}  // namespace

std::unique_ptr<HeldInput> MakeX11Input() {
    // Checked, not assumed: a program may have only a QCoreApplication.
    auto* app = dynamic_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    auto clock = std::make_unique<ServerClock>(x11->connection());
    clock->TakeIn();
    clock->ReadOnOwnConnection();  // the server's clock, before the first press
    return clock;
}

}  // namespace platform::qt
