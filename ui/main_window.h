// The clock window: two large faces, "Reset Clock", "Help", the opening message, and the
// two one-second timers that count the running side.
#pragma once

#include <QWidget>
#include <cstdint>

#include "clock/clock_state.h"

class QLabel;

namespace platform {
class FixedRateTimer;
class PushButton;
class ScreenSaverInhibitor;
}  // namespace platform

namespace tempolino {

class ClockForm : public QWidget {
    Q_OBJECT
  public:
    ClockForm();
    ~ClockForm() override;

    const ClockState& Clock() const { return clock_; }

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

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The body shared by the four mouse-down handlers: a press that ends a move.
    void PressSwitch(std::int16_t Button, std::int16_t Shift, float X, float Y);
    // Only the running side's timer needs to tick, and a running clock keeps the screen
    // awake while a stopped one lets it blank.
    void RunningSideChanged();

    ClockState clock_;
    QLabel* LeftTime1;
    QLabel* righttime1;
    platform::PushButton* Command1;
    platform::PushButton* Command2;
    QLabel* Message;
    platform::FixedRateTimer* Timer1;
    platform::FixedRateTimer* Timer2;
    platform::ScreenSaverInhibitor* keepAwake_;
};

}  // namespace tempolino
