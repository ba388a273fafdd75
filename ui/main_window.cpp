#include "ui/main_window.h"

#include <QLabel>

#include "platform/events.h"
#include "platform/fixed_rate_timer.h"
#include "platform/forms.h"
#include "platform/mouse_down.h"
#include "platform/push_button.h"
#include "platform/random.h"
#include "platform/screen_saver.h"
#include "sound/click.h"
#include "ui/about_window.h"
#include "ui/opening_message.h"
#include "ui/pawn_icon.h"

namespace tempolino {

namespace {
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
constexpr std::int16_t kClickResource = 101;
}  // namespace

ClockForm::ClockForm() {
    setObjectName(QStringLiteral("ClockForm"));
    platform::MakeFixedWindow(this, QStringLiteral("Tempolino"), PawnIcon(), 11100, 3345);

    const QFont faceFont = platform::StandInFont(QStringLiteral("Times New Roman"), 99.75, false);
    const QFont buttonFont = platform::StandInFont(QStringLiteral("MS Sans Serif"), 12, true);
    const QFont messageFont = platform::StandInFont(QStringLiteral("MS Sans Serif"), 12, false);

    LeftTime1 = platform::AddLabel(this, QStringLiteral("LeftTime1"), QStringLiteral("00:00"),
                                   faceFont, {0, 0, 4695, 2175});
    righttime1 = platform::AddLabel(this, QStringLiteral("righttime1"), QStringLiteral("00:00"),
                                    faceFont, {6360, 0, 4695, 2175});
    Command1 = platform::AddButton(this, QStringLiteral("Command1"), QStringLiteral("Reset Clock"),
                                   buttonFont, {4920, 600, 1215, 735});
    Command2 = platform::AddButton(this, QStringLiteral("Command2"), QStringLiteral("Help"),
                                   buttonFont, {4920, 1440, 1215, 495});
    Message = platform::AddLabel(this, QStringLiteral("Message"), ToQString(OpeningMessage(1)),
                                 messageFont, {3120, 2280, 7935, 975});
    setTabOrder(Command1, Command2);
    Command1->setFocus();

    auto* mouseDown = new platform::MouseDown(this);
    mouseDown->Watch(this, [this](auto... args) { Form_MouseDown(args...); });
    mouseDown->Watch(LeftTime1, [this](auto... args) { LeftTime1_MouseDown(args...); });
    mouseDown->Watch(righttime1, [this](auto... args) { righttime1_MouseDown(args...); });
    mouseDown->Watch(Message, [this](auto... args) { Message_MouseDown(args...); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        platform::AnswerInput(this, Command1->LastInputStamp(), [this] { Command1_Click(); });
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        platform::AnswerInput(this, Command2->LastInputStamp(), [this] { Command2_Click(); });
    });

    clock_.PlayClick = [] { Module1::PlayClick(kClickResource); };
    keepAwake_ = new platform::ScreenSaverInhibitor(QStringLiteral("Tempolino"),
                                                    QStringLiteral("A clock is running"), this);

    Timer1 = new platform::FixedRateTimer(this, std::chrono::seconds(1));
    Timer2 = new platform::FixedRateTimer(this, std::chrono::seconds(1));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &platform::FixedRateTimer::Timer, this, &ClockForm::Timer1_Timer);
    connect(Timer2, &platform::FixedRateTimer::Timer, this, &ClockForm::Timer2_Timer);

    Form_Load();
}

ClockForm::~ClockForm() { platform::ForgetWindow(this); }

void ClockForm::closeEvent(QCloseEvent* event) {
    // The window stays in memory until the program ends (a handler of it may still be
    // running when it closes), but from now on nothing reaches it.
    platform::ForgetWindow(this);
    keepAwake_->SetInhibited(false);
    QWidget::closeEvent(event);
}

void ClockForm::Form_Load() {
    platform::Randomize();
    Message->setText(ToQString(OpeningMessage(MessageNumber(platform::Rnd()))));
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
    LeftTime1->setText(ToQString(clock_.LeftTime1));
    righttime1->setText(ToQString(clock_.righttime1));
    RunningSideChanged();
}

void ClockForm::RunningSideChanged() {
    // A tick of the side that is not running changes nothing: such ticks need not wake the
    // program, so a stopped clock costs nothing at all. The timers keep their phase.
    Timer1->SetQuiet(clock_.RunningSide != Side::Left);
    Timer2->SetQuiet(clock_.RunningSide != Side::Right);
    keepAwake_->SetInhibited(clock_.RunningSide != Side::None);
}

void ClockForm::Command2_Click() { AboutForm::ShowSingle(); }

void ClockForm::Timer1_Timer() {
    clock_.Timer1_Timer();
    LeftTime1->setText(ToQString(clock_.LeftTime1));
}

void ClockForm::Timer2_Timer() {
    clock_.Timer2_Timer();
    righttime1->setText(ToQString(clock_.righttime1));
}

}  // namespace tempolino
