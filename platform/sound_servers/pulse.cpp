// SPDX-License-Identifier: MIT
// The click on PulseAudio (or PipeWire's stand-in for it), through libpulse.
//
// One stream is made when the output is, corked and empty. A click is written whole, with a
// little silence after it, and the stream uncorked; once it has played the stream is corked
// again. Corked, it costs neither side anything and lets the server suspend the sink, and
// uncorking it starts the click within the server's next render: no stream to create on the
// press, and nothing fed a few milliseconds at a time from this side.
#include <pulse/pulseaudio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/library.h"
#include "platform/sound_servers/output.h"

namespace platform::sound_servers {

namespace {

// The buffer the server keeps filled ahead of its render. A click written whole lies in it
// beyond this. The figure sets how far ahead the server renders: a sink that cannot rewind
// (a null sink, a network sink) starts a new sound only at its next render, up to about
// half this later, while a sound card's sink rewinds and starts it at once. 20 ms keeps
// the wait under 10 ms; the price is a sink, once running, that renders some 200 times a
// second (80 at 50 ms) until it suspends a few seconds after the click.
constexpr int kTargetLengthMs = 20;
// After the click: PipeWire's stand-in holds a stream's last partial cycle back until more
// comes, and a corked stream's remainder is never played.
constexpr int kSilenceAfterMs = 30;

// clang-format off
#define PULSE_FUNCTIONS(X)                                                                  \
    X(pa_threaded_mainloop_new)                                                             \
    X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_start) X(pa_threaded_mainloop_stop) \
    X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_unlock)                             \
    X(pa_threaded_mainloop_get_api) X(pa_context_new) X(pa_context_unref)                   \
    X(pa_context_connect) X(pa_context_disconnect) X(pa_context_set_state_callback)         \
    X(pa_context_get_state) X(pa_stream_new) X(pa_stream_unref)                             \
    X(pa_stream_connect_playback) X(pa_stream_disconnect) X(pa_stream_set_state_callback)   \
    X(pa_stream_get_state) X(pa_stream_write) X(pa_stream_cork) X(pa_stream_flush)          \
    X(pa_operation_unref)
// clang-format on

TEMPOLINO_LIBRARY_API(PULSE_FUNCTIONS)

// libpulse, opened the first time a PulseAudio server is to be tried; null without it.
const Api* LoadApi() { return LoadOnce<Api>("libpulse.so.0", &BindAll); }

bool IsSocket(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class PulseOutput final : public Output {
  public:
    explicit PulseOutput(const Api& api) : pa_(api) {}

    ~PulseOutput() override {
        if (!loop_) return;
        pa_.pa_threaded_mainloop_lock(loop_);
        if (stream_) pa_.pa_stream_disconnect(stream_);
        if (context_) pa_.pa_context_disconnect(context_);
        pa_.pa_threaded_mainloop_unlock(loop_);
        pa_.pa_threaded_mainloop_stop(loop_);
        if (stream_) pa_.pa_stream_unref(stream_);
        if (context_) pa_.pa_context_unref(context_);
        pa_.pa_threaded_mainloop_free(loop_);
    }

    bool Open(const KeepWaiting& keepWaiting) {
        loop_ = pa_.pa_threaded_mainloop_new();
        if (!loop_) return false;
        context_ = pa_.pa_context_new(pa_.pa_threaded_mainloop_get_api(loop_), "Tempolino");
        if (!context_) return false;
        pa_.pa_context_set_state_callback(context_, &PulseOutput::ContextChanged, this);
        // Never start a server of our own: where none runs, the next way is tried.
        if (pa_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_.pa_threaded_mainloop_start(loop_) < 0) {
            return false;
        }
        if (!WaitFor(contextReady_, keepWaiting)) return false;

        pa_.pa_threaded_mainloop_lock(loop_);
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kRate), 1};
        stream_ = pa_.pa_stream_new(context_, "Click", &spec, nullptr);
        bool connected = false;
        if (stream_) {
            pa_.pa_stream_set_state_callback(stream_, &PulseOutput::StreamChanged, this);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<std::uint32_t>(-1);
            attr.tlength = static_cast<std::uint32_t>(kRate / 1000 * kTargetLengthMs * 2);
            attr.prebuf = static_cast<std::uint32_t>(-1);
            attr.minreq = static_cast<std::uint32_t>(-1);
            attr.fragsize = static_cast<std::uint32_t>(-1);
            // The sink: the server's default, or PULSE_SINK's, which libpulse reads itself.
            connected = pa_.pa_stream_connect_playback(
                            stream_, nullptr, &attr,
                            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED |
                                                           PA_STREAM_ADJUST_LATENCY),
                            nullptr, nullptr) == 0;
        }
        pa_.pa_threaded_mainloop_unlock(loop_);
        return connected && WaitFor(streamReady_, keepWaiting);
    }

    bool Play(const Clip& clip) override {
        if (!Alive()) return false;
        static const std::vector<std::int16_t> silence(kRate / 1000 * kSilenceAfterMs);
        pa_.pa_threaded_mainloop_lock(loop_);
        // What still sounds goes first; the writes then start at the server's read position.
        Done(pa_.pa_stream_flush(stream_, nullptr, nullptr));
        const bool written =
            pa_.pa_stream_write(stream_, clip.samples.data(), clip.samples.size() * 2, nullptr, 0,
                                PA_SEEK_RELATIVE) == 0 &&
            pa_.pa_stream_write(stream_, silence.data(), silence.size() * 2, nullptr, 0,
                                PA_SEEK_RELATIVE) == 0;
        if (written) Done(pa_.pa_stream_cork(stream_, 0, nullptr, nullptr));
        pa_.pa_threaded_mainloop_unlock(loop_);
        return written;
    }

    void Rest() override {
        if (!Alive()) return;
        pa_.pa_threaded_mainloop_lock(loop_);
        Done(pa_.pa_stream_cork(stream_, 1, nullptr, nullptr));
        pa_.pa_threaded_mainloop_unlock(loop_);
    }

    bool Alive() const override { return !lost_ && streamReady_; }

    const char* Name() const override { return "pulseaudio"; }

  private:
    // Waits until `ready` or the connection is lost, as long as the player lets it.
    bool WaitFor(const std::atomic<bool>& ready, const KeepWaiting& keepWaiting) {
        while (!ready && !lost_) {
            if (!keepWaiting()) return false;
        }
        return ready && !lost_;
    }

    void Done(pa_operation* operation) {
        if (operation) pa_.pa_operation_unref(operation);
    }

    // On the loop's thread: a connection that fails or ends is told here, at once.
    static void ContextChanged(pa_context* context, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        const pa_context_state_t state = out->pa_.pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) out->contextReady_ = true;
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) out->lost_ = true;
    }

    static void StreamChanged(pa_stream* stream, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        const pa_stream_state_t state = out->pa_.pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) out->streamReady_ = true;
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) out->lost_ = true;
    }

    const Api& pa_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> contextReady_{false};
    std::atomic<bool> streamReady_{false};
    std::atomic<bool> lost_{false};
};

}  // namespace

bool PulseAudioSocketThere() {
    // Servers named by the user: a local socket is tried where it is there, any other kind
    // (over the network, say) always.
    if (const char* servers = std::getenv("PULSE_SERVER"); servers && *servers) {
        std::istringstream list(servers);
        for (std::string server; list >> server;) {
            if (server.front() == '{') server.erase(0, server.find('}') + 1);  // {machine-id}
            if (server.rfind("unix:", 0) == 0) server.erase(0, 5);
            if (server.empty() || server.front() != '/' || IsSocket(server)) return true;
        }
        return false;
    }
    if (const char* dir = std::getenv("PULSE_RUNTIME_PATH"); dir && *dir) {
        if (IsSocket(std::string(dir) + "/native")) return true;
    }
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        if (IsSocket(std::string(dir) + "/pulse/native")) return true;
    }
    return IsSocket("/run/pulse/native");  // a system-wide server
}

std::unique_ptr<Output> OpenPulseAudio(const KeepWaiting& keepWaiting) {
    if (!PulseAudioSocketThere()) return nullptr;
    const Api* api = LoadApi();
    if (!api) return nullptr;
    auto out = std::make_unique<PulseOutput>(*api);
    if (!out->Open(keepWaiting)) return nullptr;
    return out;
}

}  // namespace platform::sound_servers
