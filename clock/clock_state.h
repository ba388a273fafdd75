// SPDX-License-Identifier: MIT
// The clock core: which clock runs, the two elapsed counts, and the rules for a press,
// Reset and the ticks of the two one-second timers. Standard library only, so the rules
// can be exercised without a display or an audio device. The names (`RunningSide`,
// `PressSwitch`, `Command1_Click`, `Timer1_Timer` ...) are the ones the program was designed
// with: the README's glossary says what each is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The button codes a mouse-down carries, as the platform delivers them: a header of
// constants, so the core stays standard library only.
#include "platform/mouse_buttons.h"

namespace tempolino {

// Seconds as a signed 64-bit number: nine billion years of play before it could overflow,
// so neither side ever runs into a limit. Both sides count alike.
using Count = std::int64_t;

// The text on a clock face: minutes (two digits or more, never capped) and seconds.
std::string ClockText(Count seconds);

// Which clock runs. Only these three values are ever stored.
enum class Side : std::int16_t { None = 0, Left = 1, Right = 2 };

// The main window's clock state. Plain data: the window owns one and feeds it its events.
struct ClockState {
    // Sounds the click at the start of every press; it may run other handlers before it
    // returns (the window processes pending events inside it).
    std::function<void()> PlayClick;

    Side RunningSide = Side::None;
    Count LeftCount = 0;
    Count RightCount = 0;

    // What each face shows: the text last written into it, not derived from the count.
    std::string LeftTime1 = "00:00";
    std::string righttime1 = "00:00";

    // The clock part of the window's load: nothing runs, both counts at zero.
    void Start();
    // A mouse press that ends a move. Only Button is read.
    void PressSwitch(std::int16_t Button, std::int16_t Shift, float X, float Y);
    // "Reset Clock": stops both clocks and clears them.
    void Command1_Click();
    // One tick of the left clock's timer and of the right clock's timer.
    void Timer1_Timer();
    void Timer2_Timer();
};

}  // namespace tempolino
