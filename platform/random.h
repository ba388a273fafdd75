// SPDX-License-Identifier: MIT
// The pseudo-random numbers the program draws.
#pragma once

namespace platform {

// Seeds the generator from the system timer, so each start draws a different sequence.
void Randomize();

// The next number of the sequence, uniform in [0, 1): never 1.
float Rnd();

}  // namespace platform
