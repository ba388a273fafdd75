// SPDX-License-Identifier: MIT
// The click where no sound server runs: ALSA's default device, opened for each click and
// closed once it has played, so that nothing holds the card between clicks.
#include <alsa/asoundlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/library.h"
#include "platform/sound_servers/output.h"

namespace platform::sound_servers {

namespace {

constexpr unsigned kLatencyUs = 20000;
// Written in pieces this long, so that a newer click cuts the one sounding short.
constexpr snd_pcm_uframes_t kPiece = kRate / 200;

// clang-format off
#define ALSA_FUNCTIONS(X)                                                             \
    X(snd_lib_error_set_handler)                                                      \
    X(snd_pcm_open) X(snd_pcm_close) X(snd_pcm_nonblock) X(snd_pcm_set_params)         \
    X(snd_pcm_writei) X(snd_pcm_recover) X(snd_pcm_drop) X(snd_pcm_prepare) X(snd_pcm_drain)
// clang-format on

TEMPOLINO_LIBRARY_API(ALSA_FUNCTIONS)

// ALSA reports every failed device lookup on standard error. Those messages mean nothing
// to a player of the clock: the program stays silent instead, as for any audio failure.
void NoMessages(const char*, int, const char*, int, const char*, ...) {}

void SetUp(const Api& alsa) { alsa.snd_lib_error_set_handler(&NoMessages); }

// libasound, opened the first time no sound server is to be had; null without it.
const Api* LoadApi() { return LoadOnce<Api>("libasound.so.2", &BindAll, &SetUp); }

class AlsaOutput final : public Output {
  public:
    explicit AlsaOutput(const Api& api) : alsa_(api), writer_([this] { Write(); }) {}

    ~AlsaOutput() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }

    // Opens the device here, so that a missing one is known at once; the writer plays on it
    // and closes it.
    bool Play(const Clip& clip) override {
        std::unique_lock lock(mutex_);
        if (!pcm_) {
            snd_pcm_t* pcm = nullptr;
            // Not blocking on a device another program holds.
            if (alsa_.snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) <
                0) {
                return false;
            }
            if (alsa_.snd_pcm_nonblock(pcm, 0) < 0 ||
                alsa_.snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                         1, kRate, 1, kLatencyUs) < 0) {
                alsa_.snd_pcm_close(pcm);
                return false;
            }
            pcm_ = pcm;
        }
        next_ = &clip;
        lock.unlock();
        wake_.notify_all();
        return true;
    }

    // A sound server that has come since is preferred to the bare device.
    bool Alive() const override { return !PipeWireSocketThere() && !PulseAudioSocketThere(); }

    const char* Name() const override { return "alsa"; }

  private:
    void Write() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || next_; });
            if (stopping_) break;
            snd_pcm_t* pcm = pcm_;
            const Clip* clip = next_;
            next_ = nullptr;
            std::size_t at = 0;
            bool failed = false;
            while (!failed) {
                if (next_) {  // cut off by a newer click
                    clip = next_;
                    next_ = nullptr;
                    at = 0;
                    alsa_.snd_pcm_drop(pcm);
                    alsa_.snd_pcm_prepare(pcm);
                }
                if (at >= clip->samples.size() || stopping_) break;
                const auto frames = std::min<std::size_t>(kPiece, clip->samples.size() - at);
                lock.unlock();
                snd_pcm_sframes_t written =
                    alsa_.snd_pcm_writei(pcm, clip->samples.data() + at, frames);
                if (written < 0) written = alsa_.snd_pcm_recover(pcm, static_cast<int>(written), 1);
                lock.lock();
                if (written < 0)
                    failed = true;
                else
                    at += static_cast<std::size_t>(written);
            }
            lock.unlock();
            if (!failed) alsa_.snd_pcm_drain(pcm);
            lock.lock();
            if (next_) continue;  // came while the last piece drained: same device
            alsa_.snd_pcm_close(pcm);
            pcm_ = nullptr;
        }
        if (pcm_) alsa_.snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

    const Api& alsa_;
    std::mutex mutex_;
    std::condition_variable wake_;
    snd_pcm_t* pcm_ = nullptr;
    const Clip* next_ = nullptr;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace

std::unique_ptr<Output> OpenAlsa() {
    const Api* api = LoadApi();
    if (!api) return nullptr;
    return std::make_unique<AlsaOutput>(*api);
}

}  // namespace platform::sound_servers
