// SPDX-License-Identifier: MIT
#include "platform/random.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace platform {

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}
}  // namespace

void Randomize() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    Generator().seed(seed);
}

float Rnd() {
    // 24 random bits scaled by 2^-24 are exactly representable in a float, so the result
    // is uniform on a grid in [0, 1) and cannot round up to 1.
    return static_cast<float>(Generator()() >> 8) * 0x1p-24f;
}

}  // namespace platform
