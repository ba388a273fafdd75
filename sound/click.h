// SPDX-License-Identifier: MIT
// The click sounded at every press that ends a move. `Module1`, `ClickSound` and
// `PlayClick` are the names the program was designed with: see the README's glossary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Module1 {

// The click image last handed to the player. It stays alive until the next click has
// been handed over, so the player never reads bytes that were already released.
extern std::vector<std::byte> ClickSound;

// Loads WAVE resource `ResourceNumber` afresh, starts it sounding in the background
// (cutting off a click still sounding), then lets pending ticks and repaints run.
// Silent when the sound cannot be played; never waits for the sound.
void PlayClick(std::int16_t ResourceNumber);

}  // namespace Module1
