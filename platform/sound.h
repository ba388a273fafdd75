// SPDX-License-Identifier: MIT
// Playing a RIFF WAVE image held in memory, in the background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Windows' <mmsystem.h> makes macros of these names (with the same values, and
// sndPlaySound for sndPlaySoundA or W); they are set aside here, so that this header can
// be included before or after it. Where it is included, write the flags unqualified.
#pragma push_macro("SND_ASYNC")
#pragma push_macro("SND_NODEFAULT")
#pragma push_macro("SND_MEMORY")
#pragma push_macro("sndPlaySound")
#undef SND_ASYNC
#undef SND_NODEFAULT
#undef SND_MEMORY
#undef sndPlaySound

namespace platform {

// Flags for sndPlaySound, with the values the program was designed around.
inline constexpr std::uint32_t SND_ASYNC = 0x0001;      // return at once; play in the background
inline constexpr std::uint32_t SND_NODEFAULT = 0x0002;  // silence, not a fallback, on failure
inline constexpr std::uint32_t SND_MEMORY = 0x0004;     // the argument is an image, not a name

// Starts playing `image`, a complete RIFF WAVE image, cutting off whatever is still
// sounding, and returns at once. The bytes must stay valid until the next call has
// returned. Returns false, and sounds nothing, when the image cannot be played or the flags
// ask for something else than an image in memory played in the background. With no audio
// output the sound is dropped silently, and the next call tries the output afresh.
bool sndPlaySound(std::span<const std::byte> image, std::uint32_t flags);

// Readies the audio output in the background, so that the first sound need not wait for
// it: the sound server's library is loaded and its stream made ahead, off the caller's
// thread, from the call on. Sounds played before it is ready wait for it. Where
// sounds start at once anyway, this does nothing.
void PrepareSound();

}  // namespace platform

#pragma pop_macro("sndPlaySound")
#pragma pop_macro("SND_MEMORY")
#pragma pop_macro("SND_NODEFAULT")
#pragma pop_macro("SND_ASYNC")
