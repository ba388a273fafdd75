// Plays a RIFF WAVE image held in memory, in the background, on SDL2's audio subsystem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Flags for sndPlaySound, with the values the program was designed around.
inline constexpr std::uint32_t SND_ASYNC = 0x0001;      // return at once; play in the background
inline constexpr std::uint32_t SND_NODEFAULT = 0x0002;  // silence, not a fallback, on failure
inline constexpr std::uint32_t SND_MEMORY = 0x0004;     // the argument is an image, not a name

// Starts playing `image`, a complete RIFF WAVE image, cutting off whatever this player is
// still sounding. Only in-memory images are played (SND_MEMORY); the call never waits for
// the audio device, which is opened, fed and closed again by a worker thread. Returns false,
// and sounds nothing, when the image is not a WAVE image this player can decode or the
// flags ask for something else. With no audio output the sound is dropped silently; the
// next call tries the output afresh, so sound comes back once the audio server does.
bool sndPlaySound(std::span<const std::byte> image, std::uint32_t flags);

// What the worker has done so far, for tests and benchmarks.
struct PlayerCounters {
    unsigned long handed = 0;   // images handed over by sndPlaySound
    unsigned long played = 0;   // images queued on an open device
    unsigned long dropped = 0;  // images that found no audio output
    bool deviceOpen = false;    // whether a device (an audio stream) is open now
};
PlayerCounters PlayerStatus();

// Waits until the worker has dealt with every image handed to it so far (played or dropped).
// Tests use it; the program never does.
void WaitForPlayerIdle();

}  // namespace platform
