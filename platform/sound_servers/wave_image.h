// SPDX-License-Identifier: MIT
// The click's sound as the program carries it, a RIFF WAVE image, made ready for the
// servers. Standard library only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/sound_servers/output.h"  // Clip

namespace platform::sound_servers {

// A complete PCM RIFF WAVE image (8 or 16 bits, any number of channels and any rate) as a
// clip: mixed to mono and converted to the servers' rate once, here. Chunks it does not
// know are passed over, each padded to an even length as RIFF pads them. Anything else,
// damaged or cut short, is no clip.
std::optional<Clip> DecodeWave(std::span<const std::byte> image);

}  // namespace platform::sound_servers
