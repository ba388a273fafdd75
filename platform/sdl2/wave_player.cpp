// SPDX-License-Identifier: MIT
#include "platform/sdl2/wave_player.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform {

using sdl2::PlayerCounters;

namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// The device buffer, 4 ms at 8 kHz. A device opens paused, and its thread may write one
// buffer of silence before the click is queued and it is unpaused: with 128 samples that
// made 1 or 2 clicks in 50 start 16 ms late (19 ms from the press, measured). A small buffer
// also keeps the cut-off of a click that is still sounding short.
constexpr Uint16 kDeviceSamples = 32;
// How long the device stays open after SDL has taken the last of the sound: long enough
// for its last buffer to play out, no longer. An open stream has silence written ahead on
// the server, and a new click would wait behind it (22 ms at the median, measured); a
// fresh stream starts it in 3 ms. So no stream stays open while no click sounds.
constexpr auto kLinger = 40ms;
constexpr auto kPoll = 20ms;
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
            ++counters_.handed;
            if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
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
            if (device_ == 0) {
                wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            } else {
                wake_.wait_for(lock, kPoll, [this] { return stopping_ || pending_.has_value(); });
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
                lock.unlock();
                Tend();
                lock.lock();
            }
            counters_.deviceOpen = device_ != 0;
        }
        lock.unlock();
        StartOver();
        SDL_TLSCleanup();  // SDL did not start this thread, so it will not clean up after it
        lock.lock();
        finished_ = true;
        idle_.notify_all();
    }

    // Runs on the worker only, as do all SDL audio calls below.
    bool Start(const Clip& clip) {
        if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) StartOver();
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
        if (!audioUp_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            audioUp_ = true;
        }
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, &obtained, 0);
        if (device_ == 0) return false;
        deviceSpec_ = spec;
        return true;
    }

    // Closes the device once its sound has run out and lingered, or once it was lost.
    void Tend() {
        if (device_ == 0) return;
        if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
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
    PlayerCounters counters_;
    std::thread worker_;

    // Worker-only state.
    bool audioUp_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec deviceSpec_{};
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
