// SPDX-License-Identifier: MIT
// The player behind sndPlaySound on Linux: it decodes the image on the caller's thread and
// hands it to a worker thread, which writes it to the sound server's stream prepared ahead
// (PipeWire's or PulseAudio's own client library), or to ALSA's device where no server
// runs. These calls let tests and benchmarks see what it did.
#pragma once

#include <string>

#include "platform/sound.h"

namespace platform::sound_servers {

struct PlayerCounters {
    unsigned long handed = 0;   // images handed over by sndPlaySound
    unsigned long played = 0;   // images written to an output
    unsigned long dropped = 0;  // images that found no output, or came too late to it
    std::string output;         // "pipewire", "pulseaudio", "alsa", or empty while none is
};
PlayerCounters PlayerStatus();

// Waits until the worker has dealt with every image handed to it so far (played or
// dropped), and with PrepareSound's connection if one was asked for.
void WaitForPlayerIdle();

}  // namespace platform::sound_servers
