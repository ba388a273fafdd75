// SPDX-License-Identifier: MIT
// One way to the sound device: a sound server's client library, or ALSA where there is no
// server. Each is made on the player's worker thread, used only there, and loads its
// library when it is first made.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::sound_servers {

// Sound servers mix at this rate: a click converted to it once, as it is handed over,
// starts sooner than one the server must resample.
inline constexpr int kRate = 48000;

// A sound ready to write: 16-bit mono samples at kRate. Clips are kept for the life of the
// program once handed to an output (see Player::Keep), so that an output's real-time thread
// may read one without taking a lock and without its going away underneath.
struct Clip {
    std::vector<std::int16_t> samples;
    std::chrono::microseconds Duration() const {
        return std::chrono::microseconds(samples.size() * 1000000 / kRate);
    }
};

class Output {
  public:
    virtual ~Output() = default;
    // Starts `clip` at once, cutting off whatever still sounds, and returns without waiting
    // for it. False when the output is no longer there (its server went away).
    virtual bool Play(const Clip& clip) = 0;
    // Called once the last clip has surely played out: lets the device rest.
    virtual void Rest() {}
    // Whether the output can still play: false once its server went away.
    virtual bool Alive() const = 0;
    // The name tests and benchmarks see: "pipewire", "pulseaudio" or "alsa".
    virtual const char* Name() const = 0;
};

// Waits a moment for a server's answer; false once the player is stopping or the wait has
// lasted too long, and the server is to be given up on.
using KeepWaiting = std::function<bool()>;

// Each returns null where its way is not to be had: no server (or no audio sink on it), no
// library, or no answer before `keepWaiting` says to give up.
std::unique_ptr<Output> OpenPipeWire(const KeepWaiting& keepWaiting);
std::unique_ptr<Output> OpenPulseAudio(const KeepWaiting& keepWaiting);
std::unique_ptr<Output> OpenAlsa();

// Whether a server's socket is there to try: cheap, and asks no library.
bool PipeWireSocketThere();
bool PulseAudioSocketThere();

}  // namespace platform::sound_servers
