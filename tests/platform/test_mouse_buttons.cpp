// SPDX-License-Identifier: MIT
// The codes a mouse-down carries, which both backends make with these: the shift state of
// the keys held, and the button a touch stands for.
#include <gtest/gtest.h>

#include "platform/mouse_buttons.h"

using platform::ShiftState;
using platform::TouchButton;

TEST(MouseButtons, ShiftStateIsTheSumOfTheKeysHeld) {
    struct Row {
        bool shift, ctrl, alt;
        std::int16_t state;
    };
    for (const Row& row :
         {Row{false, false, false, 0}, Row{true, false, false, 1}, Row{false, true, false, 2},
          Row{false, false, true, 4}, Row{true, true, true, 7}, Row{false, true, true, 6}}) {
        EXPECT_EQ(ShiftState(row.shift, row.ctrl, row.alt), row.state)
            << row.shift << row.ctrl << row.alt;
    }
}

TEST(MouseButtons, ATouchIsTheButtonOfTheHalfItLandsOn) {
    EXPECT_EQ(TouchButton(0, 740), platform::kLeftButton);
    EXPECT_EQ(TouchButton(369.9, 740), platform::kLeftButton);
    EXPECT_EQ(TouchButton(370, 740), platform::kRightButton);  // the middle is the right half's
    EXPECT_EQ(TouchButton(739, 740), platform::kRightButton);
}
