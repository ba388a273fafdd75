// SPDX-License-Identifier: MIT
#include "platform/qt/wayland_input.h"

#if TEMPOLINO_WAYLAND_INPUT
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <string>

#include "platform/events.h"
#include "platform/qt/wayland_client.h"
#include "platform/timeline.h"

#include <time.h>

#if TEMPOLINO_WAYLAND_CLOCK
#include <cstring>

#include "presentation-time-client-protocol.h"
#endif
#endif

namespace platform::qt {

#if TEMPOLINO_WAYLAND_INPUT

namespace {

using namespace std::chrono_literals;

// The compositor answers within a few milliseconds; one that does not is not waited for,
// and the ticks go on as if it had no input for us.
constexpr auto kLongestWait = 100ms;

// A wl_display.sync on a queue of our own, so that waiting for its answer dispatches
// nothing of Qt's. The answer is read as Qt's own event thread reads: prepared, polled,
// read; libwayland has whichever thread reads last read for both, so every event the
// compositor sent before the answer is then in Qt's queue too.
//
// Before each tick the question goes first on a connection of the program's own to the same
// compositor, which only this thread reads: an answer on Qt's connection wakes Qt's two
// event threads and then the loop, which for a running clock under sway comes to 15 to 20
// wake-ups a second where a Qt window repainting a face each second has 9. The answer on
// our own connection tells as much: libwayland's server writes out to a compositor's
// clients in the order they connected, Qt's first, so once this answer is in, whatever the
// compositor sent Qt before it is in Qt's socket. Only where something waits there is the
// question asked on Qt's connection too, to have it read.
//
// Its input is stamped on the compositor's clock. Where the compositor names the monotonic
// clock as its presentation clock (wlroots and mutter do, and stamp their input on it),
// the program reads that clock itself, before the first press and at each take-in: even a
// press read after a stall is then dated by its stamp. Where it names none, the clocks it
// may stamp on are read instead, and used once a stamp agrees with one. Should the stamps
// say otherwise, the readings are not used (see StampDating).
class Compositor final : public HeldInput {
  public:
    explicit Compositor(wl_display* display) : qt_(display, false), own_(OwnConnectionTo(display)) {
#if TEMPOLINO_WAYLAND_CLOCK
        wl_registry* registry = wl_display_get_registry(qt_.wrapper);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        wl_display_roundtrip_queue(qt_.display, qt_.queue);                     // the globals
        if (presentation_) wl_display_roundtrip_queue(qt_.display, qt_.queue);  // its clock
        if (presentation_) wp_presentation_destroy(presentation_);
        wl_registry_destroy(registry);
        ReadClock();
#endif
    }

    void TakeIn() override {
        ReadClock();
        // Both questions within the one wait: a compositor that does not answer holds the
        // ticks back kLongestWait at most, whether one question is asked or two.
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        if (own_ && !Ask(*own_, deadline) && wl_display_get_error(own_->display) != 0) {
            own_.reset();  // gone: Qt's connection alone from now on
        }
        // Unanswered in time, the ticks go on, as they would on Qt's connection.
        if (!own_ || Waiting(qt_.display)) Ask(qt_, deadline);
        // Qt's event thread hands what it read to the loop, whose events then deliver the
        // input: a queued call, then the window-system events it made.
        DoEvents();
        DoEvents();
    }

  private:
    // A queue of ours on a connection, with the display's proxy that sends on it; the
    // connection itself too, where it is ours rather than Qt's.
    struct Queue {
        Queue(wl_display* on, bool ours)
            : display(on),
              queue(wl_display_create_queue(on)),
              wrapper(static_cast<wl_display*>(wl_proxy_create_wrapper(on))),
              ours(ours) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        }
        ~Queue() {
            wl_proxy_wrapper_destroy(wrapper);
            wl_event_queue_destroy(queue);
            if (ours) wl_display_disconnect(display);
        }
        Queue(const Queue&) = delete;
        Queue& operator=(const Queue&) = delete;

        wl_display* display;
        wl_event_queue* queue;
        wl_display* wrapper;
        bool ours;
    };

    // A connection of our own, to the compositor Qt's connection is to; none where that is
    // not certain (Qt was handed a socket rather than its name).
    static std::unique_ptr<Queue> OwnConnectionTo(wl_display* qt) {
        wl_display* own = wl_display_connect(nullptr);
        if (!own) return nullptr;
        const std::string name = PeerName(wl_display_get_fd(qt));
        if (name.empty() || PeerName(wl_display_get_fd(own)) != name) {
            wl_display_disconnect(own);
            return nullptr;
        }
        return std::make_unique<Queue>(own, true);
    }

    // The path of the socket a connection was made to; empty for an unnamed one.
    static std::string PeerName(int fd) {
        sockaddr_un address{};
        socklen_t length = sizeof address;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            length <= offsetof(sockaddr_un, sun_path) || address.sun_path[0] == '\0') {
            return {};
        }
        return std::string(address.sun_path,
                           strnlen(address.sun_path, length - offsetof(sockaddr_un, sun_path)));
    }

    // Whether anything waits unread in the connection's socket.
    static bool Waiting(wl_display* display) {
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        return poll(&fd, 1, 0) > 0;
    }

    // A round trip on `on`: whether its answer came by `deadline`.
    static bool Ask(const Queue& on, std::chrono::steady_clock::time_point deadline) {
        bool answered = false;
        wl_callback* callback = wl_display_sync(on.wrapper);
        wl_callback_add_listener(callback, &kListener, &answered);
        while (!answered) {
            if (wl_display_prepare_read_queue(on.display, on.queue) != 0) {
                wl_display_dispatch_queue_pending(on.display, on.queue);
                continue;
            }
            wl_display_flush(on.display);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{wl_display_get_fd(on.display), POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                wl_display_cancel_read(on.display);
                break;  // no answer in time: the ticks go on
            }
            if (wl_display_read_events(on.display) != 0) break;  // the connection is gone
            wl_display_dispatch_queue_pending(on.display, on.queue);
        }
        // Not answered yet: its answer, should it come, goes to a proxy that is no more.
        wl_callback_destroy(callback);
        return answered;
    }

    static void Done(void* answered, wl_callback*, std::uint32_t) {
        *static_cast<bool*>(answered) = true;
    }
    static constexpr wl_callback_listener kListener{&Done};

    void ReadClock() {
#if TEMPOLINO_WAYLAND_CLOCK
        if (monotonic_) return Read(CLOCK_MONOTONIC, StampDating::kNamedClock);
#endif
        // No clock named (KWin 5.27 names none): the clocks compositors stamp on are
        // offered as guesses, which the stamps confirm or refute.
        Read(CLOCK_MONOTONIC, StampDating::kMonotonicGuess);
        Read(CLOCK_REALTIME, StampDating::kWallGuess);
    }

    static void Read(clockid_t id, StampDating::StampClock which) {
        Timeline& timeline = TheTimeline();
        const auto asked = timeline.Clock().Now();
        timespec now{};
        clock_gettime(id, &now);
        const auto answered = timeline.Clock().Now();
        const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
        timeline.Dating().ReadStampClock(which, static_cast<std::uint32_t>(ms), asked, answered);
    }

#if TEMPOLINO_WAYLAND_CLOCK
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<Compositor*>(data);
        if (!self->presentation_ && std::strcmp(interface, wp_presentation_interface.name) == 0) {
            self->presentation_ = static_cast<wp_presentation*>(
                wl_registry_bind(registry, name, &wp_presentation_interface, 1));
            wp_presentation_add_listener(self->presentation_, &kPresentationListener, self);
        }
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemove};
    static void ClockId(void* data, wp_presentation*, std::uint32_t clock) {
        static_cast<Compositor*>(data)->monotonic_ = clock == CLOCK_MONOTONIC;
    }
    static constexpr wp_presentation_listener kPresentationListener{&ClockId};

    wp_presentation* presentation_ = nullptr;
    bool monotonic_ = false;  // the presentation clock, which the program can read
#endif

    Queue qt_;
    std::unique_ptr<Queue> own_;
};

}  // namespace

std::unique_ptr<HeldInput> MakeWaylandInput() {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                                 QByteArrayLiteral("wl_display")))
                           : nullptr;
    if (!display || !LoadWaylandClient()) return nullptr;
    return std::make_unique<Compositor>(display);
}

#else

std::unique_ptr<HeldInput> MakeWaylandInput() { return nullptr; }

#endif

}  // namespace platform::qt
