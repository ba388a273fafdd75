// SPDX-License-Identifier: MIT
// The clock window: two large faces, "Reset Clock", "Help", the opening message, and the
// two one-second timers that count the running side.
#pragma once

#include <cstdint>
#include <memory>

#include "clock/clock_state.h"
#include "platform/forms.h"

namespace tempolino {

class AboutForm;

class ClockForm : public platform::Form {
  public:
    ClockForm();
    ~ClockForm() override;

    const ClockState& Clock() const { return clock_; }

    // The form's objects, top to bottom and left to right.
    platform::Label LeftTime1;
    platform::Label righttime1;
    platform::CommandButton Command1;
    platform::CommandButton Command2;
    platform::Label Message;
    platform::Timer Timer1;
    platform::Timer Timer2;

    // The handlers, each named after its object and event.
    void Form_Load();
    void Form_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void LeftTime1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void righttime1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Message_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Command1_Click();
    void Command2_Click();
    void Timer1_Timer();
    void Timer2_Timer();

  private:
    // The body shared by the four mouse-down handlers: a press that ends a move.
    void PressSwitch(std::int16_t Button, std::int16_t Shift, float X, float Y);
    // Only the running side's timer needs to tick, and a running clock keeps the screen
    // awake while a stopped one lets it blank.
    void RunningSideChanged();

    ClockState clock_;
    platform::KeepAwake keepAwake_;
    std::unique_ptr<AboutForm> about_;  // the one About and Help window, once opened
};

}  // namespace tempolino
