#include "support/clock_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

#include "platform/timeline.h"
#include "platform/wave_player.h"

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
    platform::TheTimeline().SetClock(time == Time::Manual ? static_cast<platform::SteadyClock&>(clock)
                                                          : platform::RealClock());
    form = new tempolino::ClockForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void ClockWindow::CloseAll() {
    delete form;
    qDeleteAll(QApplication::topLevelWidgets());  // an About and Help window Help opened
    platform::WaitForPlayerIdle();
}

QPoint ClockWindow::PointOn(const QString& where) const {
    return PointAt96Dpi(where) * (form->logicalDpiY() / 96.0);
}

void ClockWindow::Press(const QString& where, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(form->windowHandle(), button, modifiers, PointOn(where));
}

QWidget* ClockWindow::Child(const char* name) const {
    auto* child = form->findChild<QWidget*>(QString::fromLatin1(name));
    if (!child) qFatal("no child %s", name);
    return child;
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
    platform::WaitForPlayerIdle();
    return platform::PlayerStatus().handed;
}

}  // namespace testing_ui
