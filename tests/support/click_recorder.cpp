// SPDX-License-Identifier: MIT
// Hears the test sink's monitor and prints, for every sound that sets in, when its first
// loud sample left the server, on CLOCK_MONOTONIC: "onset <nanoseconds>". It must not
// change the server's timing for the program under test, so it asks for no latency:
//  - PipeWire: a passive capture stream on the sink (it neither wakes nor holds the graph;
//    it runs only while something else does), each buffer dated by the graph cycle that
//    produced it (the driver's clock in spa_io_position): a sample leaves one cycle after
//    the cycle that mixed it began.
//  - PulseAudio: a record stream on the monitor that lets the sink suspend and asks it for
//    no short latency (a large fragment), each chunk dated by its arrival: the null sink
//    hands its monitor what it mixed as it mixes it, so that is when it left the server.
//    With --prompt, for tests that count clicks as they come, fragments of 10 ms instead.
// A sound sets in by the rule of onset_rule.h. "ready" is printed once it hears the sink.
// Usage: click_recorder pipewire|pulseaudio [SINK] [--prompt]   (ends on SIGINT or SIGTERM)
#include <pipewire/pipewire.h>
#include <pulse/pulseaudio.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "support/onset_rule.h"

namespace {

using testing_audio::kQuiet;

constexpr int kRate = 48000;

std::atomic<bool> stop{false};

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void Say(const char* what, std::int64_t ns = -1) {
    if (ns < 0) {
        std::printf("%s\n", what);
    } else {
        std::printf("%s %lld\n", what, static_cast<long long>(ns));
    }
    std::fflush(stdout);
}

// The onset rule over a stream of samples, each with the time it left the server.
class Onsets {
  public:
    // Samples that left the server together, at `ns`.
    void Feed(const std::int16_t* samples, std::size_t n, std::int64_t ns) {
        for (std::size_t i = 0; i < n; ++i) {
            if (rule_.Feed(samples[i])) Say("onset", ns);
        }
    }
    // A gap in the samples (the sink suspended) is quiet.
    void Gap() { rule_.Gap(); }
    // A sound that set in unheard, at `ns`.
    void Began(std::int64_t ns) {
        rule_.SetIn();
        Say("onset", ns);
    }

  private:
    testing_audio::OnsetRule rule_{kRate};
};

Onsets onsets;
bool prompt = false;  // --prompt

// PipeWire: a passive capture of the sink.
struct PipeWire {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_io_position* position = nullptr;
    std::uint64_t lastCycleEnd = 0;
};

void OnStateChanged(void*, pw_stream_state, pw_stream_state state, const char*) {
    static bool said = false;
    if (!said && (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)) {
        said = true;
        Say("ready");
    }
    if (state == PW_STREAM_STATE_ERROR) stop = true;
}

void OnIoChanged(void* data, std::uint32_t id, void* area, std::uint32_t) {
    if (id == SPA_IO_Position)
        static_cast<PipeWire*>(data)->position = static_cast<spa_io_position*>(area);
}

void OnProcess(void* data) {
    auto* pw = static_cast<PipeWire*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(pw->stream);
    if (!b) return;
    const spa_data& d = b->buffer->datas[0];
    if (d.data && pw->position) {
        const auto* samples =
            static_cast<const std::int16_t*>(SPA_PTROFF(d.data, d.chunk->offset, void));
        const std::size_t n = d.chunk->size / sizeof(std::int16_t);
        const spa_io_clock& clock = pw->position->clock;
        const std::int64_t cycleNs = static_cast<std::int64_t>(clock.duration) * 1000000000 / kRate;
        const auto start = static_cast<std::uint64_t>(clock.nsec);
        if (pw->lastCycleEnd && start > pw->lastCycleEnd + 1000000) onsets.Gap();
        pw->lastCycleEnd = start + static_cast<std::uint64_t>(cycleNs);
        onsets.Feed(samples, n, static_cast<std::int64_t>(clock.nsec) + cycleNs);
    }
    pw_stream_queue_buffer(pw->stream, b);
}

int RunPipeWire(const char* sink) {
    pw_init(nullptr, nullptr);
    PipeWire pw;
    pw.loop = pw_main_loop_new(nullptr);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
        "Production", PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT, sink,
        PW_KEY_NODE_PASSIVE, "true", PW_KEY_NODE_NAME, "click_recorder", nullptr);
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &OnStateChanged;
    events.io_changed = &OnIoChanged;
    events.process = &OnProcess;
    pw.stream =
        pw_stream_new_simple(pw_main_loop_get_loop(pw.loop), "click_recorder", props, &events, &pw);
    std::uint8_t buffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16;
    info.rate = kRate;
    info.channels = 1;
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    pw_stream_connect(
        pw.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                     PW_STREAM_FLAG_RT_PROCESS),
        params, 1);
    pw_loop* loop = pw_main_loop_get_loop(pw.loop);
    while (!stop) pw_loop_iterate(loop, 100);
    pw_stream_destroy(pw.stream);
    pw_main_loop_destroy(pw.loop);
    return 0;
}

// PulseAudio: a monitor record stream.
struct Pulse {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::string source;
    std::int64_t lastNs = 0;
};

void OnRead(pa_stream* s, std::size_t, void* data) {
    auto* p = static_cast<Pulse*>(data);
    const void* bytes = nullptr;
    std::size_t length = 0;
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &bytes, &length) == 0 && length) {
        const std::int64_t now = MonotonicNs();
        const std::size_t n = length / sizeof(std::int16_t);
        const auto* samples = static_cast<const std::int16_t*>(bytes);
        // A gap since the last render: the sink was suspended. Its monitor wakes a render
        // late, so a sound that comes already sounding began with the render before this.
        if (p->lastNs && now - p->lastNs > 200000000) {
            onsets.Gap();
            if (samples && n && std::abs(static_cast<int>(samples[0])) >= kQuiet) {
                onsets.Began(now - static_cast<std::int64_t>(n) * 1000000000 / kRate);
            }
        }
        p->lastNs = now;
        if (samples) onsets.Feed(samples, n, now);
        pa_stream_drop(s);
    }
}

void OnStream(pa_stream* s, void*) {
    if (pa_stream_get_state(s) == PA_STREAM_READY) Say("ready");
    if (pa_stream_get_state(s) == PA_STREAM_FAILED) stop = true;
}

void OnContext(pa_context* c, void* data) {
    auto* p = static_cast<Pulse*>(data);
    if (pa_context_get_state(c) == PA_CONTEXT_FAILED) stop = true;
    if (pa_context_get_state(c) != PA_CONTEXT_READY) return;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    p->stream = pa_stream_new(c, "click_recorder", &spec, nullptr);
    pa_stream_set_read_callback(p->stream, &OnRead, p);
    pa_stream_set_state_callback(p->stream, &OnStream, p);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Half a second asks the sink for no short latency; 10 ms hands each click over at once.
    attr.fragsize = prompt ? kRate * 2 / 100 : kRate * 2 / 2;
    pa_stream_connect_record(p->stream, p->source.c_str(), &attr,
                             static_cast<pa_stream_flags_t>(PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND));
}

int RunPulse(const char* sink) {
    Pulse p;
    p.source = std::string(sink) + ".monitor";
    p.loop = pa_mainloop_new();
    p.context = pa_context_new(pa_mainloop_get_api(p.loop), "click_recorder");
    pa_context_set_state_callback(p.context, &OnContext, &p);
    pa_context_connect(p.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    while (!stop) pa_mainloop_iterate(p.loop, 1, nullptr);
    if (p.stream) {
        pa_stream_disconnect(p.stream);
        pa_stream_unref(p.stream);
    }
    pa_context_disconnect(p.context);
    pa_context_unref(p.context);
    pa_mainloop_free(p.loop);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: click_recorder pipewire|pulseaudio [SINK] [--prompt]\n");
        return 2;
    }
    const char* sink = "tempolino_test";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--prompt") == 0) {
            prompt = true;
        } else {
            sink = argv[i];
        }
    }
    struct sigaction action{};
    action.sa_handler = [](int) { stop = true; };
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return std::strcmp(argv[1], "pipewire") == 0 ? RunPipeWire(sink) : RunPulse(sink);
}
