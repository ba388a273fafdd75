// SPDX-License-Identifier: MIT
#include "clock/clock_state.h"

namespace tempolino {

namespace {
void AppendTwoDigits(std::string& text, Count value) {
    if (value < 10) text += '0';
    text += std::to_string(value);
}
}  // namespace

std::string ClockText(Count seconds) {
    std::string text;
    // Minutes are not carried into hours: 3725 seconds gives 62 and 5, so "62:05", and 6000 gives
    // "100:00".
    AppendTwoDigits(text, seconds / 60);
    text += ':';
    AppendTwoDigits(text, seconds % 60);
    return text;
}

// Leaves the texts on the faces as they are; Command1_Click is the one that also rewrites them.
void ClockState::Start() {
    RunningSide = Side::None;
    LeftCount = 0;
    RightCount = 0;
}

void ClockState::PressSwitch(std::int16_t Button, std::int16_t /*Shift*/, float /*X*/,
                             float /*Y*/) {
    // The click comes before the switch because it may run other handlers: a Reset answered inside
    // it clears the counts first, and this press then still sets the side that runs.
    if (PlayClick) PlayClick();
    // The player who pressed has moved, so the other one's clock runs.
    switch (Button) {
        case platform::kLeftButton:
            RunningSide = Side::Right;
            break;
        case platform::kRightButton:
            RunningSide = Side::Left;
            break;
        default:
            break;
    }
}

void ClockState::Command1_Click() {
    RunningSide = Side::None;
    LeftCount = 0;
    RightCount = 0;
    LeftTime1 = "00:00";
    righttime1 = "00:00";
}

void ClockState::Timer1_Timer() {
    // A tick for a side that is not running changes neither count nor text.
    if (RunningSide != Side::Left) return;
    ++LeftCount;
    LeftTime1 = ClockText(LeftCount);
}

void ClockState::Timer2_Timer() {
    if (RunningSide != Side::Right) return;
    ++RightCount;
    righttime1 = ClockText(RightCount);
}

}  // namespace tempolino
