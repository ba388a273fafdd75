// SPDX-License-Identifier: MIT
// A clock window for a test, on the Qt backend, with the helpers the window tests share.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>

#include "support/manual_clock.h"
#include "ui/main_window.h"

class QFont;
class QWidget;

namespace testing_ui {

// Whether `font` shows the face the program names, where that face is installed, or else
// its Liberation stand-in.
bool ShowsFaceOrStandIn(const QFont& font, const QString& face, const QString& standIn);

// A control's or a place's box in the clock window, from the tests' table of its places
// (clock_window.tsv, in twips), in pixels at `dpi`.
QRect BoxOf(const QString& where, int dpi = 96);

// What a top-level window of the program is not, as its title and size say: "" where it is
// titled `title`, `size` and fixed, with a close box and an icon but no minimize or
// maximize box; else what differs.
QString NotFixedWithCloseBoxOnly(const QWidget* window, const QString& title, QSize size);

class ClockWindow {
  public:
    // On a clock the test moves by hand, so the window's real one-second timers never
    // tick behind the test's back; or on the real clock.
    enum class Time { Manual, Real };

    ClockWindow() = default;
    ClockWindow(const ClockWindow&) = delete;
    ClockWindow& operator=(const ClockWindow&) = delete;

    // Opens a clock window and waits until it is shown and active.
    void Open(Time time = Time::Manual);
    // Closes every window the test opened and lets the clicks it made finish.
    void CloseAll();

    // The clock window's own widget, and the widget of one of its objects.
    QWidget* Window() const;
    QWidget* Child(const char* name) const;

    // A press of `button` in the middle of a control or place of the window's table:
    // "LeftTime1", "righttime1", "Message", "Command1", "Command2", or a gap between them.
    void Press(const QString& where, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {});
    // The place's point in window coordinates, at the window's DPI.
    QPoint PointOn(const QString& where) const;
    QString Face(const char* name) const;

    // Time passes on the manual clock, and the loop delivers each tick as it falls due.
    void Pass(std::chrono::milliseconds time);

    // Clicks handed to the player so far, once it has dealt with them.
    static unsigned long ClicksSoFar();

    std::unique_ptr<tempolino::ClockForm> form;
    testing_time::ManualClock clock;
};

}  // namespace testing_ui
