// SPDX-License-Identifier: MIT
// When input was made, from the window system's stamps: on a clock the tests move by hand,
// alone and with the timeline that orders the input and the clock core's ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clock/clock_state.h"
#include "platform/events.h"
#include "platform/stamp_dating.h"
#include "platform/timeline.h"
#include "support/game_timing.h"
#include "support/manual_clock.h"

using namespace std::chrono_literals;
using platform::StampDating;
using platform::Timeline;
using tempolino::Count;
using testing_time::Game;
using testing_time::kLeftPlayerMoved;
using testing_time::kRightPlayerMoved;
using testing_time::ManualClock;
using Duration = std::chrono::steady_clock::duration;

namespace {}  // namespace

// The moment input was made, from its stamp: milliseconds on the steady clock, cut to 32
// bits. Anything that cannot be such a stamp gives the time of handling.
TEST(StampDating, InputTimeComesFromItsStampWhenItCanBeOne) {
    using std::chrono::milliseconds;
    const Duration wrap = milliseconds(std::int64_t{1} << 32);
    struct Row {
        const char* what;
        Duration now;  // since the epoch of the steady clock
        std::optional<std::uint32_t> stamp;
        Duration madeBeforeNow;
    };
    const Duration late = 40 * wrap + 100s;  // the dating started 100 s before this
    const std::vector<Row> rows{
        {"a stamp 250 ms ago", late, StampDating::StampOf(StampDating::time_point(late - 250ms)),
         250ms},
        {"a stamp 99 s ago", late, StampDating::StampOf(StampDating::time_point(late - 99s)), 99s},
        {"no stamp", late, std::nullopt, 0ms},
        {"a zero stamp: the first millisecond after the wrap", 41 * wrap + 30ms, 0u, 30ms},
        {"a stamp 5 ms ahead", late, StampDating::StampOf(StampDating::time_point(late + 5ms)),
         0ms},
        {"a stamp from before the program", late,
         StampDating::StampOf(StampDating::time_point(late - 101s)), 0ms},
        {"a stamp on another clock", late, 123456u, 0ms},
        {"across the wrap of the stamps", 41 * wrap + 30ms, 0xFFFFFFEC, 50ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        clock.Set(StampDating::time_point(row.now - 100s));
        StampDating dating{clock};
        clock.Set(StampDating::time_point(row.now));
        const auto madeAt = dating.MadeAt(row.stamp, StampDating::StampOf(clock.Now()));
        EXPECT_EQ(clock.Now() - madeAt, row.madeBeforeNow);
    }
}

TEST(StampDating, InputTimesNeverGoBackwards) {
    ManualClock clock;
    StampDating dating{clock};
    clock.Advance(10s);
    const auto stampNow = StampDating::StampOf(clock.Now());
    const auto first = dating.MadeAt(stampNow - 100, stampNow);
    EXPECT_EQ(dating.MadeAt(stampNow - 300, stampNow), first);
    EXPECT_EQ(dating.MadeAt(std::nullopt, stampNow), clock.Now());
}

// A window system whose clock is not the program's: an X server in another time namespace
// or on another machine, or one started long after the program. Every press is charged at
// the time it was made, whether or not the window system was asked its time.
TEST(StampDating, StampsOnAnotherClockAreMappedOntoOurs) {
    struct Row {
        const char* what;
        std::chrono::milliseconds ahead;  // the window system's clock minus ours
    };
    const std::vector<Row> rows{
        {"20 s behind", -20s},     {"20 s ahead", 20s},
        {"10 min behind", -10min}, {"10 min ahead", 10min},
        {"the same clock", 0ms},   {"started after the program, reads 3 s", 0ms},
    };
    for (const Row& row : rows) {
        for (const bool asked : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (asked ? ", asked its time" : ""));
            Game game;
            // The offset between the clocks, in stamps: ours minus the window system's.
            const bool restarted = std::string(row.what).starts_with("started");
            const auto behind = restarted ? game.t0.time_since_epoch() - 3s
                                          : std::chrono::steady_clock::duration(-row.ahead);
            const auto stampOf = [&](StampDating::time_point t) {
                return StampDating::StampOf(t - behind);
            };
            const auto input = [&](StampDating::time_point madeAt, std::function<void()> handler) {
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

// A stamp of 0 is the first millisecond after the window system's clock wrapped, not a
// missing stamp.
TEST(StampDating, AStampOfZeroOnAnotherClockIsAStamp) {
    ManualClock clock;
    StampDating dating{clock};
    clock.Advance(100s);
    dating.ReadStampClock(StampDating::kNamedClock, 0xFFFFFFF6, clock.Now() - 20ms,
                          clock.Now() - 20ms);  // 10 ms before its wrap
    EXPECT_EQ(clock.Now() - dating.MadeAt(0u), 10ms);
}

// A display served over a link that takes `link` each way, its clock `ahead` of ours: the
// program asks the server the time (the answer is stamped half-way through the round trip)
// and a player presses, the press reaching the program `link` after it was made. Readings
// are placed at the middle of their round trips, so the press is dated when it was made,
// whatever the link; the shortest round trip seen decides when another is lopsided.
TEST(StampDating, ADisplayOverASlowLinkDatesPressesWhenTheyWereMade) {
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
        StampDating dating{clock};
        clock.Advance(100s);
        const auto theirs = [&](StampDating::time_point t) {
            return StampDating::StampOf(t + row.ahead);
        };
        // Asked now; the server reads its clock `link` later; the answer is in `link` after.
        const auto asked = clock.Now();
        dating.ReadStampClock(StampDating::kNamedClock, theirs(asked + row.link), asked,
                              asked + 2 * row.link);
        clock.Advance(5s);
        if (row.lopsided > 0ms) {
            const auto again = clock.Now();
            dating.ReadStampClock(StampDating::kNamedClock, theirs(again + row.link), again,
                                  again + 2 * row.link + row.lopsided);
            clock.Advance(5s);
        }
        // A press that reaches the program late: by the link, and by the link and a stall.
        for (const auto late : {row.link, row.link + 1500ms}) {
            const auto made = clock.Now();
            clock.Advance(late);
            const auto error = dating.MadeAt(theirs(made)) - made;
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(error).count(), 0)
                << "ms late, reaching the program " << late.count() << " ms after it was made";
            clock.Advance(2s);
        }
    }
}

// The window system's clock set back under a running program (a display server restarted):
// its stamps would be older than the program; they are learnt afresh.
TEST(StampDating, AWindowSystemClockSetBackIsLearntAfresh) {
    ManualClock clock;
    StampDating dating{clock};
    clock.Advance(100s);
    const auto theirs = [&](std::chrono::milliseconds ahead, std::chrono::milliseconds ago) {
        return StampDating::StampOf(clock.Now() + ahead - ago);
    };
    EXPECT_EQ(clock.Now() - dating.MadeAt(theirs(7s, 0ms)), 0ms);
    clock.Advance(1s);
    EXPECT_EQ(clock.Now() - dating.MadeAt(theirs(7s, 400ms)), 400ms);
    clock.Advance(1s);
    // Now 3 minutes behind: the first stamp is taken as made now, the next as it says.
    EXPECT_EQ(clock.Now() - dating.MadeAt(theirs(-3min, 0ms)), 0ms);
    clock.Advance(1s);
    EXPECT_EQ(clock.Now() - dating.MadeAt(theirs(-3min, 250ms)), 250ms);
}

// A clock the program reads itself, which the window system's stamps are taken to be on (a
// Wayland compositor's presentation clock): a reading dates even the first press the
// program sees, made in a stall. A stamp ahead of a reading by more than the reading can
// be out, or older than the program by it, says they are not on that clock after all;
// readings are no longer used, and the stamps date presses as they would without them.
TEST(StampDating, AClockReadItselfDatesTheFirstPressUnlessStampsGainsayIt) {
    for (const std::chrono::milliseconds ahead : {0ms, 5000ms, -3600000ms}) {
        SCOPED_TRACE("stamps " + std::to_string(ahead.count()) + " ms ahead of the clock read");
        ManualClock clock;
        StampDating dating{clock};
        clock.Advance(100s);
        const auto read = [&] {
            dating.ReadStampClock(StampDating::kNamedClock, StampDating::StampOf(clock.Now()),
                                  clock.Now(), clock.Now());
        };
        const auto stampOf = [&](StampDating::time_point t) {
            return StampDating::StampOf(t + ahead);
        };
        read();
        const auto first = clock.Now();
        clock.Advance(1300ms);  // the first press is read after a stall
        const auto dated = dating.MadeAt(stampOf(first));
        if (ahead == 0ms) {
            EXPECT_EQ(dated, first);
        } else {
            EXPECT_EQ(dated, clock.Now()) << "a stamp it gainsays is dated when it is read";
        }
        // A press read at once, then presses read 300 ms late, each after a reading.
        clock.Advance(2s);
        EXPECT_EQ(dating.MadeAt(stampOf(clock.Now())), clock.Now());
        for (int press = 0; press < 3; ++press) {
            clock.Advance(2s);
            read();
            const auto made = clock.Now();
            clock.Advance(300ms);
            EXPECT_EQ(dating.MadeAt(stampOf(made)), made) << "press " << press;
        }
    }
}

// A compositor that names no clock for its stamps (KWin 5.27): its mouse's stamps are on
// the monotonic clock, its fake input's on the wall clock. The program reads both at each
// take-in; once a stamp agrees with one, presses read late are dated by it, the first
// included. Learnt from stamps alone, every press read late would set the offset by its own
// lateness, and the first press's lateness would date later presses as read.
TEST(StampDating, PressesReadLateAreDatedByTheClockTheirStampsAgreeWith) {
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
            const auto stampOf = [&](StampDating::time_point t) {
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
// exactly once a press has been read at once. Stamps 12 minutes behind a guess, in a program
// that has run for longer, could be on it, but older than any input a loop is slow to read:
// the guess is not believed for them.
TEST(StampDating, GuessesTheStampsGainsayAreNotUsed) {
    for (const std::chrono::seconds ahead : {-2400s, -720s, 5s, 1200s}) {
        SCOPED_TRACE(std::to_string(ahead.count()) + " s ahead of the monotonic clock");
        ManualClock clock;
        StampDating dating{clock};
        clock.Advance(30min);
        const auto read = [&] {
            dating.ReadStampClock(StampDating::kMonotonicGuess, StampDating::StampOf(clock.Now()),
                                  clock.Now(), clock.Now());
            dating.ReadStampClock(StampDating::kWallGuess,
                                  StampDating::StampOf(clock.Now() + 24h * 20000), clock.Now(),
                                  clock.Now());
        };
        const auto stampOf = [&](StampDating::time_point t) {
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
