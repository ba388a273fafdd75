// SPDX-License-Identifier: MIT
#include "sound/click.h"

#include <utility>

#include "platform/events.h"
#include "platform/resources.h"
#include "platform/sound.h"

namespace Module1 {

std::vector<std::byte> ClickSound;

void PlayClick(std::int16_t ResourceNumber) {
    const auto resource = platform::LoadResource(ResourceNumber, "WAVE");
    std::vector<std::byte> previous(resource.begin(), resource.end());
    std::swap(ClickSound, previous);
    platform::sndPlaySound(ClickSound,
                           platform::SND_ASYNC | platform::SND_NODEFAULT | platform::SND_MEMORY);
    previous = {};  // the old image goes only now that the player has the new one
    platform::DoEvents();
}

}  // namespace Module1
