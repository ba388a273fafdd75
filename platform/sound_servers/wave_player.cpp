// SPDX-License-Identifier: MIT
#include "platform/sound_servers/wave_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sound_servers/output.h"
#include "platform/sound_servers/wave_image.h"

namespace platform {

using sound_servers::Clip;
using sound_servers::kRate;
using sound_servers::Output;
using sound_servers::PlayerCounters;

namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long after PrepareSound the worker connects: at once, so that a press as soon as the
// window appears finds the output ready; one that found none would click 43 to 47 ms late on
// PulseAudio (17 ms on PipeWire), its stream being made for it. The window maps no later for
// it: 13.7 against 13.0 ms beside a plain Qt window, on one core 10.5 against 13.2.
constexpr auto kPrepareAfter = 0ms;
// How long a server that has not answered yet is waited for, per server.
constexpr auto kServerPatience = 2s;
constexpr auto kPollWhileWaiting = 5ms;
// A click that could not start within this of its press is dropped, not played late.
constexpr auto kTooLate = 250ms;
// After a click has run out, how long until its output is let rest: the click's end may
// have reached the server late, behind a sink that was waking from suspend.
constexpr auto kRestAfter = 250ms;
// How long the end of the program waits for the worker to let go of the audio output.
constexpr auto kPatienceAtExit = 250ms;

class Player {
  public:
    // Asks the worker to stop and waits for it, at most `patience`. False when it did not
    // stop in time: it is stuck inside a sound library, and must be left to it.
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

    void Prepare() {
        {
            std::lock_guard lock(mutex_);
            if (prepareAt_ || stopping_) return;
            prepareAt_ = steady_clock::now() + kPrepareAfter;
            ++scheduleChanges_;
            StartWorker();
        }
        wake_.notify_all();
    }

    void Play(Clip decoded) {
        {
            std::lock_guard lock(mutex_);
            // Only the newest image matters: an older one not yet started would be cut off
            // at once anyway.
            if (pending_) ++counters_.dropped;
            pending_ = Pending{Keep(std::move(decoded)), steady_clock::now()};
            ++counters_.handed;
            StartWorker();
        }
        wake_.notify_all();
    }

    PlayerCounters Counters() {
        std::lock_guard lock(mutex_);
        return counters_;
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return (!pending_ && !busy_ && !Preparing()) || finished_; });
    }

  private:
    struct Pending {
        const Clip* clip;
        steady_clock::time_point handed;
    };

    // The clip to hand to an output: one kept for the life of the program, the same for the
    // same samples. An output's real-time thread may still be reading the last one, so none
    // is ever freed; a program plays one click, so this holds one or two.
    const Clip* Keep(Clip decoded) {
        for (const auto& kept : kept_) {
            if (kept->samples == decoded.samples) return kept.get();
        }
        kept_.push_back(std::make_unique<Clip>(std::move(decoded)));
        return kept_.back().get();
    }

    void StartWorker() {
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }

    bool Preparing() const { return prepareAt_ && !prepared_; }

    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            const auto due = [this, seen = scheduleChanges_] {
                return stopping_ || pending_.has_value() || scheduleChanges_ != seen;
            };
            std::optional<steady_clock::time_point> until = restAt_;
            if (Preparing() && (!until || *prepareAt_ < *until)) until = prepareAt_;
            if (until) {
                wake_.wait_until(lock, *until, due);
            } else {
                wake_.wait(lock, due);
            }
            if (stopping_) break;
            const auto now = steady_clock::now();
            if (pending_) {
                const Pending pending = *pending_;
                pending_.reset();
                busy_ = true;
                lock.unlock();
                const bool played = PlayNow(pending);
                lock.lock();
                busy_ = false;
                ++(played ? counters_.played : counters_.dropped);
                if (played) {
                    restAt_ = steady_clock::now() + pending.clip->Duration() + kRestAfter;
                    // A click has set the output up as the silence would have; played now,
                    // the silence would be the newest sound and cut the click off.
                    prepared_ = true;
                }
            } else if (Preparing() && now >= *prepareAt_) {
                busy_ = true;
                lock.unlock();
                if (!out_) Connect();
                // Played once through, silently, the output has set up whatever it sets up on
                // its first sound (the graph's buffers, the real-time thread's memory): the
                // game's first click then starts as soon as any other.
                static const Clip silence{std::vector<std::int16_t>(kRate / 100)};
                if (out_ && out_->Play(silence)) restAt_ = steady_clock::now() + kRestAfter;
                lock.lock();
                busy_ = false;
                prepared_ = true;
            } else if (restAt_ && now >= *restAt_) {
                restAt_.reset();
                lock.unlock();
                if (out_) out_->Rest();
                lock.lock();
            }
            counters_.output = out_ ? out_->Name() : "";
            idle_.notify_all();
        }
        lock.unlock();
        out_.reset();
        lock.lock();
        counters_.output.clear();
        finished_ = true;
        idle_.notify_all();
    }

    // On the worker only, as is every use of the output.
    bool PlayNow(const Pending& pending) {
        if (out_ && !out_->Alive()) out_.reset();
        if (!out_) Connect();
        if (!out_) return false;
        if (steady_clock::now() - pending.handed > kTooLate) return false;
        if (out_->Play(*pending.clip)) return true;
        out_.reset();  // its server went: the next click looks for one afresh
        return false;
    }

    // Finds the way to the sound device: PipeWire where it serves sound, PulseAudio (or
    // PipeWire's stand-in for it) otherwise, and with no server at all, ALSA's device.
    void Connect() {
        const auto deadline = steady_clock::now() + kServerPatience;
        const sound_servers::KeepWaiting keepWaiting = [this, deadline] {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kPollWhileWaiting, [this] { return stopping_; });
            return !stopping_ && steady_clock::now() < deadline;
        };
        out_ = sound_servers::OpenPipeWire(keepWaiting);
        if (!out_) out_ = sound_servers::OpenPulseAudio(keepWaiting);
        if (!out_ && !sound_servers::PipeWireSocketThere() &&
            !sound_servers::PulseAudioSocketThere()) {
            out_ = sound_servers::OpenAlsa();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Pending> pending_;
    std::optional<steady_clock::time_point> prepareAt_;
    bool prepared_ = false;
    unsigned long scheduleChanges_ = 0;  // a time the worker waits for was set
    bool stopping_ = false;
    bool finished_ = false;  // the worker has let go of the audio output and ends
    bool busy_ = false;      // the worker is connecting or starting a clip
    std::deque<std::unique_ptr<Clip>> kept_;
    PlayerCounters counters_;
    std::thread worker_;

    // Worker-only state.
    std::unique_ptr<Output> out_;
    std::optional<steady_clock::time_point> restAt_;  // when the output may rest
};

Player* created = nullptr;

Player& ThePlayer() {
    if (!created) created = new Player;
    return *created;
}

// The end of the program does not wait on the audio server: the worker gets a moment to
// let go of its output, and one stuck inside a sound library (a server that took the
// connection and never answers) is left behind with its player, which is never destroyed
// under it. The process ends anyway and takes the thread with it.
struct StopAtExit {
    ~StopAtExit() {
        if (created && created->Stop(kPatienceAtExit)) {
            delete created;
            created = nullptr;
        }
    }
} stopAtExit;

}  // namespace

void PrepareSound() { ThePlayer().Prepare(); }

bool sndPlaySound(std::span<const std::byte> image, std::uint32_t flags) {
    if (!(flags & SND_MEMORY) || !(flags & SND_ASYNC)) return false;
    std::optional<Clip> clip = sound_servers::DecodeWave(image);
    if (!clip) return false;
    ThePlayer().Play(std::move(*clip));
    return true;
}

namespace sound_servers {

PlayerCounters PlayerStatus() { return ThePlayer().Counters(); }

void WaitForPlayerIdle() { ThePlayer().WaitIdle(); }

}  // namespace sound_servers

}  // namespace platform
