// SPDX-License-Identifier: MIT
// A clock window's timing without the window: the clock core, its two one-second timers
// started together on a timeline, and only the running side's timer ticking, as the window
// keeps them; all on a clock the test moves by hand.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "clock/clock_state.h"
#include "platform/mouse_buttons.h"
#include "platform/timeline.h"
#include "support/manual_clock.h"

namespace testing_time {

// A press's button, as the player who pressed it: the left button says the left player
// has moved.
constexpr std::int16_t kLeftPlayerMoved = platform::kLeftButton;
constexpr std::int16_t kRightPlayerMoved = platform::kRightButton;

struct Game {
    using time_point = platform::Timeline::time_point;

    ManualClock clock;
    platform::Timeline timeline{clock};
    time_point t0 = clock.Now();  // when the timers started: their phase
    tempolino::ClockState state;
    platform::Timeline::TimerId timer1, timer2;

    Game() {
        using namespace std::chrono_literals;
        timer1 = timeline.AddTimer(this, 1s, [this] { state.Timer1_Timer(); });
        timer2 = timeline.AddTimer(this, 1s, [this] { state.Timer2_Timer(); });
        state.Start();
        Follow();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Follow() {
        timeline.SetQuiet(timer1, state.RunningSide != tempolino::Side::Left);
        timeline.SetQuiet(timer2, state.RunningSide != tempolino::Side::Right);
    }
    std::function<void()> Press(std::int16_t button) {
        return [this, button] {
            state.PressSwitch(button, 0, 0, 0);
            Follow();
        };
    }
    std::function<void()> Reset() {
        return [this] {
            state.Command1_Click();
            Follow();
        };
    }
    // Input made at `madeAt`, reaching the program now with the window system's stamp.
    void Input(time_point madeAt, std::function<void()> handler) {
        using platform::StampDating;
        timeline.Input(this,
                       timeline.Dating().MadeAt(StampDating::StampOf(madeAt),
                                                StampDating::StampOf(clock.Now())),
                       std::move(handler));
    }
    void Now(std::function<void()> handler) { Input(clock.Now(), std::move(handler)); }
    // The loop runs as it should: each wake-up comes when asked for, until `t`.
    void RunUntil(time_point t) { testing_time::RunUntil(timeline, clock, t); }
};

}  // namespace testing_time
