// SPDX-License-Identifier: MIT
#include "platform/sdl2/wave_player.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <sys/stat.h>
#endif

namespace platform {

using sdl2::PlayerCounters;

namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// Clicks are converted once, as they are handed over, to the rate sound servers mix at:
// resampled by the server instead, an 8 kHz click started some 4 ms later on PipeWire.
constexpr int kRate = 48000;
// The device buffer, 2.7 ms. A device held open runs all the time, and this is what a
// click waits behind; on PipeWire the whole graph runs at this cycle while it is open (32,
// 64, 128 and 256 samples put a click out in 1.7, 3.4, 6.6 and 12.3 ms at the median, at a
// cost of some 375 wake-ups a second of the server at 128). A device opened for one click
// opens paused, and its thread may write one buffer of silence before the click is queued
// and it is unpaused: with 16 ms buffers that made 1 or 2 clicks in 50 start 16 ms late.
constexpr Uint16 kDeviceSamples = 128;
// While clicks are expected (a clock runs), the device is held open: on PipeWire a fresh
// stream waits 15 to 22 ms for the graph to take it in, and on either server opening and
// closing a stream per click costs SDL 2.26's PulseAudio driver some 350 to 700 bytes that
// are never freed. Otherwise the device stays open after SDL has taken the last of the
// sound only long enough for its last buffer to play out, so that nothing keeps waking up.
constexpr auto kLinger = 40ms;
constexpr auto kPoll = 20ms;
// While a device is held open its loss is noticed this often.
constexpr auto kHeldPoll = 250ms;
// How long the end of the program waits for the worker to let go of the audio output.
constexpr auto kPatienceAtExit = 250ms;

struct Clip {
    SDL_AudioSpec spec{};
    std::vector<Uint8> pcm;
};

std::optional<Clip> Decode(std::span<const std::byte> image) {
    SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
    if (!rw) return std::nullopt;
    Clip clip;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &clip.spec, &buffer, &length)) return std::nullopt;
    clip.pcm.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    if (clip.pcm.empty()) return std::nullopt;
    if (clip.spec.freq != kRate) {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, clip.spec.format, clip.spec.channels, clip.spec.freq,
                              clip.spec.format, clip.spec.channels, kRate) < 0) {
            return std::nullopt;
        }
        cvt.len = static_cast<int>(clip.pcm.size());
        clip.pcm.resize(clip.pcm.size() * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = clip.pcm.data();
        if (SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
        clip.pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
        clip.spec.freq = kRate;
    }
    clip.spec.samples = kDeviceSamples;
    clip.spec.callback = nullptr;
    return clip;
}

#if defined(__linux__)
// With no sound server, SDL falls back to ALSA, whose library reports every failed
// device lookup on standard error. Those messages mean nothing to a player of the clock,
// so they are dropped: the program stays silent instead, as it does for any other audio
// failure. The library is opened by name at run time, so nothing extra is linked.
void NoAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&NoAlsaMessages);
    }
    // The handle stays open: the handler must outlive every use of the library.
}
#else
void QuietenAlsa() {}
#endif

// Which PipeWire server SDL's PipeWire driver reaches: its socket, by device and inode;
// nothing while there is none. SDL 2.26's driver does not notice its server going away: its
// device then goes on taking sound and plays nothing, for good. A socket that went, or was
// made anew, says so.
struct ServerSocket {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const ServerSocket&) const = default;
};

std::optional<ServerSocket> PipeWireSocket() {
#if defined(__linux__)
    // Where libpipewire looks: PIPEWIRE_REMOTE names the socket, an absolute path or a name
    // in PipeWire's runtime directory.
    const char* remote = SDL_getenv("PIPEWIRE_REMOTE");
    std::string name = remote && *remote ? remote : "pipewire-0";
    if (name.front() != '/') {
        const char* dir = nullptr;
        for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
            dir = SDL_getenv(variable);
            if (dir && *dir) break;
        }
        if (!dir || !*dir) return std::nullopt;
        name = std::string(dir) + "/" + name;
    }
    struct stat info{};
    if (stat(name.c_str(), &info) != 0) return std::nullopt;
    return ServerSocket{info.st_dev, info.st_ino};
#else
    return std::nullopt;
#endif
}

bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

class Player {
  public:
    Player() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tempolino");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Click");
        QuietenAlsa();
    }

    // Asks the worker to stop and waits for it, at most `patience`. False when it did not
    // stop in time: it is stuck inside the audio library, and must be left to it.
    bool Stop(std::chrono::milliseconds patience) {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        if (!worker_.joinable()) return true;
        if (!idle_.wait_for(lock, patience, [this] { return finished_; })) return false;
        lock.unlock();
        worker_.join();
        return true;
    }

    void Play(Clip clip) {
        {
            std::lock_guard lock(mutex_);
            // Only the newest image matters: an older one not yet started would be cut off
            // at once anyway.
            if (pending_) ++counters_.dropped;
            pending_ = std::move(clip);
            holdFailed_ = false;
            ++counters_.handed;
            if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_all();
    }

    // Whether clicks are expected soon. While they are, the worker keeps a device open.
    void KeepReady(bool ready) {
        {
            std::lock_guard lock(mutex_);
            if (ready_ == ready) return;
            ready_ = ready;
            if (!worker_.joinable()) {
                if (!ready) return;
                worker_ = std::thread([this] { Run(); });
            }
        }
        wake_.notify_all();
    }

    PlayerCounters Counters() {
        std::lock_guard lock(mutex_);
        return counters_;
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !busy_; });
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            const auto due = [this] {
                return stopping_ || pending_.has_value() || (Holding() && device_ == 0);
            };
            if (device_ == 0 && !Holding()) {
                wake_.wait(lock, due);
            } else if (!Holding()) {
                wake_.wait_for(lock, kPoll, due);
            } else {
                wake_.wait_for(lock, kHeldPoll, due);
            }
            if (stopping_) break;
            if (pending_) {
                Clip clip = std::move(*pending_);
                pending_.reset();
                busy_ = true;
                lock.unlock();
                const bool played = Start(clip);
                lock.lock();
                busy_ = false;
                ++(played ? counters_.played : counters_.dropped);
                idle_.notify_all();
            } else {
                const bool hold = Holding();
                lock.unlock();
                if (hold) {
                    Hold();
                } else {
                    Tend();
                }
                lock.lock();
            }
            counters_.deviceOpen = device_ != 0;
            counters_.driver = audioUp_ ? SDL_GetCurrentAudioDriver() : "";
        }
        lock.unlock();
        StartOver();
        SDL_TLSCleanup();  // SDL did not start this thread, so it will not clean up after it
        lock.lock();
        finished_ = true;
        idle_.notify_all();
    }

    // Whether the device is to stay open now. Called with the mutex held.
    bool Holding() const { return ready_ && !holdFailed_; }

    // Runs on the worker only, as do all SDL audio calls below.
    bool Start(const Clip& clip) {
        heldFormat_ = clip.spec;
        if (device_ != 0 && Lost()) StartOver();
        if (device_ != 0 && !SameFormat(deviceSpec_, clip.spec)) CloseDevice();
        if (device_ == 0 && !OpenDevice(clip.spec)) {
            StartOver();
            return false;
        }
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
        if (SDL_QueueAudio(device_, clip.pcm.data(), static_cast<Uint32>(clip.pcm.size())) != 0) {
            StartOver();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        drainedSince_.reset();
        return true;
    }

    bool OpenDevice(const SDL_AudioSpec& spec) {
        if (!audioUp_ && !StartAudio()) return false;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, &obtained, 0);
        if (device_ == 0) return false;
        deviceSpec_ = spec;
        return true;
    }

    // Whether the open device has lost its server.
    bool Lost() const {
        if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return true;
        return onPipeWire_ && PipeWireSocket() != pipeWireSocket_;
    }

    // Connects SDL to the audio output. On a PipeWire desktop SDL 2.26 would still choose
    // its PulseAudio driver, through PipeWire's stand-in for that server, which loses some
    // 700 bytes whenever a stream comes or goes and starts every new stream late: so
    // PipeWire's own driver is tried first. A driver named in SDL_AUDIODRIVER is used as it
    // is.
    bool StartAudio() {
        if (!SDL_getenv("SDL_AUDIODRIVER")) {
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire");
            const bool pipewire = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            // A PipeWire that serves no sound output (only video, say) is no audio output.
            if (pipewire && SDL_GetNumAudioDevices(0) > 0) {
                audioUp_ = true;
                onPipeWire_ = true;
                // Read after connecting: a server that came meanwhile is told by the next.
                pipeWireSocket_ = PipeWireSocket();
                return true;
            }
            if (pipewire) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audioUp_ = true;
        onPipeWire_ = std::strcmp(SDL_GetCurrentAudioDriver(), "pipewire") == 0;
        pipeWireSocket_ = PipeWireSocket();
        return true;
    }

    // Keeps a device open, playing silence, while clicks are expected.
    void Hold() {
        if (device_ != 0 && Lost()) StartOver();
        if (device_ != 0) return;
        // Before the first click there is no format to open for; after a failure, no output.
        // The next click tries afresh, and holds again if it can.
        if (heldFormat_.freq == 0 || !OpenDevice(heldFormat_)) {
            StartOver();
            std::lock_guard lock(mutex_);
            holdFailed_ = true;
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
        drainedSince_.reset();
    }

    // Closes the device once its sound has run out and lingered, or once it was lost.
    void Tend() {
        if (device_ == 0) return;
        if (Lost()) {
            StartOver();
            return;
        }
        if (SDL_GetQueuedAudioSize(device_) > 0) {
            drainedSince_.reset();
            return;
        }
        const auto now = steady_clock::now();
        if (!drainedSince_) drainedSince_ = now;
        if (now - *drainedSince_ >= kLinger) CloseDevice();
    }

    void CloseDevice() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        drainedSince_.reset();
    }

    // Drops the device and SDL's connection to the audio server. A device that failed or
    // was lost usually means the server went away; the next click connects afresh, which
    // finds the server again once it is back.
    void StartOver() {
        CloseDevice();
        if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp_ = false;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Clip> pending_;
    bool stopping_ = false;
    bool finished_ = false;  // the worker has let go of the audio output and ends
    bool busy_ = false;      // the worker is starting a clip
    bool ready_ = false;     // clicks are expected soon
    bool holdFailed_ = false;  // the device could not be held open; until the next click
    PlayerCounters counters_;
    std::thread worker_;

    // Worker-only state.
    bool audioUp_ = false;
    bool onPipeWire_ = false;  // the driver is SDL's PipeWire one...
    std::optional<ServerSocket> pipeWireSocket_;  // ...and this is its server's socket
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec deviceSpec_{};
    SDL_AudioSpec heldFormat_{};  // that of the last click, which a held device is opened for
    std::optional<steady_clock::time_point> drainedSince_;
};

Player* created = nullptr;

Player& ThePlayer() {
    if (!created) created = new Player;
    return *created;
}

// The end of the program does not wait on the audio server: the worker gets a moment to
// close its device, and one stuck inside SDL (a server that took the connection and never
// answers) is left behind with its player, which is never destroyed under it. The process
// ends anyway and takes the thread with it.
struct StopAtExit {
    ~StopAtExit() {
        if (created && created->Stop(kPatienceAtExit)) {
            delete created;
            created = nullptr;
        }
    }
} stopAtExit;

}  // namespace

void KeepSoundReady(bool ready) { ThePlayer().KeepReady(ready); }

bool sndPlaySound(std::span<const std::byte> image, std::uint32_t flags) {
    if (!(flags & SND_MEMORY) || !(flags & SND_ASYNC)) return false;
    std::optional<Clip> clip = Decode(image);
    if (!clip) return false;
    ThePlayer().Play(std::move(*clip));
    return true;
}

namespace sdl2 {

PlayerCounters PlayerStatus() { return ThePlayer().Counters(); }

void WaitForPlayerIdle() { ThePlayer().WaitIdle(); }

}  // namespace sdl2

}  // namespace platform
