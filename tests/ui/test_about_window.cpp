// SPDX-License-Identifier: MIT
// The About and Help window, opened from the clock window's Help button.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "support/clock_window.h"

using tempolino::Side;

namespace {

// The About and Help windows on the screen.
QList<QWidget*> OpenAboutWindows() {
    // Gathers the windows afresh from Qt on each call. A closed window that still exists fails the
    // visibility test, so the list counts what the user can see, not what is in memory.
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "AboutForm" && w->isVisible()) open << w;
    }
    return open;
}

}  // namespace

// Qt Test runs the private slots. ClockWindow is a private base, so the tests call its Press, Face
// and form directly; QObject has to stay the first base for moc.
class AboutWindowTest : public QObject, testing_ui::ClockWindow {
    Q_OBJECT

    void ClickHelp() { Press("Command2"); }
    // Null both when no About window shows and when several do, so a non-null result also proves
    // that there is exactly one.
    QWidget* OnlyAbout() {
        const auto open = OpenAboutWindows();
        return open.size() == 1 ? open.first() : nullptr;
    }

  private slots:
    // Runs before each test function and each data row, so the eight rows of objects() each get a
    // new clock window.
    void init() { Open(); }
    void cleanup() { CloseAll(); }

    void windowIsFixedWithCloseBoxOnly() {
        ClickHelp();
        QWidget* about = OnlyAbout();
        // The helper answers with an empty string when all is as wanted, so a failure prints what
        // differs.
        QCOMPARE(testing_ui::NotFixedWithCloseBoxOnly(about, QStringLiteral("About and Help"),
                                                      QSize(394, 459)),
                 QString());
        // A modal window would keep presses from the clock window while the help is open.
        QVERIFY(!about->isModal());
    }

    void objects_data() {
        // Column names and types must match the QFETCH lines in objects(), which look them up at
        // run time.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        // The points, bold and text of this row are never read: objects() returns after checking
        // the picture.
        QTest::newRow("Picture1") << "Picture1" << QRect(32, 8, 33, 33) << 0.0 << false
                                  << QString();
        // Only the start of this label's text is compared, so more may follow the version.
        QTest::newRow("Label2") << "Label2" << QRect(88, 8, 249, 33) << 8.25 << true
                                << "Tempolino 1.1";
        // The empty text is not compared; objects() asks instead for one full stop, at the very
        // end.
        QTest::newRow("Label3") << "Label3" << QRect(88, 40, 265, 33) << 8.25 << true << QString();
        QTest::newRow("Label1(4)") << "Label1(4)" << QRect(8, 104, 385, 49) << 12.0 << false
                                   << "This program is intended to use to count time for a chess "
                                      "game.  It works the way a chess clock works.  ";
        QTest::newRow("Label1(0)")
            << "Label1(0)" << QRect(8, 160, 385, 65) << 12.0 << false
            << "Clicking the left mouse button indicates that the left player has moved and the "
               "left clock will stop counting and the right clock will begin counting.";
        QTest::newRow("Label1(1)")
            << "Label1(1)" << QRect(8, 232, 385, 65) << 12.0 << false
            << "Clicking the right mouse button indicates that the right player has moved and the "
               "right clock will stop counting and the left clock will begin counting.";
        QTest::newRow("Label1(2)")
            << "Label1(2)" << QRect(8, 304, 385, 65) << 12.0 << false
            << "Reset Clock button will reset the time back to 00:00 for both clocks.  The game "
               "will start when either the left or the right mouse buttons is clicked.";
        QTest::newRow("Label1(3)")
            << "Label1(3)" << QRect(8, 376, 385, 65) << 12.0 << true
            << "Warning:  The mouse cursor must be inside the tempolino interface (program) for "
               "the mouse clicks to be recorded by the program";
    }
    void objects() {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        ClickHelp();
        QWidget* about = OnlyAbout();
        QVERIFY(about);
        auto* label = about->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), pixels);
        if (name == "Picture1") {
            // The picture is 32 pixels square although its box is 33.
            QCOMPARE(label->pixmap().size(), QSize(32, 32));
            return;
        }
        QVERIFY(testing_ui::ShowsFaceOrStandIn(label->font(), "MS Sans Serif", "Liberation Sans"));
        QCOMPARE(label->font().pointSizeF(), points);
        QCOMPARE(label->font().bold(), bold);
        QVERIFY(label->wordWrap());
        if (name == "Label2") {
            QVERIFY(label->text().startsWith(text));
        } else if (name == "Label3") {
            QVERIFY(label->text().endsWith('.') && label->text().count('.') == 1);
        } else {
            QCOMPARE(label->text(), text);
        }
        // Everything shows: the wrapped text fits inside its box.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        // The rectangle measured in is as wide as the label but 10000 high, so only the wrapping
        // sets the height. Label1(4), for example, fails if its lines need more than 49 pixels.
        QVERIFY2(needed.height() <= label->height(), qPrintable(QString::number(needed.height())));
    }

    void helpKeepsOneWindowAndReopensAfterClose() {
        ClickHelp();
        // A QPointer turns null when its widget is deleted, which a comparison of addresses could
        // not show: a new window may get the old address.
        QPointer<QWidget> first = OnlyAbout();
        QVERIFY(first);
        ClickHelp();
        QCOMPARE(OpenAboutWindows().size(), 1);
        QCOMPARE(OnlyAbout(), first.data());

        // Closing takes the window off the screen at once. That the old object is gone is checked
        // only after the next click.
        first->close();
        QVERIFY(OpenAboutWindows().isEmpty());
        ClickHelp();  // a new window, in its initial state
        QVERIFY(first.isNull());
        QVERIFY(OnlyAbout());
        QVERIFY(OnlyAbout()->isVisible());
    }

    void clocksKeepCountingWhileItIsOpenAndFocused() {
        // init() opened a window on the manual clock, which stands still unless moved, so it is
        // replaced by one on the real clock.
        CloseAll();
        Open(Time::Real);  // the window's own timers, on the real clock
        // The right button says that the right player has moved, so the left side runs.
        Press("righttime1", Qt::RightButton);
        QCOMPARE(form->Clock().RunningSide, Side::Left);
        ClickHelp();
        QWidget* about = OnlyAbout();
        QVERIFY(about);
        about->activateWindow();
        // The count must be seen while the focus is away from the clock window, so wait until the
        // About window really has it.
        QVERIFY(QTest::qWaitForWindowActive(about));
        // The next tick comes within a second.
        QTRY_COMPARE_WITH_TIMEOUT(Face("LeftTime1"), QStringLiteral("00:01"), 2500);
        QCOMPARE(Face("righttime1"), QStringLiteral("00:00"));
    }

    void pressesAndKeysInsideItDoNothing() {
        ClickHelp();
        QWidget* about = OnlyAbout();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // Taken after the Help press, so that only clicks caused inside the About window could
        // change the count.
        const unsigned long before = ClicksSoFar();
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            // The points fall on Label1(0), on Label2, and below Label1(3), whose box ends at 376
            // + 65 = 441: text, heading and bare background.
            for (QPoint at : {QPoint(50, 200), QPoint(200, 20), QPoint(380, 450)}) {
                QTest::mouseClick(about->windowHandle(), button, {}, at);
            }
        }
        for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
            QTest::keyClick(about->windowHandle(), Qt::Key(key));
        }
        QCOMPARE(ClicksSoFar(), before);
        QCOMPARE(form->Clock().RunningSide, Side::None);
        // Escape and the other keys have not closed the window either.
        QCOMPARE(OnlyAbout(), about);
    }

    // The program ends when its last window closes, whichever that is.
    void programRunsUntilBothWindowsAreClosed_data() {
        QTest::addColumn<bool>("mainFirst");
        QTest::newRow("clock window closed first") << true;
        QTest::newRow("about window closed first") << false;
    }
    void programRunsUntilBothWindowsAreClosed() {
        QFETCH(bool, mainFirst);
        ClickHelp();
        QWidget* about = OnlyAbout();
        QVERIFY(about);
        QWidget* first = mainFirst ? Window() : about;
        QWidget* second = mainFirst ? about : Window();

        // main() turns this off for the other tests; here the closing of the last window must end
        // exec().
        QApplication::setQuitOnLastWindowClosed(true);
        bool runningAfterFirstClosed = false;
        // Fires once exec() is running, so the close is handled inside the event loop.
        QTimer::singleShot(0, first, &QWidget::close);
        // Proves that the loop outlived the first close: had the program quit then, exec() would
        // also return 0, but this would not have run and the flag would still be false.
        QTimer::singleShot(300, second, [&] {
            runningAfterFirstClosed = true;
            second->close();
        });
        QTimer giveUp;
        // If the last close does not end the loop, this ends it after five seconds with status 1,
        // so the test fails instead of hanging.
        giveUp.callOnTimeout(qApp, [] { QCoreApplication::exit(1); });
        giveUp.start(5000);
        const int status = QApplication::exec();
        giveUp.stop();
        // Restored before the checks, because a failing QCOMPARE leaves the function at once and
        // the setting would stay on for later tests.
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(status, 0);
        QVERIFY(runningAfterFirstClosed);
        // Both forms are kept until the program ends, as main keeps its clock window.
        QVERIFY(!form->IsOpen());
        QVERIFY(!about->isVisible());
    }
};

int main(int argc, char** argv) {
    platform::Application app(argc, argv, {"tempolino", "test", "org.tempolino.tempolino"});
    // The tests close all their windows again and again, which must not ask the application to
    // quit.
    QApplication::setQuitOnLastWindowClosed(false);
    AboutWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_about_window.moc"
