// SPDX-License-Identifier: MIT
// The player behind sndPlaySound on SDL2's audio subsystem: it decodes the image on the
// caller's thread and hands the samples to a worker thread, which opens the audio device,
// feeds it and closes it again once the sound has run out. These calls let tests and
// benchmarks see what it did.
#pragma once

#include <string>

#include "platform/sound.h"

namespace platform::sdl2 {

struct PlayerCounters {
    unsigned long handed = 0;   // images handed over by sndPlaySound
    unsigned long played = 0;   // images queued on an open device
    unsigned long dropped = 0;  // images that found no audio output
    bool deviceOpen = false;    // whether a device (an audio stream) is open now
    std::string driver;         // SDL's audio driver in use, empty while none is
};
PlayerCounters PlayerStatus();

// Waits until the worker has dealt with every image handed to it so far (played or dropped).
void WaitForPlayerIdle();

}  // namespace platform::sdl2
