// SPDX-License-Identifier: MIT
// The click on PipeWire, through its own client library.
//
// One stream is made when the output is, linked to the sink but inactive: the graph does not
// run it, so neither this program nor the server wakes for it, and the sink may suspend. A
// click activates it; the graph's real-time thread then writes the click, cycle by cycle,
// from memory that is already there, and once the click and a little silence are out the
// stream is made inactive again through the loop's own thread (never from the real-time
// one). A new stream would take the session manager 15 to 22 ms to link; this one is linked.
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/library.h"
#include "platform/sound_servers/output.h"

namespace platform::sound_servers {

namespace {

// The graph's cycle while the click plays, in samples at kRate: 1.3 ms. It is what a click
// waits behind once the graph runs, and it holds only while a click sounds (measured on a
// null sink, at 64 samples a click set in 6 ms after the press at the median, at 128 8 ms).
constexpr const char* kLatency = "64/48000";
// How long the stream stays active, playing silence, after a click has ended. Activating it
// again costs the next click a few milliseconds, and now and then some 15 to 35 (the graph's
// first cycle comes late): a press that follows within this finds the stream running.
// Meanwhile the graph runs at the click's cycle; after it, nothing runs.
constexpr std::size_t kLingerSamples = kRate;

// clang-format off
#define PIPEWIRE_FUNCTIONS(X)                                                                 \
    X(pw_init)                                                                                \
    X(pw_log_set_level) X(pw_thread_loop_new) X(pw_thread_loop_destroy) X(pw_thread_loop_start) \
    X(pw_thread_loop_stop) X(pw_thread_loop_lock) X(pw_thread_loop_unlock)                    \
    X(pw_thread_loop_get_loop) X(pw_context_new) X(pw_context_destroy) X(pw_context_connect)  \
    X(pw_context_load_module) X(pw_context_get_data_loop) X(pw_data_loop_get_thread)         \
    X(pw_context_get_object)                                                                  \
    X(pw_core_disconnect) X(pw_proxy_destroy) X(pw_properties_new) X(pw_stream_new)          \
    X(pw_stream_destroy) X(pw_stream_add_listener) X(pw_stream_connect)                      \
    X(pw_stream_set_active) X(pw_stream_dequeue_buffer) X(pw_stream_queue_buffer)
// clang-format on

TEMPOLINO_LIBRARY_API(PIPEWIRE_FUNCTIONS)

void SetUp(const Api& pw) {
    pw.pw_init(nullptr, nullptr);
    // The library's warnings (no real-time scheduling to be had, say) mean nothing to a
    // player of the clock. PIPEWIRE_DEBUG still asks for them.
    if (!std::getenv("PIPEWIRE_DEBUG")) pw.pw_log_set_level(SPA_LOG_LEVEL_NONE);
}

// libpipewire, opened and set up the first time a PipeWire server is to be tried; null
// without it.
const Api* LoadApi() { return LoadOnce<Api>("libpipewire-0.3.so.0", &BindAll, &SetUp); }

// Where libpipewire looks for its server: PIPEWIRE_REMOTE names the socket, an absolute
// path or a name in PipeWire's runtime directory.
std::string SocketPath() {
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    std::string name = remote && *remote ? remote : "pipewire-0";
    if (name.front() == '/') return name;
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
        const char* dir = std::getenv(variable);
        if (dir && *dir) return std::string(dir) + "/" + name;
    }
    return {};
}

class PipeWireOutput final : public Output {
  public:
    explicit PipeWireOutput(const Api& api) : pw_(api) {}

    ~PipeWireOutput() override {
        if (!loop_) return;
        pw_.pw_thread_loop_stop(loop_);
        if (stream_) pw_.pw_stream_destroy(stream_);
        if (registry_) pw_.pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        if (core_) pw_.pw_core_disconnect(core_);
        if (context_) pw_.pw_context_destroy(context_);
        pw_.pw_thread_loop_destroy(loop_);
    }

    bool Open(const KeepWaiting& keepWaiting) {
        loop_ = pw_.pw_thread_loop_new("tempolino-sound", nullptr);
        if (!loop_) return false;
        // The library's own configuration would load modules a stream does not use (the
        // session manager's, metadata, client devices), each a shared library mapped into
        // the program: only those a playback stream needs are loaded here.
        context_ =
            pw_.pw_context_new(pw_.pw_thread_loop_get_loop(loop_),
                               pw_.pw_properties_new(PW_KEY_CONFIG_NAME, "null", nullptr), 0);
        if (!context_) return false;
        for (const char* module :
             {"libpipewire-module-rt", "libpipewire-module-protocol-native",
              "libpipewire-module-client-node", "libpipewire-module-adapter"}) {
            // Real-time scheduling for the graph's thread is welcome, not required.
            if (!pw_.pw_context_load_module(context_, module, nullptr, nullptr) &&
                std::strcmp(module, "libpipewire-module-rt") != 0) {
                return false;
            }
        }
        // The stream's cycles run on the context's data thread, which the context started
        // before the module above could give it real-time scheduling: ask for it now. Without
        // it, a machine whose cores are busy makes the thread late, and the graph plays the
        // click with holes in it. Where none is to be had (no rtkit, no privilege), the
        // request fails and the thread runs as before.
        auto* utils = static_cast<spa_thread_utils*>(
            pw_.pw_context_get_object(context_, SPA_TYPE_INTERFACE_ThreadUtils));
        spa_thread* data = pw_.pw_data_loop_get_thread(pw_.pw_context_get_data_loop(context_));
        if (utils && data) spa_thread_utils_acquire_rt(utils, data, -1);
        if (pw_.pw_thread_loop_start(loop_) < 0) return false;

        // Whether the server plays sound at all: a PipeWire may run for video alone, beside
        // another sound server.
        pw_.pw_thread_loop_lock(loop_);
        core_ = pw_.pw_context_connect(context_, nullptr, 0);
        if (core_) {
            pw_core_add_listener(core_, &coreListener_, &kCoreEvents, this);
            registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
            if (registry_)
                pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
            syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
        }
        pw_.pw_thread_loop_unlock(loop_);
        if (!core_ || !registry_ || !WaitFor(synced_, keepWaiting)) return false;
        // The registry would go on telling of every node that comes and goes.
        pw_.pw_thread_loop_lock(loop_);
        pw_.pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        registry_ = nullptr;
        pw_.pw_thread_loop_unlock(loop_);
        if (!hasSink_) return false;

        pw_.pw_thread_loop_lock(loop_);
        const bool connected = Connect();
        pw_.pw_thread_loop_unlock(loop_);
        return connected && WaitFor(linked_, keepWaiting);
    }

    bool Play(const Clip& clip) override {
        if (!Alive()) return false;
        pw_.pw_thread_loop_lock(loop_);
        requested_.fetch_add(1, std::memory_order_relaxed);
        next_.store(&clip, std::memory_order_release);
        const bool active = pw_.pw_stream_set_active(stream_, true) >= 0;
        pw_.pw_thread_loop_unlock(loop_);
        return active;
    }

    bool Alive() const override { return !lost_ && linked_; }

    const char* Name() const override { return "pipewire"; }

  private:
    bool Connect() {
        pw_properties* properties = pw_.pw_properties_new(
            PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_APP_NAME,
            "Tempolino", PW_KEY_NODE_NAME, "tempolino", PW_KEY_MEDIA_NAME, "Click",
            PW_KEY_NODE_LATENCY, kLatency, nullptr);
        stream_ = pw_.pw_stream_new(core_, "Click", properties);
        if (!stream_) return false;
        pw_.pw_stream_add_listener(stream_, &streamListener_, &kStreamEvents, this);

        std::uint8_t buffer[1024];
        spa_pod_builder builder{};
        spa_pod_builder_init(&builder, buffer, sizeof buffer);
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_S16;
        info.rate = kRate;
        info.channels = 1;
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
        const spa_pod* params[] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags =
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                         PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_INACTIVE);
        return pw_.pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) ==
               0;
    }

    bool WaitFor(const std::atomic<bool>& ready, const KeepWaiting& keepWaiting) {
        while (!ready && !lost_) {
            if (!keepWaiting()) return false;
        }
        return ready && !lost_;
    }

    // The graph's real-time thread, every cycle while the stream is active.
    void Process() {
        if (const Clip* next = next_.exchange(nullptr, std::memory_order_acquire)) {
            clip_ = next;
            at_ = 0;
            playing_ = requested_.load(std::memory_order_relaxed);
        }
        pw_buffer* buffer = pw_.pw_stream_dequeue_buffer(stream_);
        if (!buffer) return;
        spa_data& data = buffer->buffer->datas[0];
        std::size_t frames = 0;
        if (auto* out = static_cast<std::int16_t*>(data.data)) {
            frames = data.maxsize / sizeof(std::int16_t);
            if (buffer->requested > 0 && buffer->requested < frames) frames = buffer->requested;
            std::size_t sounding = 0;
            if (clip_) {
                sounding = std::min(frames, clip_->samples.size() - at_);
                std::memcpy(out, clip_->samples.data() + at_, sounding * sizeof(std::int16_t));
                at_ += sounding;
            }
            std::memset(out + sounding, 0, (frames - sounding) * sizeof(std::int16_t));
            data.chunk->offset = 0;
            data.chunk->stride = sizeof(std::int16_t);
            data.chunk->size = static_cast<std::uint32_t>(frames * sizeof(std::int16_t));
        }
        pw_.pw_stream_queue_buffer(stream_, buffer);

        if (clip_ && at_ >= clip_->samples.size()) {
            clip_ = nullptr;
            lingering_ = kLingerSamples;
        } else if (!clip_ && lingering_ > 0) {
            lingering_ -= std::min(lingering_, std::max<std::size_t>(frames, 1));
            if (lingering_ == 0) {
                pw_loop_invoke(pw_.pw_thread_loop_get_loop(loop_), &PipeWireOutput::Deactivate, 0,
                               &playing_, sizeof playing_, false, this);
            }
        }
    }

    // On the loop's thread, which holds its lock meanwhile. A click asked for since the one
    // that ended keeps the stream active.
    static int Deactivate(spa_loop*, bool, std::uint32_t, const void* data, std::size_t,
                          void* self) {
        auto* out = static_cast<PipeWireOutput*>(self);
        std::uint64_t ended = 0;
        std::memcpy(&ended, data, sizeof ended);
        if (ended == out->requested_.load(std::memory_order_relaxed)) {
            out->pw_.pw_stream_set_active(out->stream_, false);
        }
        return 0;
    }

    static void OnProcess(void* self) { static_cast<PipeWireOutput*>(self)->Process(); }

    static void OnStreamState(void* self, pw_stream_state, pw_stream_state state, const char*) {
        auto* out = static_cast<PipeWireOutput*>(self);
        if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
            out->linked_ = true;
        }
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
            out->lost_ = true;
        }
    }

    // The server's answers on the core: the round trip's end, and its loss (the server gone).
    static void OnCoreDone(void* self, std::uint32_t id, int seq) {
        auto* out = static_cast<PipeWireOutput*>(self);
        if (id == PW_ID_CORE && seq == out->syncSeq_) out->synced_ = true;
    }
    static void OnCoreError(void* self, std::uint32_t id, int, int, const char*) {
        if (id == PW_ID_CORE) static_cast<PipeWireOutput*>(self)->lost_ = true;
    }

    static void OnGlobal(void* self, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                         const spa_dict* props) {
        if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props) return;
        const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
        if (mediaClass && std::strcmp(mediaClass, "Audio/Sink") == 0) {
            static_cast<PipeWireOutput*>(self)->hasSink_ = true;
        }
    }

    static constexpr pw_stream_events kStreamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &PipeWireOutput::OnStreamState;
        events.process = &PipeWireOutput::OnProcess;
        return events;
    }();
    static constexpr pw_core_events kCoreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = &PipeWireOutput::OnCoreDone;
        events.error = &PipeWireOutput::OnCoreError;
        return events;
    }();
    static constexpr pw_registry_events kRegistryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = &PipeWireOutput::OnGlobal;
        return events;
    }();

    const Api& pw_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook coreListener_{};
    spa_hook registryListener_{};
    spa_hook streamListener_{};
    int syncSeq_ = 0;
    std::atomic<bool> synced_{false};
    std::atomic<bool> hasSink_{false};
    std::atomic<bool> linked_{false};
    std::atomic<bool> lost_{false};

    // Handed from Play to the real-time thread: the clip to start, and how many were asked for.
    std::atomic<const Clip*> next_{nullptr};
    std::atomic<std::uint64_t> requested_{0};
    // The real-time thread's own.
    const Clip* clip_ = nullptr;
    std::size_t at_ = 0;
    std::uint64_t playing_ = 0;
    std::size_t lingering_ = 0;  // samples of silence still to play before going inactive
};

}  // namespace

bool PipeWireSocketThere() {
    const std::string path = SocketPath();
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::unique_ptr<Output> OpenPipeWire(const KeepWaiting& keepWaiting) {
    if (!PipeWireSocketThere()) return nullptr;
    const Api* api = LoadApi();
    if (!api) return nullptr;
    auto out = std::make_unique<PipeWireOutput>(*api);
    if (!out->Open(keepWaiting)) return nullptr;
    return out;
}

}  // namespace platform::sound_servers
