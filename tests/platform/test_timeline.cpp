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
#include "platform/backend.h"  // SetTakeInWaitingInput
#include "platform/events.h"
#include "platform/timeline.h"
#include "support/game_timing.h"
#include "support/manual_clock.h"

using namespace std::chrono_literals;
using platform::StampDating;
using platform::Timeline;
using tempolino::ClockState;
using tempolino::Count;
using tempolino::Side;
using testing_time::Game;
using testing_time::ManualClock;
using Duration = std::chrono::steady_clock::duration;

namespace {

constexpr std::int16_t kLeftPlayerMoved = platform::kLeftButton;
constexpr std::int16_t kRightPlayerMoved = platform::kRightButton;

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

            const auto stall = std::chrono::duration_cast<Duration>(
                std::chrono::duration<double>(row.seconds));
            game.clock.Set(stallStart + stall);
            if (timerFirst) game.timeline.CatchUp();
            for (const Made& made : row.during) {
                const auto at = stallStart + std::chrono::duration_cast<Duration>(
                                                 stall * made.atFraction);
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

// The moment input was made, from its stamp: milliseconds on the steady clock, cut to 32
// bits. Anything that cannot be such a stamp gives the time of handling.
TEST(Timeline, InputTimeComesFromItsStampWhenItCanBeOne) {
    using std::chrono::milliseconds;
    const Duration wrap = milliseconds(std::int64_t{1} << 32);
    struct Row {
        const char* what;
        Duration now;  // since the epoch of the steady clock
        std::optional<std::uint32_t> stamp;
        Duration madeBeforeNow;
    };
    const Duration late = 40 * wrap + 100s;  // the timeline started 100 s before this
    const std::vector<Row> rows{
        {"a stamp 250 ms ago", late, StampDating::StampOf(Timeline::time_point(late - 250ms)),
         250ms},
        {"a stamp 99 s ago", late, StampDating::StampOf(Timeline::time_point(late - 99s)), 99s},
        {"no stamp", late, std::nullopt, 0ms},
        {"a zero stamp: the first millisecond after the wrap", 41 * wrap + 30ms, 0u, 30ms},
        {"a stamp 5 ms ahead", late, StampDating::StampOf(Timeline::time_point(late + 5ms)), 0ms},
        {"a stamp from before the program", late,
         StampDating::StampOf(Timeline::time_point(late - 101s)), 0ms},
        {"a stamp on another clock", late, 123456u, 0ms},
        {"across the wrap of the stamps", 41 * wrap + 30ms, 0xFFFFFFEC, 50ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        clock.Set(Timeline::time_point(row.now - 100s));
        Timeline timeline{clock};
        clock.Set(Timeline::time_point(row.now));
        const auto madeAt = timeline.Dating().MadeAt(row.stamp, StampDating::StampOf(clock.Now()));
        EXPECT_EQ(clock.Now() - madeAt, row.madeBeforeNow);
    }
}

TEST(Timeline, InputTimesNeverGoBackwards) {
    ManualClock clock;
    Timeline timeline{clock};
    clock.Advance(10s);
    const auto stampNow = StampDating::StampOf(clock.Now());
    const auto first = timeline.Dating().MadeAt(stampNow - 100, stampNow);
    EXPECT_EQ(timeline.Dating().MadeAt(stampNow - 300, stampNow), first);
    EXPECT_EQ(timeline.Dating().MadeAt(std::nullopt, stampNow), clock.Now());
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
            platform::SetTakeInWaitingInput(readWindowSystem);
            game.clock.Set(resume);
            game.RunUntil(resume + Timeline::kGrace);
            platform::SetTakeInWaitingInput({});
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
    platform::SetTakeInWaitingInput([&] {
        deepest = std::max(deepest, ++depth);
        if (depth < 50) game.timeline.CatchUp();
        --depth;
    });
    game.clock.Set(game.t0 + 11s + 50ms);
    game.timeline.CatchUp();
    platform::SetTakeInWaitingInput({});
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(game.state.LeftCount, 11);
    EXPECT_EQ(game.state.RightCount, 0);
}

// A window system whose clock is not the program's: an X server in another time namespace
// or on another machine, or one started long after the program. Every press is charged at
// the time it was made, whether or not the window system was asked its time.
TEST(Timeline, StampsOnAnotherClockAreMappedOntoOurs) {
    struct Row {
        const char* what;
        std::chrono::milliseconds ahead;  // the window system's clock minus ours
    };
    const std::vector<Row> rows{
        {"20 s behind", -20s},         {"20 s ahead", 20s},
        {"10 min behind", -10min},     {"10 min ahead", 10min},
        {"the same clock", 0ms},       {"started after the program, reads 3 s", 0ms},
    };
    for (const Row& row : rows) {
        for (const bool asked : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (asked ? ", asked its time" : ""));
            Game game;
            // The offset between the clocks, in stamps: ours minus the window system's.
            const bool restarted = std::string(row.what).starts_with("started");
            const auto behind = restarted ? game.t0.time_since_epoch() - 3s
                                          : std::chrono::steady_clock::duration(-row.ahead);
            const auto stampOf = [&](Timeline::time_point t) {
                return StampDating::StampOf(t - behind);
            };
            const auto input = [&](Timeline::time_point madeAt, std::function<void()> handler) {
                game.timeline.Input(&game, game.timeline.Dating().MadeAt(stampOf(madeAt)),
                                    std::move(handler));
            };
            if (asked) {
                game.timeline.Dating().ReadStampClock(StampDating::kNamedClock,
                                                      stampOf(game.clock.Now()), game.clock.Now(),
                                                      game.clock.Now());
            }

            game.clock.Set(game.t0 + 2300ms);
            input(game.t0 + 2300ms, game.Press(kRightPlayerMoved));  // the left clock runs
            game.RunUntil(game.t0 + 4300ms);
            EXPECT_EQ(game.state.LeftCount, 2);
            // Busy from 4.3 s to 9.5 s; the left player pressed at 6.2 s.
            game.clock.Set(game.t0 + 9500ms);
            input(game.t0 + 6200ms, game.Press(kLeftPlayerMoved));
            EXPECT_EQ(game.state.LeftCount, 4) << "the seconds before the press are the left's";
            game.RunUntil(game.t0 + 9500ms + Timeline::kGrace);
            EXPECT_EQ(game.state.RightCount, 3) << "the seconds after it are the right's";
            // A press at once after that is charged now, not before the last one.
            game.clock.Set(game.t0 + 10200ms);
            input(game.t0 + 10200ms, game.Press(kRightPlayerMoved));
            game.RunUntil(game.t0 + 12500ms);
            EXPECT_EQ(game.state.LeftCount, 6);
            EXPECT_EQ(game.state.RightCount, 4);
        }
    }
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
        const auto runUntil = [&](Timeline::time_point t) {  // each wake-up in time
            while (auto wake = timeline.NextWake()) {
                if (*wake > t) break;
                clock.Set(std::max(*wake, clock.Now()));
                timeline.CatchUp();
            }
            clock.Set(t);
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

// A stamp of 0 is the first millisecond after the window system's clock wrapped, not a
// missing stamp.
TEST(Timeline, AStampOfZeroOnAnotherClockIsAStamp) {
    ManualClock clock;
    Timeline timeline{clock};
    clock.Advance(100s);
    timeline.Dating().ReadStampClock(StampDating::kNamedClock, 0xFFFFFFF6, clock.Now() - 20ms,
                                     clock.Now() - 20ms);  // 10 ms before its wrap
    EXPECT_EQ(clock.Now() - timeline.Dating().MadeAt(0u), 10ms);
}

// A display served over a link that takes `link` each way, its clock `ahead` of ours: the
// program asks the server the time (the answer is stamped half-way through the round trip)
// and a player presses, the press reaching the program `link` after it was made. Readings
// are placed at the middle of their round trips, so the press is dated when it was made,
// whatever the link; the shortest round trip seen decides when another is lopsided.
TEST(Timeline, ADisplayOverASlowLinkDatesPressesWhenTheyWereMade) {
    struct Row {
        const char* what;
        std::chrono::milliseconds link, ahead;
        std::chrono::milliseconds lopsided;  // a later reading whose answer is held this long
    };
    const std::vector<Row> rows{
        {"a local server", 1ms, 0ms, 0ms},
        {"30 ms each way", 30ms, 0ms, 0ms},
        {"60 ms each way, 20 s ahead", 60ms, 20s, 0ms},
        {"30 ms each way, then an answer held 80 ms", 30ms, -5s, 80ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        Timeline timeline{clock};
        clock.Advance(100s);
        const auto theirs = [&](Timeline::time_point t) {
            return StampDating::StampOf(t + row.ahead);
        };
        // Asked now; the server reads its clock `link` later; the answer is in `link` after.
        const auto asked = clock.Now();
        timeline.Dating().ReadStampClock(StampDating::kNamedClock, theirs(asked + row.link), asked,
                                         asked + 2 * row.link);
        clock.Advance(5s);
        if (row.lopsided > 0ms) {
            const auto again = clock.Now();
            timeline.Dating().ReadStampClock(StampDating::kNamedClock, theirs(again + row.link),
                                             again, again + 2 * row.link + row.lopsided);
            clock.Advance(5s);
        }
        // A press that reaches the program late: by the link, and by the link and a stall.
        for (const auto late : {row.link, row.link + 1500ms}) {
            const auto made = clock.Now();
            clock.Advance(late);
            const auto error = timeline.Dating().MadeAt(theirs(made)) - made;
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(error).count(), 0)
                << "ms late, reaching the program " << late.count() << " ms after it was made";
            clock.Advance(2s);
        }
    }
}

// The window system's clock set back under a running program (a display server restarted):
// its stamps would be older than the program; they are learnt afresh.
TEST(Timeline, AWindowSystemClockSetBackIsLearntAfresh) {
    ManualClock clock;
    Timeline timeline{clock};
    clock.Advance(100s);
    const auto theirs = [&](std::chrono::milliseconds ahead, std::chrono::milliseconds ago) {
        return StampDating::StampOf(clock.Now() + ahead - ago);
    };
    EXPECT_EQ(clock.Now() - timeline.Dating().MadeAt(theirs(7s, 0ms)), 0ms);
    clock.Advance(1s);
    EXPECT_EQ(clock.Now() - timeline.Dating().MadeAt(theirs(7s, 400ms)), 400ms);
    clock.Advance(1s);
    // Now 3 minutes behind: the first stamp is taken as made now, the next as it says.
    EXPECT_EQ(clock.Now() - timeline.Dating().MadeAt(theirs(-3min, 0ms)), 0ms);
    clock.Advance(1s);
    EXPECT_EQ(clock.Now() - timeline.Dating().MadeAt(theirs(-3min, 250ms)), 250ms);
}

// A clock the program reads itself, which the window system's stamps are taken to be on (a
// Wayland compositor's presentation clock): a reading dates even the first press the
// program sees, made in a stall. A stamp ahead of a reading by more than the reading can
// be out, or older than the program by it, says they are not on that clock after all;
// readings are no longer used, and the stamps date presses as they would without them.
TEST(Timeline, AClockReadItselfDatesTheFirstPressUnlessStampsGainsayIt) {
    for (const std::chrono::milliseconds ahead : {0ms, 5000ms, -3600000ms}) {
        SCOPED_TRACE("stamps " + std::to_string(ahead.count()) + " ms ahead of the clock read");
        ManualClock clock;
        Timeline timeline{clock};
        clock.Advance(100s);
        const auto read = [&] {
            timeline.Dating().ReadStampClock(StampDating::kNamedClock,
                                             StampDating::StampOf(clock.Now()), clock.Now(),
                                             clock.Now());
        };
        const auto stampOf = [&](Timeline::time_point t) {
            return StampDating::StampOf(t + ahead);
        };
        read();
        const auto first = clock.Now();
        clock.Advance(1300ms);  // the first press is read after a stall
        const auto dated = timeline.Dating().MadeAt(stampOf(first));
        if (ahead == 0ms) {
            EXPECT_EQ(dated, first);
        } else {
            EXPECT_EQ(dated, clock.Now()) << "a stamp it gainsays is dated when it is read";
        }
        // A press read at once, then presses read 300 ms late, each after a reading.
        clock.Advance(2s);
        EXPECT_EQ(timeline.Dating().MadeAt(stampOf(clock.Now())), clock.Now());
        for (int press = 0; press < 3; ++press) {
            clock.Advance(2s);
            read();
            const auto made = clock.Now();
            clock.Advance(300ms);
            EXPECT_EQ(timeline.Dating().MadeAt(stampOf(made)), made) << "press " << press;
        }
    }
}

// A compositor that names no clock for its stamps (KWin 5.27): its mouse's stamps are on
// the monotonic clock, its fake input's on the wall clock. The program reads both at each
// take-in; once a stamp agrees with one, presses read late are dated by it, the first
// included. Learnt from stamps alone, every press read late would set the offset by its own
// lateness, and the first press's lateness would date later presses as read.
TEST(Timeline, PressesReadLateAreDatedByTheClockTheirStampsAgreeWith) {
    // Input made at `made`, reaching the program at `read`, after a stall.
    struct Press {
        std::chrono::milliseconds made, read;
        std::int16_t button;
    };
    struct Row {
        const char* what;
        std::vector<Press> presses;
        std::chrono::milliseconds end;
        Count left, right;
    };
    // Each press after the first: in a stall, made 200 ms before the program comes back, a
    // tick of the mover's clock due 50 ms before then: the tick is the other side's.
    const std::vector<Row> rows{
        {"the first press read 1.25 s late, then three each 200 ms late",
         {{700ms, 1950ms, kLeftPlayerMoved},
          {3850ms, 4050ms, kRightPlayerMoved},
          {6850ms, 7050ms, kLeftPlayerMoved},
          {9850ms, 10050ms, kRightPlayerMoved}},
         11500ms,
         5,
         6},
        {"the first press in a 2.8 s stall, then one 2.3 s into a 2.5 s stall",
         {{300ms, 3050ms, kRightPlayerMoved}, {6700ms, 9050ms, kLeftPlayerMoved}},
         9500ms,
         6,
         3},
    };
    constexpr auto kWallAhead = std::chrono::milliseconds{1'765'432'109'876};
    for (const bool wall : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(wall ? "stamps on the wall clock: " : "on the monotonic: ") +
                         row.what);
            Game game;
            StampDating& dating = game.timeline.Dating();
            const auto read = [&] {
                const auto now = game.clock.Now();
                dating.ReadStampClock(StampDating::kMonotonicGuess, StampDating::StampOf(now), now,
                                      now);
                dating.ReadStampClock(StampDating::kWallGuess,
                                      StampDating::StampOf(now + kWallAhead), now, now);
            };
            const auto stampOf = [&](Timeline::time_point t) {
                return StampDating::StampOf(wall ? t + kWallAhead : t);
            };
            read();
            for (const Press& press : row.presses) {
                game.RunUntil(game.t0 + press.made - 100ms);
                game.clock.Set(game.t0 + press.read);  // stalled meanwhile
                read();
                game.timeline.Input(&game, dating.MadeAt(stampOf(game.t0 + press.made)),
                                    game.Press(press.button));
            }
            game.RunUntil(game.t0 + row.end);
            EXPECT_EQ(game.state.LeftCount, row.left);
            EXPECT_EQ(game.state.RightCount, row.right);
        }
    }
}

// Stamps on a clock that is neither guess (a compositor started after the program, say,
// counting from its own start) agree with neither: presses are dated from the stamps alone,
// exactly once a press has been read at once.
TEST(Timeline, GuessesTheStampsGainsayAreNotUsed) {
    for (const std::chrono::seconds ahead : {-2400s, 5s, 1200s}) {
        SCOPED_TRACE(std::to_string(ahead.count()) + " s ahead of the monotonic clock");
        ManualClock clock;
        Timeline timeline{clock};
        StampDating& dating = timeline.Dating();
        clock.Advance(15min);
        const auto read = [&] {
            dating.ReadStampClock(StampDating::kMonotonicGuess, StampDating::StampOf(clock.Now()),
                                  clock.Now(), clock.Now());
            dating.ReadStampClock(StampDating::kWallGuess,
                                  StampDating::StampOf(clock.Now() + 24h * 20000), clock.Now(),
                                  clock.Now());
        };
        const auto stampOf = [&](Timeline::time_point t) {
            return StampDating::StampOf(t + ahead);
        };
        read();
        const auto made = clock.Now();
        clock.Advance(1300ms);
        EXPECT_EQ(dating.MadeAt(stampOf(made)), clock.Now()) << "the first press, as read";
        clock.Advance(2s);
        read();
        EXPECT_EQ(dating.MadeAt(stampOf(clock.Now())), clock.Now()) << "a press read at once";
        clock.Advance(2s);
        read();
        EXPECT_EQ(dating.MadeAt(stampOf(clock.Now() - 300ms)), clock.Now() - 300ms);
    }
}
