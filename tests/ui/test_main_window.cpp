// SPDX-License-Identifier: MIT
// The clock window on Qt's offscreen platform, driven as a person would: presses on the
// window, clicks and keys on its buttons. Ticks are driven directly.
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QPointingDevice>
#include <QtTest>
#include <chrono>
#include <map>
#include <thread>

#include <unistd.h>

#include "platform/qt/twips.h"
#include "platform/timeline.h"
#include "support/clock_window.h"
#include "support/window_tables.h"
#include "ui/main_window.h"
#include "ui/opening_message.h"

using namespace std::chrono_literals;
using tempolino::ClockForm;
using tempolino::Side;

namespace {

// Queues a mouse event as the window system does, to be delivered by the event loop.
void PostMouse(QWindow* window, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QPointF(at), QPointF(window->mapToGlobal(at)), held, button, type);
}

// The same, stamped with the time the window system gives it (milliseconds).
void PostMouseAt(QWindow* window, ulong stamp, QEvent::Type type, Qt::MouseButton button, QPoint at,
                 Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, stamp, QPointF(at), QPointF(window->mapToGlobal(at)), held, button, type,
        modifiers);
}

// The waits of one thread of this process so far: its voluntary context switches.
long VoluntarySwitchesOf(pid_t thread) {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(thread));
    if (!status.open(QIODevice::ReadOnly)) qFatal("no status of thread %d", int(thread));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
    }
    qFatal("no voluntary_ctxt_switches");
}

// Lets the event loop run until everything posted so far has been answered.
void ProcessAll() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

void PostClick(QWindow* window, Qt::MouseButton button, QPoint at) {
    PostMouse(window, QEvent::MouseButtonPress, button, at);
    PostMouse(window, QEvent::MouseButtonRelease, button, at);
}

}  // namespace

class MainWindowTest : public QObject, testing_ui::ClockWindow {
    Q_OBJECT

    template <typename T>
    T* Child(const char* name) {
        return static_cast<T*>(ClockWindow::Child(name));
    }

    // A row's action of a behaviour table, as the window system would deliver it.
    void Do(const testing_tables::Action& action) {
        static const auto places = testing_tables::ReadPlaces(TEMPOLINO_CLOCK_WINDOW_TABLE);
        static QPointingDevice* const screen = QTest::createTouchDevice();
        QWindow* window = Window()->windowHandle();
        if (action.verb == "key") {
            Key(window, action.spots.at(0).place);
            ProcessAll();
            return;
        }
        std::vector<QPoint> at;
        for (const auto& spot : action.spots) {
            const auto p = testing_tables::PointOf(places, spot, Window()->logicalDpiY());
            at.emplace_back(p.x, p.y);
        }
        if (action.verb == "touch" || action.verb == "long") {
            QTest::touchEvent(window, screen).press(0, at[0], window);
            if (action.verb == "long") QTest::qWait(1500);
            QTest::touchEvent(window, screen).release(0, at[0], window);
        } else if (action.verb == "two") {
            QTest::touchEvent(window, screen).press(0, at[0], window);
            QTest::touchEvent(window, screen).stationary(0).press(1, at[1], window);
            QTest::touchEvent(window, screen).release(0, at[0], window).release(1, at[1], window);
        } else if (action.verb == "frame") {
            QTest::touchEvent(window, screen).press(0, at[0], window).press(1, at[1], window);
            QTest::touchEvent(window, screen).release(0, at[0], window).release(1, at[1], window);
        } else if (action.verb == "pen") {
            Pen(window, at[0]);
        } else {
            Mouse(window, testing_tables::MouseOf(action.verb), at[0]);
        }
        ProcessAll();
    }
    static void Key(QWindow* window, const std::string& name) {
        static const std::map<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
            {"space", {Qt::Key_Space, {}}},
            {"Return", {Qt::Key_Return, {}}},
            {"KP_Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
            {"Tab", {Qt::Key_Tab, {}}}};
        const auto key = keys.find(name);
        if (key == keys.end()) qFatal("no key %s in the test", name.c_str());
        QTest::keyClick(window, key->second.first, key->second.second);
    }
    // A press and release, or for a double click the window system's own sequence: press,
    // release, press, release, stamped close together, which Qt makes a double click of.
    static void Mouse(QWindow* window, const testing_tables::Mouse& mouse, QPoint at) {
        const Qt::MouseButton button = mouse.button == "left"     ? Qt::LeftButton
                                       : mouse.button == "right"  ? Qt::RightButton
                                       : mouse.button == "middle" ? Qt::MiddleButton
                                                                  : Qt::NoButton;
        if (button == Qt::NoButton) qFatal("not a mouse press in the test's table");
        Qt::KeyboardModifiers modifiers;
        if (mouse.shift) modifiers |= Qt::ShiftModifier;
        if (mouse.ctrl) modifiers |= Qt::ControlModifier;
        if (mouse.alt) modifiers |= Qt::AltModifier;
        if (mouse.doubleApartMs == 0) {
            QTest::mouseClick(window, button, modifiers, at);
            return;
        }
        QVERIFY(mouse.doubleApartMs < QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const ulong t = static_cast<ulong>(QDateTime::currentMSecsSinceEpoch());
        const ulong apart = static_cast<ulong>(mouse.doubleApartMs);
        for (ulong press : {t, t + apart}) {
            PostMouseAt(window, press, QEvent::MouseButtonPress, button, at, modifiers);
            PostMouseAt(window, press + 20, QEvent::MouseButtonRelease, button, at, modifiers);
        }
    }
    static void Pen(QWindow* window, QPoint at) {
        static QPointingDevice* const pen = [] {
            auto* device = new QPointingDevice(
                QStringLiteral("test pen"), 1, QInputDevice::DeviceType::Stylus,
                QPointingDevice::PointerType::Pen,
                QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
            QWindowSystemInterface::registerInputDevice(device);
            return device;
        }();
        const QPointF global = window->mapToGlobal(QPointF(at));
        for (Qt::MouseButtons held : {Qt::MouseButtons(Qt::LeftButton), Qt::MouseButtons()}) {
            QWindowSystemInterface::handleTabletEvent(
                window, static_cast<ulong>(QDateTime::currentMSecsSinceEpoch()), pen, QPointF(at),
                global, held, held ? 0.8 : 0.0, 0, 0, 0.0, 0.0, 0);
        }
    }

  private slots:
    void init() { Open(); }
    void cleanup() { CloseAll(); }

    void windowIsFixedWithCloseBoxOnly() {
        QCOMPARE(testing_ui::NotFixedWithCloseBoxOnly(Window(), QStringLiteral("Tempolino"),
                                                      testing_ui::BoxOf("ClockForm").size()),
                 QString());
        QCOMPARE(Window()->windowIcon().availableSizes().value(0), QSize(32, 32));
    }

    void objectsAreWhereTheyBelong_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("left face") << "LeftTime1"
                                   << "Times New Roman"
                                   << "Liberation Serif" << 99.75 << false;
        QTest::newRow("right face") << "righttime1"
                                    << "Times New Roman"
                                    << "Liberation Serif" << 99.75 << false;
        QTest::newRow("Reset Clock") << "Command1"
                                     << "MS Sans Serif"
                                     << "Liberation Sans" << 12.0 << true;
        QTest::newRow("Help") << "Command2" << "MS Sans Serif" << "Liberation Sans" << 12.0 << true;
        QTest::newRow("message") << "Message"
                                 << "MS Sans Serif"
                                 << "Liberation Sans" << 12.0 << false;
    }
    // Where each object is: its box in the tests' table of places (twips, 15 to a pixel).
    void objectsAreWhereTheyBelong() {
        if (Window()->logicalDpiY() != 96) QSKIP("pixel figures hold at 96 DPI");
        QFETCH(QString, name);
        const QRect pixels = testing_ui::BoxOf(name);
        QFETCH(QString, face);
        QFETCH(QString, standIn);
        QFETCH(double, points);
        QFETCH(bool, bold);
        auto* widget = Window()->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), pixels);
        QVERIFY(testing_ui::ShowsFaceOrStandIn(widget->font(), face, standIn));
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().bold(), bold);
    }

    // Every box is its twips at the screen's DPI (CTest runs this at 120 and 144 DPI).
    void objectsScaleWithTheScreen() {
        const int dpi = qEnvironmentVariableIntValue("TEMPOLINO_TEST_DPI");
        if (dpi == 0) QSKIP("run at another DPI by CTest");
        QCOMPARE(Window()->logicalDpiY(), dpi);
        QCOMPARE(Window()->size(), testing_ui::BoxOf("ClockForm", dpi).size());
        for (const char* name : {"LeftTime1", "righttime1", "Command1", "Command2", "Message"}) {
            QCOMPARE(Child<QWidget>(name)->geometry(), testing_ui::BoxOf(name, dpi));
        }
        QCOMPARE(QFontInfo(Child<QWidget>("LeftTime1")->font()).pixelSize(),
                 qRound(99.75 * dpi / 72));
    }

    void labelsAreLeftTopWrappedAndTakeNoFocus() {
        for (const char* name : {"LeftTime1", "righttime1", "Message"}) {
            auto* label = Child<QLabel>(name);
            QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            QCOMPARE(label->frameShape(), QFrame::NoFrame);
        }
    }

    // Layout and fonts scale together: at any DPI the start text fits its face and the
    // long caption fits its button on two lines. (CTest runs this at 96, 120 and 144 DPI.)
    void textsFitAtThisDpi() {
        qInfo("at %d DPI", Window()->logicalDpiY());
        auto* face = Child<QLabel>("LeftTime1");
        const QFontMetrics faceMetrics(face->font());
        QVERIFY2(faceMetrics.horizontalAdvance("00:00") <= face->width(),
                 qPrintable(QString("00:00 is %1 px, the face %2 px at %3 DPI")
                                .arg(faceMetrics.horizontalAdvance("00:00"))
                                .arg(face->width())
                                .arg(Window()->logicalDpiY())));
        // Digits have no descenders: the ink ends at the baseline.
        QVERIFY(faceMetrics.ascent() + faceMetrics.tightBoundingRect("00:00").bottom() <=
                face->height());

        auto* reset = Child<QPushButton>("Command1");
        const QFontMetrics buttonMetrics(reset->font());
        const QRect inside = reset->rect().adjusted(2, 2, -2, -2);
        const QRect text =
            buttonMetrics.boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, "Reset Clock");
        QVERIFY(inside.contains(text));
        QCOMPARE(qRound(double(text.height()) / buttonMetrics.lineSpacing()), 2);
        QVERIFY(buttonMetrics.horizontalAdvance("Reset Clock") > inside.width());
    }

    void startsStoppedAtZeroWithAQuotation() {
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:00"));
        QCOMPARE(Face("righttime1"), QStringLiteral("00:00"));
        QCOMPARE(Child<QPushButton>("Command1")->text(), QStringLiteral("Reset Clock"));
        QCOMPARE(Child<QPushButton>("Command2")->text(), QStringLiteral("Help"));
        QCOMPARE(form->Clock().RunningSide, Side::None);
        const QString message = Face("Message");
        QVERIFY(std::any_of(
            tempolino::kOpeningMessages.begin(), tempolino::kOpeningMessages.end(),
            [&](std::string_view m) { return message == QString::fromUtf8(m.data(), m.size()); }));
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>("Command1"));
    }

    // The window's behaviour tables, the rows both backends pass: by mouse and keyboard
    // (window.tsv) and by touch and pen (touch.tsv), through Qt's own delivery of each kind
    // of event to the window.
    void behavesAsItsTablesSay_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        for (const char* table : {TEMPOLINO_WINDOW_TABLE, TEMPOLINO_TOUCH_TABLE}) {
            const auto rows = testing_tables::ReadRows(table);
            const QString name = QFileInfo(QString::fromUtf8(table)).fileName();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                QTest::addRow("%s: given %s, when %s", qPrintable(name), rows[i].given.c_str(),
                              rows[i].when.c_str())
                    << QString::fromUtf8(table) << static_cast<int>(i);
            }
        }
    }
    void behavesAsItsTablesSay() {
        QFETCH(QString, table);
        QFETCH(int, row);
        const auto r = testing_tables::ReadRows(table.toStdString()).at(row);
        for (const auto& action : r.givenActions) Do(action);
        ProcessAll();
        const unsigned long before = ClicksSoFar();
        for (const auto& action : r.whenActions) Do(action);
        ProcessAll();
        const Side runs = r.runs == "left"    ? Side::Left
                          : r.runs == "right" ? Side::Right
                                              : Side::None;
        QCOMPARE(form->Clock().RunningSide, runs);
        QCOMPARE(ClicksSoFar() - before, static_cast<unsigned long>(r.clicks));
        const auto* about = QApplication::activeWindow();
        QCOMPARE(about && about->windowTitle() == QStringLiteral("About and Help"), r.aboutOpen);
    }

    // A press is a move and nothing else: neither face's count changes with it, whether
    // it keeps the running clock, is on a button, or switches the clock.
    void aPressLeavesBothCountsAlone() {
        Press("righttime1", Qt::RightButton);  // the left clock runs
        Pass(65s);
        const std::pair<const char*, Qt::MouseButton> presses[] = {{"LeftTime1", Qt::RightButton},
                                                                   {"Command1", Qt::RightButton},
                                                                   {"Command2", Qt::MiddleButton},
                                                                   {"Message", Qt::LeftButton}};
        for (const auto& [where, button] : presses) {
            Press(where, button);
            QCOMPARE(Face("LeftTime1"), QStringLiteral("01:05"));
            QCOMPARE(Face("righttime1"), QStringLiteral("00:00"));
        }
        QCOMPARE(form->Clock().RunningSide, Side::Right);
    }

    void ticksCountOnlyTheRunningSideAndLeaveTheMessage() {
        const QString message = Face("Message");
        form->Timer1_Timer();
        form->Timer2_Timer();
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:00"));
        QCOMPARE(Face("righttime1"), QStringLiteral("00:00"));

        Press("righttime1");  // left player moved: right runs
        for (int i = 0; i < 61; ++i) {
            form->Timer1_Timer();
            form->Timer2_Timer();
        }
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:00"));
        QCOMPARE(Face("righttime1"), QStringLiteral("01:01"));

        Press("Message", Qt::RightButton);  // right player moved: left runs
        form->Timer1_Timer();
        form->Timer2_Timer();
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:01"));
        QCOMPARE(Face("righttime1"), QStringLiteral("01:01"));

        Press("Command1");
        form->Timer1_Timer();
        form->Timer2_Timer();
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:00"));
        QCOMPARE(Face("righttime1"), QStringLiteral("00:00"));
        QCOMPARE(Face("Message"), message);
    }

    // A hundred minutes do not fit: the face keeps its size and shows what fits.
    // Every count is whole on its face: where it is wider than the face (past 99 minutes,
    // or with a wider stand-in font) the font shrinks just enough; elsewhere it is the
    // face's own. CTest runs this at 120 and 144 DPI, and with only DejaVu fonts too.
    void everyCountIsWholeOnItsFace_data() {
        QTest::addColumn<QString>("count");
        QTest::newRow("as the window opens") << QString();
        for (const char* count : {"00:00", "99:59", "100:00", "546:07", "999:59", "10000:00"})
            QTest::newRow(count) << QString::fromLatin1(count);
    }
    void everyCountIsWholeOnItsFace() {
        QFETCH(QString, count);
        auto* face = Child<QLabel>("LeftTime1");
        const bool opening = count.isNull();
        if (opening) count = face->text();  // no count set since the window opened
        const QFont own = platform::qt::StandInFont({"Times New Roman", 99.75, false});
        const qreal room = face->contentsRect().width();
        const qreal ownWidth = QFontMetricsF(own, face).horizontalAdvance(count);
        if (!opening) form->LeftTime1.SetCaption(count.toStdString());
        QCOMPARE(face->text(), count);
        const qreal width = QFontMetricsF(face->font(), face).horizontalAdvance(count);
        QVERIFY2(width <= room, qPrintable(QString("%1 px in %2").arg(width).arg(room)));
        if (ownWidth <= room) {
            QCOMPARE(face->font(), own);
        } else {
            // Just enough: it fills the face but for a few pixels.
            QVERIFY2(width > room - 12, qPrintable(QString("%1 px in %2").arg(width).arg(room)));
        }
        // One line, whole: ink near the left edge, none in the last columns.
        const QImage image = face->grab().toImage();
        auto inkInColumns = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 100) return true;
            return false;
        };
        QVERIFY(inkInColumns(0, image.width() / 8));
        QVERIFY(!inkInColumns(image.width() - 2, image.width()));
        // On one baseline with the other face, which shows its count in its own font: the
        // digits' lowest ink (they have no descenders) on the same row, give or take the
        // pixel each size rounds its glyphs' outline to.
        const auto lowestInk = [](const QImage& shot) {
            for (int y = shot.height() - 1; y >= 0; --y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 100) return y;
            return -1;
        };
        const QImage other = Child<QLabel>("righttime1")->grab().toImage();
        QVERIFY2(std::abs(lowestInk(image) - lowestInk(other)) <= 2,
                 qPrintable(QString("lowest ink at row %1, the other face's at %2")
                                .arg(lowestInk(image))
                                .arg(lowestInk(other))));
        if (!qEnvironmentVariableIsEmpty("TEMPOLINO_TEST_SHOTS")) {
            image.save(qEnvironmentVariable("TEMPOLINO_TEST_SHOTS") + "/face-" +
                       QString::number(Window()->logicalDpiY()) + "dpi-" +
                       (opening ? QStringLiteral("opening") : QString(count).replace(':', '-')) +
                       ".png");
        }
    }

    // The count the clock itself reaches past 99 minutes is whole too.
    void aHundredMinutesOfRunningIsWhole() {
        Press("righttime1", Qt::RightButton);
        Pass(100min);
        auto* face = Child<QLabel>("LeftTime1");
        QCOMPARE(face->text(), QStringLiteral("100:00"));
        QVERIFY(QFontMetricsF(face->font(), face).horizontalAdvance("100:00") <=
                face->contentsRect().width());
    }

    // Presses and clicks made while a press is being handled wait and run after it, in
    // the order they were made.
    void inputQueuedBehindAPressRunsAfterItInOrder() {
        QWindow* window = Window()->windowHandle();
        PostClick(window, Qt::LeftButton, PointOn("righttime1"));   // left player moved
        PostClick(window, Qt::RightButton, PointOn("righttime1"));  // then the right player
        ProcessAll();
        QCOMPARE(form->Clock().RunningSide, Side::Left);

        PostClick(window, Qt::LeftButton, PointOn("LeftTime1"));  // a move...
        PostClick(window, Qt::LeftButton, PointOn("Command1"));   // ...then Reset
        ProcessAll();
        QCOMPARE(form->Clock().RunningSide, Side::None);
    }

    void aFloodOfQueuedPressesIsAnsweredInOrder() {
        const unsigned long before = ClicksSoFar();
        QWindow* window = Window()->windowHandle();
        constexpr int kPresses = 100'000;
        for (int i = 0; i < kPresses; ++i) {
            PostClick(window, i % 2 ? Qt::LeftButton : Qt::RightButton, PointOn("Message"));
        }
        QElapsedTimer timer;
        timer.start();
        ProcessAll();
        qInfo("%d queued presses answered in %lld ms", kPresses, timer.elapsed());
        QCOMPARE(form->Clock().RunningSide, Side::Right);  // the last press was a left one
        QCOMPARE(ClicksSoFar(), before + kPresses);
    }

    // A tick that fell due before a press, but was still waiting when the press came, goes
    // to the side that ran.
    void tickWaitingWhenAPressComesGoesToTheSideThatRan() {
        Press("righttime1", Qt::RightButton);  // the left clock runs
        clock.Advance(1200ms);                 // its first second is due, not yet delivered
        Press("righttime1");                   // left player moved
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:01"));
        QCOMPARE(form->Clock().RunningSide, Side::Right);
        Pass(1s);
        QCOMPARE(Face("righttime1"), QStringLiteral("00:01"));
    }

    // The whole program stalls for 5 s while the left clock runs, and the left player
    // presses 4 s into the stall. Each side gets the seconds that passed while it ran, as
    // the press's own time stamp tells, however late the loop gets to the press and ticks.
    void secondsGoToTheSideThatRanWhileTheLoopWasBlocked() {
        using namespace std::chrono;
        CloseAll();
        const auto t0 = steady_clock::now();  // the timers' phase starts with the window
        Open(Time::Real);
        QWindow* window = Window()->windowHandle();
        const QPoint at = PointOn("Message");
        auto stampAt = [&](steady_clock::duration since) {
            return static_cast<ulong>(static_cast<std::uint32_t>(
                duration_cast<milliseconds>((t0 + since).time_since_epoch()).count()));
        };

        QTest::qWait(static_cast<int>(
            duration_cast<milliseconds>(t0 + 500ms - steady_clock::now()).count()));
        PostMouseAt(window, stampAt(500ms), QEvent::MouseButtonPress, Qt::RightButton, at);
        PostMouseAt(window, stampAt(520ms), QEvent::MouseButtonRelease, Qt::RightButton, at);
        ProcessAll();
        QCOMPARE(form->Clock().RunningSide, Side::Left);

        std::this_thread::sleep_until(t0 + 4500ms);  // blocked from here...
        PostMouseAt(window, stampAt(4500ms), QEvent::MouseButtonPress, Qt::LeftButton, at);
        PostMouseAt(window, stampAt(4520ms), QEvent::MouseButtonRelease, Qt::LeftButton, at);
        std::this_thread::sleep_until(t0 + 5500ms);  // ...to here
        QTest::qWait(100);

        QVERIFY2(steady_clock::now() < t0 + 5900ms, "too slow to tell the seconds apart");
        QCOMPARE(form->Clock().RunningSide, Side::Right);
        QCOMPARE(form->Clock().LeftCount, 4);   // the ticks at 1, 2, 3 and 4 s
        QCOMPARE(form->Clock().RightCount, 1);  // the tick at 5 s
    }

    void closingTheWindowTakesItsTimersWithIt() {
        Press("righttime1", Qt::RightButton);  // the left clock runs
        Pass(2s);
        form->Close();
        QVERIFY(!form->IsOpen());
        QVERIFY(!Window()->isVisible());
        QVERIFY(!platform::TheTimeline().NextWake());
        Pass(5s);
        QCOMPARE(form->Clock().LeftCount, 2);
    }

    // On the real clock: the timers keep the phase they took when the window opened, so
    // the first second of a clock comes on that phase, 0 to 1000 ms after the press.
    void aClockStartsOnItsTimersPhase() {
        using namespace std::chrono;
        CloseAll();
        const auto t0 = steady_clock::now();
        Open(Time::Real);
        QTest::qWait(static_cast<int>(
            duration_cast<milliseconds>(t0 + 1300ms - steady_clock::now()).count()));
        Press("righttime1", Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->Clock().LeftCount == 1, 2000);
        const auto firstSecond = steady_clock::now() - t0;
        QVERIFY2(firstSecond >= 2000ms && firstSecond < 2300ms,
                 qPrintable(QString::number(duration_cast<milliseconds>(firstSecond).count())));
    }

    // While no clock runs, nothing wakes the program: its thread sleeps in the event loop
    // until something happens. (The thread's voluntary context switches count its waits;
    // they are read before the loop is told to quit, so what the quit itself costs, such as
    // a wait on Qt's event queue lock held by a helper the machine set aside, is not
    // counted.)
    void aStoppedClockWakesNothing() {
        CloseAll();
        Open(Time::Real);
        QTest::qWait(200);  // the window has settled
        const pid_t ui = gettid();
        const long before = VoluntarySwitchesOf(ui);
        long woken = 0;
        QEventLoop loop;
        std::thread stop([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            woken = VoluntarySwitchesOf(ui) - before;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        stop.join();
        QVERIFY2(woken <= 2, qPrintable(QString("woken %1 times in 2.5 s").arg(woken)));
    }
};

int main(int argc, char** argv) {
    platform::Application app(argc, argv, {"tempolino", "test", "org.tempolino.tempolino"});
    QApplication::setQuitOnLastWindowClosed(false);  // the tests close windows on purpose
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
