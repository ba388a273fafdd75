// SPDX-License-Identifier: MIT
// The order of input and ticks, with the clock core, on a clock the tests move by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clock/clock_state.h"
#include "platform/backend.h"  // BackendData: the toolkit's hooks
#include "platform/events.h"
#include "platform/timeline.h"
#include "support/game_timing.h"
#include "support/manual_clock.h"

using namespace std::chrono_literals;
using platform::Timeline;
using tempolino::ClockState;
using tempolino::Count;
using tempolino::Side;
using testing_time::Game;
using testing_time::kLeftPlayerMoved;
using testing_time::kRightPlayerMoved;
using testing_time::ManualClock;
using Duration = std::chrono::steady_clock::duration;

namespace {

struct Made {
    double atFraction;  // of the stall
    enum { LeftPress, RightPress, Reset } what;
};

struct StallRow {
    std::string name;
    double seconds;
    std::vector<Made> during;
    Count left, right;
};

}  // namespace

// The left clock runs from 0.5 s; at 10.3 s (10 seconds counted) the program stalls. Input
// made during the stall reaches it when it comes back, stamped with the time it was made.
TEST(Timeline, SecondsOfAStallGoToTheSideThatRanAtTheTime) {
    const Made early{0.1, Made::LeftPress}, midway{0.5, Made::LeftPress},
        late{0.9, Made::LeftPress};
    const Made resetMidway{0.5, Made::Reset}, backLate{0.9, Made::RightPress};
    const std::vector<StallRow> rows{
        {"0 s, no press", 0, {}, 10, 0},
        {"0 s, a press", 0, {midway}, 10, 0},
        {"0 s, two presses", 0, {early, backLate}, 10, 0},
        {"0.5 s, no press", 0.5, {}, 10, 0},
        {"0.5 s, press early", 0.5, {early}, 10, 0},
        {"0.5 s, press midway", 0.5, {midway}, 10, 0},
        {"0.5 s, press late", 0.5, {late}, 10, 0},
        {"0.5 s, Reset", 0.5, {resetMidway}, 0, 0},
        {"0.5 s, two presses", 0.5, {early, backLate}, 10, 0},
        {"3.5 s, no press", 3.5, {}, 13, 0},
        {"3.5 s, press early", 3.5, {early}, 10, 3},
        {"3.5 s, press midway", 3.5, {midway}, 12, 1},
        {"3.5 s, press late", 3.5, {late}, 13, 0},
        {"3.5 s, Reset", 3.5, {resetMidway}, 0, 0},
        {"3.5 s, two presses", 3.5, {early, backLate}, 10, 3},
        {"20 s, no press", 20, {}, 30, 0},
        {"20 s, press early", 20, {early}, 12, 18},
        {"20 s, press midway", 20, {midway}, 20, 10},
        {"20 s, press late", 20, {late}, 28, 2},
        {"20 s, Reset", 20, {resetMidway}, 0, 0},
        {"20 s, Reset, then a press", 20, {resetMidway, late}, 0, 2},
        {"20 s, two presses", 20, {early, backLate}, 14, 16},
        {"3600 s, no press", 3600, {}, 3610, 0},
        {"3600 s, press early", 3600, {early}, 370, 3240},
        {"3600 s, press midway", 3600, {midway}, 1810, 1800},
        {"3600 s, press late", 3600, {late}, 3250, 360},
        {"3600 s, Reset", 3600, {resetMidway}, 0, 0},
        {"3600 s, two presses", 3600, {early, backLate}, 730, 2880},
    };
    for (const StallRow& row : rows) {
        // Coming back, the loop may see the late timer before the input or the other way.
        for (bool timerFirst : {true, false}) {
            SCOPED_TRACE(row.name + (timerFirst ? ", timer seen first" : ", input seen first"));
            Game game;
            game.RunUntil(game.t0 + 500ms);
            game.Now(game.Press(kRightPlayerMoved));
            const auto stallStart = game.t0 + 10300ms;
            game.RunUntil(stallStart);
            ASSERT_EQ(game.state.LeftCount, 10);

            const auto stall =
                std::chrono::duration_cast<Duration>(std::chrono::duration<double>(row.seconds));
            game.clock.Set(stallStart + stall);
            if (timerFirst) game.timeline.CatchUp();
            for (const Made& made : row.during) {
                const auto at =
                    stallStart + std::chrono::duration_cast<Duration>(stall * made.atFraction);
                game.Input(at, made.what == Made::Reset       ? game.Reset()
                               : made.what == Made::LeftPress ? game.Press(kLeftPlayerMoved)
                                                              : game.Press(kRightPlayerMoved));
            }
            // Every missed second is there at once, after the short grace for input that
            // was still on its way.
            game.RunUntil(game.clock.Now() + Timeline::kGrace);
            EXPECT_EQ(game.state.LeftCount, row.left);
            EXPECT_EQ(game.state.RightCount, row.right);
            const auto wake = game.timeline.NextWake();
            EXPECT_TRUE(!wake || *wake > game.clock.Now()) << "a tick is still overdue";
        }
    }
}

// While a handler runs (it processes events inside itself, as the click does), the ticks due
// after its input wait for it, and input made meanwhile is answered after it, in order.
TEST(Timeline, HandlersRunOneAtATimeWithTheTicksBetweenThemInPlace) {
    Game game;
    game.RunUntil(game.t0 + 500ms);
    game.Now(game.Press(kRightPlayerMoved));  // the left clock runs
    game.RunUntil(game.t0 + 2300ms);
    ASSERT_EQ(game.state.LeftCount, 2);

    game.Now([&] {
        // Inside the left player's press: time passes, the timer wakes the loop, and the
        // right player presses at 3.4 s.
        game.clock.Set(game.t0 + 3500ms);
        game.timeline.CatchUp();
        game.timeline.Input(&game, game.t0 + 3400ms, game.Press(kRightPlayerMoved));
        EXPECT_EQ(game.state.RightCount, 0);
        game.Press(kLeftPlayerMoved)();
    });
    EXPECT_EQ(game.state.RightCount, 1);  // the tick at 3 s, after the left player's press
    EXPECT_EQ(game.state.LeftCount, 2);
    EXPECT_EQ(game.state.RunningSide, Side::Left);

    // A tick that fell due just before a press, but was not delivered yet, belongs to the
    // side that ran.
    game.clock.Set(game.t0 + 4050ms);
    game.timeline.Input(&game, game.t0 + 4020ms, game.Press(kLeftPlayerMoved));
    EXPECT_EQ(game.state.LeftCount, 3);
    game.RunUntil(game.t0 + 5500ms);
    EXPECT_EQ(game.state.RightCount, 2);
}

// While nothing runs, nothing needs waking; after a press the side's first second comes on
// its timer's own phase, set when the timers started.
TEST(Timeline, QuietTimersKeepTheirPhaseAndWakeNothing) {
    const std::vector<std::pair<Duration, Duration>> rows{
        {0ms, 1000ms}, {2700ms, 3000ms}, {5999ms, 6000ms}, {6000ms, 7000ms}, {3601250ms, 3602000ms},
    };
    for (const auto& [pressedAt, firstTick] : rows) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(pressedAt).count());
        Game game;
        EXPECT_FALSE(game.timeline.NextWake());
        game.clock.Set(game.t0 + pressedAt);
        game.Now(game.Press(kLeftPlayerMoved));
        ASSERT_TRUE(game.timeline.NextWake());
        EXPECT_EQ(*game.timeline.NextWake(), game.t0 + firstTick);
        game.Now(game.Reset());
        EXPECT_FALSE(game.timeline.NextWake());
    }
}

TEST(Timeline, AClosedWindowGetsNothingMore) {
    Game game;
    game.Now(game.Press(kRightPlayerMoved));
    int answered = 0;
    game.Now([&] {
        ++answered;
        game.timeline.Input(&game, game.clock.Now(), [&] { ++answered; });  // waits...
        game.timeline.Forget(&game);                                        // ...and is dropped
    });
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(game.timeline.NextWake());
    game.RunUntil(game.clock.Now() + 10s);
    EXPECT_EQ(game.state.LeftCount, 0);
}

// A flood of input made while one handler runs waits in a queue, not on the stack, and is
// answered in the order it was made.
TEST(Timeline, AFloodOfInputIsAnsweredInOrder) {
    ManualClock clock;
    Timeline timeline{clock};
    std::vector<int> order;
    constexpr int kFlood = 100'000;
    timeline.Input(nullptr, clock.Now(), [&] {
        for (int i = 0; i < kFlood; ++i) {
            timeline.Input(nullptr, clock.Now(), [&order, i] { order.push_back(i); });
        }
    });
    ASSERT_EQ(order.size(), std::size_t{kFlood});
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(order[i], i);
}

// The program stops for 0.9 s while a clock runs; 100 ms before it goes on, the running
// side's player presses. A tick of the running side falls due just before or after the
// press, and the loop sees it (late by `lateness`) before the toolkit has read the press from
// the window system. The press still comes first wherever it was made first.
TEST(Timeline, APressStillWithTheWindowSystemGoesBeforeATickDueAfterIt) {
    struct Row {
        int latenessMs;
        Count runningSide, otherSide;  // 10 seconds were counted before the stall
    };
    // The tick is due at 11 s; the press at (11 s + lateness - 100 ms).
    const std::vector<Row> rows{{10, 10, 1}, {50, 10, 1}, {90, 10, 1}, {150, 11, 0}};
    for (const Side side : {Side::Left, Side::Right}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(side == Side::Left ? "left" : "right") + " runs, tick " +
                         std::to_string(row.latenessMs) + " ms late");
            Game game;
            game.RunUntil(game.t0 + 500ms);
            game.Now(game.Press(side == Side::Left ? kRightPlayerMoved : kLeftPlayerMoved));
            const auto resume = game.t0 + 11s + std::chrono::milliseconds(row.latenessMs);
            game.RunUntil(resume - 900ms);
            ASSERT_EQ(game.state.LeftCount + game.state.RightCount, 10);

            // What the window system holds for the program, not yet read by the toolkit.
            std::vector<std::function<void()>> windowSystem{[&] {
                game.Input(resume - 100ms,
                           game.Press(side == Side::Left ? kLeftPlayerMoved : kRightPlayerMoved));
            }};
            const auto readWindowSystem = [&] {
                for (auto& input : std::exchange(windowSystem, {})) input();
            };
            {
                platform::BackendData backend;
                backend.takeIn = readWindowSystem;
                game.clock.Set(resume);
                game.RunUntil(resume + Timeline::kGrace);
            }
            readWindowSystem();  // the toolkit reads it in the end, whatever happened before

            const Count running = side == Side::Left ? game.state.LeftCount : game.state.RightCount;
            const Count other = side == Side::Left ? game.state.RightCount : game.state.LeftCount;
            EXPECT_EQ(running, row.runningSide);
            EXPECT_EQ(other, row.otherSide);
            // The two faces never show more than ran: 11.0xx s, of which at most one second
            // is the phase of the clock that started.
            EXPECT_LE(running + other, 11);
        }
    }
}

// Taking in the waiting input runs the toolkit's loop, and in it the wake-up armed for the
// tick still due can fire again. A catch-up inside the catch-up would take in input again
// before the first take-in is done, and so on down as far as the stack goes.
TEST(Timeline, AWakeUpWhileInputIsTakenInLeavesItToTheCatchUpUnderway) {
    Game game;
    game.RunUntil(game.t0 + 500ms);
    game.Now(game.Press(kRightPlayerMoved));
    game.RunUntil(game.t0 + 10s + 300ms);
    int depth = 0;
    int deepest = 0;
    {
        platform::BackendData backend;
        backend.takeIn = [&] {
            deepest = std::max(deepest, ++depth);
            if (depth < 50) game.timeline.CatchUp();
            --depth;
        };
        game.clock.Set(game.t0 + 11s + 50ms);
        game.timeline.CatchUp();
    }
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(game.state.LeftCount, 11);
    EXPECT_EQ(game.state.RightCount, 0);
}

// The window's two timers start a few microseconds apart. A press read after a tick of the
// running side that it preceded takes effect at that tick; the other side's timer, whose
// tick of the same second falls due those microseconds later, must not hand it out again.
TEST(Timeline, TimersStartedApartHandOutNoSecondTwice) {
    for (const Duration apart : {Duration(0), Duration(50us), Duration(-50us)}) {
        SCOPED_TRACE(
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(apart).count()) +
            " us apart");
        ManualClock clock;
        Timeline timeline{clock};
        const int owner = 0;
        int left = 0, right = 0;
        const auto t0 = clock.Now();
        clock.Set(t0 + std::max(Duration(0), -apart));
        const auto leftTimer = timeline.AddTimer(&owner, 1s, [&] { ++left; });
        clock.Set(t0 + std::max(Duration(0), apart));
        const auto rightTimer = timeline.AddTimer(&owner, 1s, [&] { ++right; });
        timeline.SetQuiet(rightTimer, true);
        const auto runUntil = [&](Timeline::time_point t) {
            testing_time::RunUntil(timeline, clock, t);
        };
        // The left clock runs for 3 s; its third tick is delivered, then a press made 100 ms
        // before it is read, which starts the right clock.
        runUntil(t0 + 3s + 1ms);
        ASSERT_EQ(left, 3);
        timeline.Input(&owner, t0 + 2900ms, [&] {
            timeline.SetQuiet(leftTimer, true);
            timeline.SetQuiet(rightTimer, false);
        });
        runUntil(t0 + 3500ms);
        EXPECT_EQ(left + right, 3) << "3.5 s passed";
        runUntil(t0 + 4500ms);
        EXPECT_EQ(right, 1);
    }
}
