// SPDX-License-Identifier: MIT
// The click on Windows: winmm's own sndPlaySoundA.
#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include <mmsystem.h>

#include <cstring>

#include "platform/sound.h"

// Here the flags are winmm's macros; the program's own have the very same values.
static_assert(SND_ASYNC == 0x0001 && SND_NODEFAULT == 0x0002 && SND_MEMORY == 0x0004,
              "winmm's own values");
#undef sndPlaySound  // winmm's macro for sndPlaySoundA or W; ours is platform::sndPlaySound

namespace platform {

namespace {
// A RIFF WAVE image whose chunk sizes stay inside its bytes: winmm reads by those sizes, so
// a damaged header must never reach it.
bool WholeWaveImage(std::span<const std::byte> image) {
    if (image.size() < 12) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    std::uint32_t riffSize = 0;
    std::memcpy(&riffSize, bytes + 4, 4);  // little-endian, as Windows is
    return std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0 &&
           riffSize <= image.size() - 8;
}
}  // namespace

// winmm starts a sound at once whenever it is asked: nothing to prepare.
void PrepareSound() {}

bool sndPlaySound(std::span<const std::byte> image, std::uint32_t flags) {
    if (!(flags & SND_MEMORY) || !(flags & SND_ASYNC) || !WholeWaveImage(image)) return false;
    // The flags have winmm's own values. Without SND_NOSTOP, a click still sounding is cut
    // off; with SND_NODEFAULT, an image that cannot play is silence.
    return ::sndPlaySoundA(reinterpret_cast<LPCSTR>(image.data()), flags) != FALSE;
}

}  // namespace platform
