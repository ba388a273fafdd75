// SPDX-License-Identifier: MIT
// The click as the program carries it: header fields and the shape of its envelope, read
// from the very bytes the loader hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/resources.h"

namespace {

std::span<const std::byte> Click() { return platform::LoadResource(101, "WAVE"); }

std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(b[at + i]);
    return v;
}
std::uint16_t U16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      std::to_integer<unsigned>(b[at + 1]) << 8);
}
std::string Tag(std::span<const std::byte> b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data()) + at, 4);
}

// Largest magnitude from `ms` milliseconds on, as a fraction of full scale.
double PeakFrom(double ms) {
    const auto bytes = Click();
    const std::size_t first = static_cast<std::size_t>(ms * 8);
    int peak = 0;
    for (std::size_t i = first; i < 887; ++i) {
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(U16(bytes, 44 + 2 * i))));
    }
    return peak / 32767.0;
}

}  // namespace

TEST(ClickResource, HeaderIsTheSixteenBitMonoEightKilohertzImage) {
    const auto b = Click();
    ASSERT_EQ(b.size(), 1818u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), 1810u);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1);  // PCM
    EXPECT_EQ(U16(b, 22), 1);  // mono
    EXPECT_EQ(U32(b, 24), 8000u);
    EXPECT_EQ(U32(b, 28), 16000u);
    EXPECT_EQ(U16(b, 32), 2);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), 1774u);
}

TEST(ClickResource, IsOneSharpClick) {
    const auto b = Click();
    ASSERT_EQ(b.size(), 1818u);
    // Full scale is reached within the first 2 ms (16 samples)...
    int firstFull = -1;
    for (int i = 0; i < 16 && firstFull < 0; ++i) {
        if (std::abs(static_cast<std::int16_t>(U16(b, 44 + 2 * i))) >= 32767) firstFull = i;
    }
    EXPECT_GE(firstFull, 0);
    // ...then it falls away fast and stays near silence to the end.
    EXPECT_GT(PeakFrom(10), 0.1);
    EXPECT_LT(PeakFrom(17), 0.1);
    EXPECT_GT(PeakFrom(35), 0.01);
    EXPECT_LT(PeakFrom(45), 0.01);
    EXPECT_LT(PeakFrom(90), 0.002);
}

TEST(ClickResource, LoaderFindsOnlyNumberAndTypeTogether) {
    EXPECT_TRUE(platform::LoadResource(102, "WAVE").empty());
    EXPECT_TRUE(platform::LoadResource(101, "ICON").empty());
    EXPECT_TRUE(platform::LoadResource(101, "WAV").empty());
    EXPECT_EQ(platform::LoadResource(101, "WAVE").data(), Click().data());
    // Type names compare without regard to case, as on Windows.
    EXPECT_EQ(platform::LoadResource(101, "wave").data(), Click().data());
}
