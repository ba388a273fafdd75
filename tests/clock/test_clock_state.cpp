// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "clock/clock_state.h"

using tempolino::ClockState;
using tempolino::ClockText;
using tempolino::Count;
using tempolino::Side;

namespace {

// A started clock whose click is counted rather than sounded.
struct Clock : ClockState {
    int clicks = 0;
    Clock() {
        PlayClick = [this] { ++clicks; };
        Start();
    }
    // One call stands for `times` seconds. Both timers fire in each round, Timer1 for the left and
    // Timer2 for the right, whichever side runs, so the handlers themselves must decide which tick
    // counts.
    void TickBoth(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Timer1_Timer();
            Timer2_Timer();
        }
    }
};

// Reaches the wanted state through a real press instead of writing RunningSide. A press starts the
// opposite side, so the right button gives Left and the left button gives Right; for None the
// clock stays as Start left it.
Clock ClockIn(Side side) {
    Clock clock;
    if (side == Side::Left) clock.PressSwitch(platform::kRightButton, 0, 0, 0);
    if (side == Side::Right) clock.PressSwitch(platform::kLeftButton, 0, 0, 0);
    // The press above has already clicked once; zeroing here lets a test count only its own
    // clicks.
    clock.clicks = 0;
    return clock;
}

// Checks the faces as well as the counts because they are stored apart, and one could be cleared
// without the other. Taking the base type lets it serve a plain ClockState too.
void ExpectStoppedAtZero(const ClockState& clock) {
    EXPECT_EQ(clock.RunningSide, Side::None);
    EXPECT_EQ(clock.LeftCount, 0);
    EXPECT_EQ(clock.RightCount, 0);
    EXPECT_EQ(clock.LeftTime1, "00:00");
    EXPECT_EQ(clock.righttime1, "00:00");
}

const char* Name(Side s) {
    return s == Side::None ? "stopped" : s == Side::Left ? "left" : "right";
}

}  // namespace

TEST(ClockText, WorkedValues) {
    // Minutes are padded to two digits but never roll over into hours: 100 * 60 gives 100:00, and
    // 32767 is 546 * 60 + 7. The last case, 2 to the 40th, needs a count and a minute figure wider
    // than 32 bits.
    const std::vector<std::pair<Count, std::string>> cases{
        {0, "00:00"},
        {7, "00:07"},
        {59, "00:59"},
        {60, "01:00"},
        {599, "09:59"},
        {600, "10:00"},
        {99 * 60 + 59, "99:59"},
        {100 * 60, "100:00"},
        {32767, "546:07"},
        {32768, "546:08"},
        {65536, "1092:16"},
        {Count{1} << 40, "18325193796:16"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(ClockText(count), text) << count;
}

TEST(ClockState, StartsStoppedAtZero) {
    ClockState clock;
    // Values are dirtied first so that the zeros checked below must come from Start and not from
    // the members' initial values.
    clock.RunningSide = Side::Left;
    clock.LeftCount = 5;
    clock.RightCount = 9;
    clock.Start();
    ExpectStoppedAtZero(clock);
}

// Every press clicks once; only codes 1 and 2 switch, whatever the old state and the
// shift keys held, and a press never touches counts or faces.
TEST(ClockState, PressSwitchesByButtonFromEveryState) {
    struct Row {
        std::int16_t button;
        const char* what;
    };
    // Codes 3, 255 and -1 have the bits of both 1 and 2 set, so a switch that tested bits instead
    // of comparing the whole code would fail on them.
    const std::vector<Row> buttons{{platform::kLeftButton, "left"},
                                   {platform::kRightButton, "right"},
                                   {platform::kMiddleButton, "middle"},
                                   {0, "none"},
                                   {3, "left+right"},
                                   {8, "x1"},
                                   {255, "odd"},
                                   {-1, "negative"}};
    const std::vector<std::int16_t> shifts{0, 1, 2, 4, 7};
    for (Side before : {Side::None, Side::Left, Side::Right}) {
        for (const Row& row : buttons) {
            for (std::int16_t shift : shifts) {
                SCOPED_TRACE(std::string(Name(before)) + " + " + row.what + " shift " +
                             std::to_string(shift));
                Clock clock = ClockIn(before);
                // Each count matches its face (61 is 01:01, 125 is 02:05) and the sides differ, so
                // a press that cleared, swapped or redrew anything would show.
                clock.LeftCount = 61;
                clock.RightCount = 125;
                clock.LeftTime1 = "01:01";
                clock.righttime1 = "02:05";
                clock.PressSwitch(row.button, shift, 12.5f, 700.0f);

                // A press for the side that already runs leaves it running: the left button with
                // Right running expects Right again, and still one click.
                const Side expected = row.button == platform::kLeftButton    ? Side::Right
                                      : row.button == platform::kRightButton ? Side::Left
                                                                             : before;
                EXPECT_EQ(clock.RunningSide, expected);
                EXPECT_EQ(clock.clicks, 1);
                EXPECT_EQ(clock.LeftCount, 61);
                EXPECT_EQ(clock.RightCount, 125);
                EXPECT_EQ(clock.LeftTime1, "01:01");
                EXPECT_EQ(clock.righttime1, "02:05");
            }
        }
    }
}

// A tick that runs inside the click (the window processes pending events there) is
// credited to the clock that ran before the press; the press then switches.
TEST(ClockState, TickInsideTheClickGoesToTheSideThatWasRunning) {
    Clock clock = ClockIn(Side::Left);
    // This replaces the counting hook, so each press now delivers one left tick from inside its
    // click.
    clock.PlayClick = [&clock] { clock.Timer1_Timer(); };
    clock.PressSwitch(platform::kRightButton, 0, 0, 0);  // left keeps running
    clock.PressSwitch(platform::kLeftButton, 0, 0, 0);
    // Both ticks find Left running: the first press keeps it there, and the second press's tick
    // comes before its switch. Had the switch come first, the second tick would be dropped and the
    // count would be 1.
    EXPECT_EQ(clock.LeftCount, 2);
    EXPECT_EQ(clock.LeftTime1, "00:02");
    EXPECT_EQ(clock.RunningSide, Side::Right);
    EXPECT_EQ(clock.RightCount, 0);
}

TEST(ClockState, TicksCountOnlyTheRunningSide) {
    struct Row {
        Side running;
        Count left, right;
        const char* leftFace;
        const char* rightFace;
    };
    const std::vector<Row> rows{
        {Side::None, 0, 0, "00:00", "00:00"},
        {Side::Left, 3, 0, "00:03", "00:00"},
        {Side::Right, 0, 3, "00:00", "00:03"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Name(row.running));
        Clock clock = ClockIn(row.running);
        clock.TickBoth(3);
        EXPECT_EQ(clock.LeftCount, row.left);
        EXPECT_EQ(clock.RightCount, row.right);
        EXPECT_EQ(clock.LeftTime1, row.leftFace);
        EXPECT_EQ(clock.righttime1, row.rightFace);
        EXPECT_EQ(clock.clicks, 0);
    }
}

TEST(ClockState, StoppedSideKeepsItsCountAndFaceAndResumesFromThem) {
    Clock clock = ClockIn(Side::Left);
    // 59 rounds and one more left tick make 60 seconds, which crosses the carry into minutes.
    clock.TickBoth(59);
    clock.Timer1_Timer();
    EXPECT_EQ(clock.LeftTime1, "01:00");

    clock.PressSwitch(platform::kLeftButton, 0, 0, 0);  // left player moved: right runs
    // Timer1 fires in these five rounds as well, so the left face holds because its ticks are
    // ignored, not because they are absent.
    clock.TickBoth(5);
    EXPECT_EQ(clock.LeftTime1, "01:00");
    EXPECT_EQ(clock.righttime1, "00:05");

    clock.PressSwitch(platform::kRightButton, 0, 0, 0);
    clock.Timer1_Timer();
    EXPECT_EQ(clock.LeftCount, 61);
    EXPECT_EQ(clock.LeftTime1, "01:01");
    EXPECT_EQ(clock.righttime1, "00:05");
}

// The face is what was last written into it: a count changed behind its back does not
// show until that side's next tick.
TEST(ClockState, FaceChangesOnlyOnItsOwnTickOrReset) {
    Clock clock = ClockIn(Side::Right);
    // 500 would read 08:20 if the left tick, fired while Right runs, redrew its face.
    clock.LeftCount = 500;
    clock.TickBoth();
    EXPECT_EQ(clock.LeftTime1, "00:00");
    EXPECT_EQ(clock.righttime1, "00:01");
}

// Both sides count on through 546:07 (32767 s) and far beyond, the same way.
TEST(ClockState, BothSidesCountPastEveryFixedWidthLimit) {
    // Two ticks carry each start past a 16-bit or 32-bit limit: 32766 becomes 32768, which is 546
    // * 60 + 8.
    const std::vector<std::pair<Count, std::string>> starts{
        {32766, "546:08"},
        {65535, "1092:17"},
        {Count{std::numeric_limits<std::int32_t>::max()}, "35791394:09"},
    };
    for (Side side : {Side::Left, Side::Right}) {
        for (const auto& [start, after] : starts) {
            SCOPED_TRACE(std::string(Name(side)) + " from " + std::to_string(start));
            Clock clock = ClockIn(side);
            (side == Side::Left ? clock.LeftCount : clock.RightCount) = start;
            clock.TickBoth(2);
            EXPECT_EQ(side == Side::Left ? clock.LeftCount : clock.RightCount, start + 2);
            EXPECT_EQ(side == Side::Left ? clock.LeftTime1 : clock.righttime1, after);
        }
    }
    // A century of play in seconds is nowhere near the count's limit.
    static_assert(std::numeric_limits<Count>::max() / (100LL * 366 * 24 * 3600) > 1'000'000);
}

TEST(ClockState, ResetStopsAndClearsFromEveryState) {
    for (Side side : {Side::None, Side::Left, Side::Right}) {
        SCOPED_TRACE(Name(side));
        Clock clock = ClockIn(side);
        // 75 seconds put digits in both the minutes and the seconds of the running side, so Reset
        // has both to clear.
        clock.TickBoth(75);
        clock.Command1_Click();
        ExpectStoppedAtZero(clock);
        EXPECT_EQ(clock.clicks, 0);

        clock.TickBoth(3);  // nothing runs until the next press
        EXPECT_EQ(clock.LeftTime1, "00:00");
        EXPECT_EQ(clock.righttime1, "00:00");
    }
}

TEST(ClockState, ResetAfterTheLeftCountPassed32767StartsFromZero) {
    Clock clock = ClockIn(Side::Left);
    clock.LeftCount = 32767;
    clock.TickBoth(2);
    // 32767 plus two ticks is 32769, or 546:09. The assertion is fatal because the rest proves
    // nothing unless the count really passed the limit.
    ASSERT_EQ(clock.LeftTime1, "546:09");
    clock.Command1_Click();
    EXPECT_EQ(clock.LeftCount, 0);
    // Reset leaves the clock stopped, so without this press the next tick would count for nobody.
    clock.PressSwitch(platform::kRightButton, 0, 0, 0);
    clock.Timer1_Timer();
    EXPECT_EQ(clock.LeftTime1, "00:01");
}

TEST(ClockState, PressWithoutAClickPlayerStillSwitches) {
    // A plain ClockState, because the Clock fixture always installs a click hook and here
    // PlayClick must stay unassigned.
    ClockState clock;
    clock.Start();
    clock.PressSwitch(platform::kLeftButton, 0, 0, 0);
    EXPECT_EQ(clock.RunningSide, Side::Right);
}
