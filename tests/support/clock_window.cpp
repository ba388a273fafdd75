// SPDX-License-Identifier: MIT
#include "support/clock_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

#include "platform/qt/widgets.h"
#include "platform/sound_servers/wave_player.h"
#include "platform/timeline.h"
#include "support/window_tables.h"

namespace testing_ui {

// Drives the real clock form in tests. Open chooses the clock the timeline runs on and shows the
// form; the other members reach its window through that form, so they need Open first and fail
// after CloseAll. A press finds its place by name in a table, scaled to the window's DPI, and Pass
// runs the timeline forward on the manual clock.
QRect BoxOf(const QString& where, int dpi) {
    // The tests' one table of the window's places, read once.
    static const auto twips = testing_tables::ReadPlaces(TEMPOLINO_CLOCK_WINDOW_TABLE);
    const auto place = twips.find(where.toStdString());
    if (place == twips.end()) qFatal("no place %s in the table", qPrintable(where));
    const testing_tables::Twips& box = place->second;
    // There are 1440 twips to the inch, so 300 twips give 20 pixels at 96 DPI and 25 at 120. Each
    // value is rounded by itself.
    auto px = [dpi](int value) { return qRound(value * dpi / 1440.0); };
    return {px(box.left), px(box.top), px(box.width), px(box.height)};
}

// Gathers every mismatch, so one failure names them all; an empty string means the window passed.
QString NotFixedWithCloseBoxOnly(const QWidget* window, const QString& title, QSize size) {
    if (!window) return QStringLiteral("no window");
    QStringList wrong;
    if (window->windowTitle() != title) wrong << QStringLiteral("titled ") + window->windowTitle();
    if (window->size() != size) wrong << QStringLiteral("another size");
    if (window->minimumSize() != window->maximumSize()) wrong << QStringLiteral("resizable");
    const Qt::WindowFlags flags = window->windowFlags();
    if (!(flags & Qt::WindowCloseButtonHint)) wrong << QStringLiteral("no close box");
    if (flags & Qt::WindowMinimizeButtonHint) wrong << QStringLiteral("a minimize box");
    if (flags & Qt::WindowMaximizeButtonHint) wrong << QStringLiteral("a maximize box");
    if (window->windowIcon().isNull()) wrong << QStringLiteral("no icon");
    return wrong.join(QStringLiteral(", "));
}

// QFontInfo tells the family really used, so the expected name depends on whether this machine has
// the face.
bool ShowsFaceOrStandIn(const QFont& font, const QString& face, const QString& standIn) {
    const QString shown = QFontInfo(font).family();
    const bool installed = QFontDatabase::families().contains(face, Qt::CaseInsensitive);
    return shown == (installed ? face : standIn);
}

void ClockWindow::Open(Time time) {
    // Set before the form is built, so its constructor already finds the chosen clock.
    platform::TheTimeline().SetClock(time == Time::Manual
                                         ? static_cast<const platform::SteadyClock&>(clock)
                                         : platform::RealClock());
    form = std::make_unique<tempolino::ClockForm>();
    form->Show();
    // On failure QVERIFY only returns from Open; the caller carries on.
    QVERIFY(QTest::qWaitForWindowActive(Window()));
}

void ClockWindow::CloseAll() {
    form.reset();  // with it the About and Help window it opened
    platform::sound_servers::WaitForPlayerIdle();
}

QWidget* ClockWindow::Window() const { return platform::qt::WidgetOf(*form); }

QWidget* ClockWindow::Child(const char* name) const {
    auto* child = Window()->findChild<QWidget*>(QString::fromLatin1(name));
    if (!child) qFatal("no child %s", name);
    return child;
}

QPoint ClockWindow::PointOn(const QString& where) const {
    return BoxOf(where, Window()->logicalDpiY()).center();
}

void ClockWindow::Press(const QString& where, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers) {
    // Sent to the native window, so Qt itself picks the widget under the point.
    QTest::mouseClick(Window()->windowHandle(), button, modifiers, PointOn(where));
}

QString ClockWindow::Face(const char* name) const {
    // The cast is unchecked: the name must belong to a QLabel.
    return static_cast<QLabel*>(Child(name))->text();
}

void ClockWindow::Pass(std::chrono::milliseconds time) {
    testing_time::RunUntil(platform::TheTimeline(), clock, clock.Now() + time);
}

unsigned long ClockWindow::ClicksSoFar() {
    // Without this wait, clicks still queued for the worker could be missed.
    platform::sound_servers::WaitForPlayerIdle();
    return platform::sound_servers::PlayerStatus().handed;
}

}  // namespace testing_ui
