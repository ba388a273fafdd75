// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include "platform/random.h"
#include "sound/click.h"
#include "ui/about_window.h"
#include "ui/opening_message.h"

namespace tempolino {

namespace {
constexpr platform::Font kFaceFont{"Times New Roman", 99.75, false};
constexpr platform::Font kButtonFont{"MS Sans Serif", 12, true};
constexpr platform::Font kMessageFont{"MS Sans Serif", 12, false};
constexpr std::int16_t kClickResource = 101;
}  // namespace

// In twips: left, top, width, height.
ClockForm::ClockForm()
    : Form("ClockForm", "Tempolino", 11100, 3345),
      LeftTime1(*this, "LeftTime1", {0, 0, 4695, 2175}, kFaceFont, "00:00"),
      righttime1(*this, "righttime1", {6360, 0, 4695, 2175}, kFaceFont, "00:00"),
      Command1(*this, "Command1", {4920, 600, 1215, 735}, kButtonFont, "Reset Clock"),
      Command2(*this, "Command2", {4920, 1440, 1215, 495}, kButtonFont, "Help"),
      Message(*this, "Message", {3120, 2280, 7935, 975}, kMessageFont, OpeningMessage(1)),
      Timer1(*this, "Timer1", std::chrono::milliseconds(1000)),
      Timer2(*this, "Timer2", std::chrono::milliseconds(1000)),
      keepAwake_(*this, "Tempolino", "A clock is running") {
    TabOrder({&Command1, &Command2});
    // A long game's count, past 99 minutes, is as readable as a short one's.
    LeftTime1.ShrinkToFit();
    righttime1.ShrinkToFit();

    OnMouseDown([this](auto... args) { Form_MouseDown(args...); });
    LeftTime1.OnMouseDown([this](auto... args) { LeftTime1_MouseDown(args...); });
    righttime1.OnMouseDown([this](auto... args) { righttime1_MouseDown(args...); });
    Message.OnMouseDown([this](auto... args) { Message_MouseDown(args...); });
    Command1.OnClick([this] { Command1_Click(); });
    Command2.OnClick([this] { Command2_Click(); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    Timer2.OnTimer([this] { Timer2_Timer(); });
    clock_.PlayClick = [] { Module1::PlayClick(kClickResource); };

    Form_Load();
}

ClockForm::~ClockForm() = default;

void ClockForm::Form_Load() {
    platform::Randomize();
    Message.SetCaption(OpeningMessage(MessageNumber(platform::Rnd())));
    clock_.Start();
    RunningSideChanged();
}

void ClockForm::PressSwitch(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    clock_.PressSwitch(Button, Shift, X, Y);
    RunningSideChanged();
}

void ClockForm::Form_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    PressSwitch(Button, Shift, X, Y);
}

void ClockForm::LeftTime1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    PressSwitch(Button, Shift, X, Y);
}

void ClockForm::righttime1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    PressSwitch(Button, Shift, X, Y);
}

void ClockForm::Message_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    PressSwitch(Button, Shift, X, Y);
}

void ClockForm::Command1_Click() {
    clock_.Command1_Click();
    LeftTime1.SetCaption(clock_.LeftTime1);
    righttime1.SetCaption(clock_.righttime1);
    RunningSideChanged();
}

void ClockForm::RunningSideChanged() {
    // A tick of the side that is not running changes nothing: such ticks need not wake the
    // program, so a stopped clock costs nothing at all. The timers keep their phase.
    Timer1.SetQuiet(clock_.RunningSide != Side::Left);
    Timer2.SetQuiet(clock_.RunningSide != Side::Right);
    keepAwake_.Set(clock_.RunningSide != Side::None);
}

// One About and Help window: opened afresh once a former one has been closed, else brought
// to the front. It never blocks this one.
void ClockForm::Command2_Click() {
    if (!about_ || !about_->IsOpen()) about_ = std::make_unique<AboutForm>();
    about_->Show();
}

void ClockForm::Timer1_Timer() {
    clock_.Timer1_Timer();
    LeftTime1.SetCaption(clock_.LeftTime1);
}

void ClockForm::Timer2_Timer() {
    clock_.Timer2_Timer();
    righttime1.SetCaption(clock_.righttime1);
}

}  // namespace tempolino
