// SPDX-License-Identifier: MIT
#include "support/clock_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

#include "platform/qt/widgets.h"
#include "platform/sdl2/wave_player.h"
#include "platform/timeline.h"

namespace testing_ui {

namespace {
// A point inside each part of the window, in window coordinates at 96 DPI.
QPoint PointAt96Dpi(const QString& where) {
    if (where == "LeftTime1") return {150, 70};
    if (where == "righttime1") return {560, 70};
    if (where == "Message") return {300, 190};
    if (where == "gap left of the buttons") return {320, 80};
    if (where == "gap under the buttons") return {360, 140};
    if (where == "corner under the left face") return {20, 200};
    if (where == "Command1") return {368, 64};
    if (where == "Command2") return {368, 112};
    qFatal("no point for %s", qPrintable(where));
}
}  // namespace

bool ShowsFaceOrStandIn(const QFont& font, const QString& face, const QString& standIn) {
    const QString shown = QFontInfo(font).family();
    const bool installed = QFontDatabase::families().contains(face, Qt::CaseInsensitive);
    return shown == (installed ? face : standIn);
}

void ClockWindow::Open(Time time) {
    platform::TheTimeline().SetClock(time == Time::Manual
                                         ? static_cast<const platform::SteadyClock&>(clock)
                                         : platform::RealClock());
    form = std::make_unique<tempolino::ClockForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
}

void ClockWindow::CloseAll() {
    form.reset();  // with it the About and Help window it opened
    platform::sdl2::WaitForPlayerIdle();
}

QWidget* ClockWindow::Window() const { return platform::qt::WidgetOf(*form); }

QWidget* ClockWindow::Child(const char* name) const {
    auto* child = Window()->findChild<QWidget*>(QString::fromLatin1(name));
    if (!child) qFatal("no child %s", name);
    return child;
}

QPoint ClockWindow::PointOn(const QString& where) const {
    return PointAt96Dpi(where) * (Window()->logicalDpiY() / 96.0);
}

void ClockWindow::Press(const QString& where, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(Window()->windowHandle(), button, modifiers, PointOn(where));
}

QString ClockWindow::Face(const char* name) const {
    return static_cast<QLabel*>(Child(name))->text();
}

void ClockWindow::Pass(std::chrono::milliseconds time) {
    platform::Timeline& timeline = platform::TheTimeline();
    const auto until = clock.Now() + time;
    while (auto wake = timeline.NextWake()) {
        if (*wake > until) break;
        clock.Set(std::max(*wake, clock.Now()));
        timeline.CatchUp();
    }
    clock.Set(until);
}

unsigned long ClockWindow::ClicksSoFar() {
    platform::sdl2::WaitForPlayerIdle();
    return platform::sdl2::PlayerStatus().handed;
}

}  // namespace testing_ui
