// SPDX-License-Identifier: MIT
// The Windows program's time leaves out time asleep: the timeline reads the unbiased
// interrupt time, not the performance counter, from the start.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/forms.h"
#include "platform/timeline.h"

using namespace std::chrono_literals;

TEST(Time, TheTimelineReadsTheUnbiasedInterruptTime) {
    int argc = 0;
    platform::Application app(argc, nullptr, {"tempolino", "test", "org.tempolino.tempolino"});
    const auto unbiased = [] {
        ULONGLONG t = 0;
        QueryUnbiasedInterruptTime(&t);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<ULONGLONG, std::ratio<1, 10'000'000>>(t));
    };
    const auto timeline = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            platform::TheTimeline().Clock().Now().time_since_epoch());
    };
    // No machine here sleeps, so that the performance counter (std::chrono::steady_clock on
    // MinGW) would run ahead: the timeline's clock must be the unbiased one itself.
    EXPECT_EQ(&platform::TheTimeline().Clock(), &platform::RealClock());
    // The Windows 7 reading moves in timer interrupts: 16 ms apart at most.
    EXPECT_LE(std::chrono::abs(timeline() - unbiased()), 20ms);
    const auto before = timeline();
    Sleep(200);
    const auto passed = timeline() - before;
    EXPECT_GE(passed, 180ms);
    EXPECT_LE(passed, 1000ms);
    EXPECT_LE(std::chrono::abs(timeline() - unbiased()), 20ms);
}
