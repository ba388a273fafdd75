// SPDX-License-Identifier: MIT
// The quotation chosen at each start: which draw picks which message, and the draws.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/random.h"
#include "ui/opening_message.h"

TEST(OpeningMessage, EachQuarterOfTheDrawPicksOneMessage) {
    // A boundary belongs to the quarter above it: 0.2499 still gives 1, 0.25 already gives 2.
    const std::vector<std::pair<float, int>> rows{
        {0.0f, 1}, {0.2499f, 1}, {0.25f, 2},
        {0.5f, 3}, {0.75f, 4},   {std::nextafter(1.0f, 0.0f), 4},  // the largest float below 1
    };
    for (const auto& [u, number] : rows) EXPECT_EQ(tempolino::MessageNumber(u), number) << u;
}

TEST(OpeningMessage, DrawsAreUniformAndDifferFromStartToStart) {
    platform::Randomize();
    std::array<int, 4> counts{};
    std::vector<float> first;
    for (int i = 0; i < 10'000; ++i) {
        const float u = platform::Rnd();
        // Fatal, since a draw outside the range could index past the four counts below.
        ASSERT_TRUE(u >= 0.0f && u < 1.0f) << u;
        if (i < 8) first.push_back(u);
        ++counts[tempolino::MessageNumber(u) - 1];
    }
    // An even split is 2500 each with a standard deviation of about 43, so a margin of 200 rarely
    // fails by chance.
    for (int c : counts) EXPECT_TRUE(c > 2300 && c < 2700) << c;

    std::this_thread::sleep_for(std::chrono::microseconds(10));
    platform::Randomize();
    std::vector<float> again;
    for (int i = 0; i < 8; ++i) again.push_back(platform::Rnd());
    // Whole sequences are compared, so a single draw that happens to repeat does no harm.
    EXPECT_NE(first, again);
}
