// SPDX-License-Identifier: MIT
// While a clock runs, the window asks the desktop to keep the screen on, through the
// freedesktop ScreenSaver interface on a real session bus (started by the test fixture).
// The service is a small recorder of our own, on its own bus connection.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "support/clock_window.h"


namespace {

int warnings = 0;
void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ++warnings;
        fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

class ScreenSaverRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    QStringList calls;
    uint nextCookie = 41;
    bool holdReplies = false;  // answer Inhibit only when the test says so
    QList<QPair<QDBusMessage, uint>> held;

    void AnswerHeld() {
        for (const auto& [call, cookie] : held)
            QDBusConnection(QStringLiteral("recorder")).send(call.createReply(cookie));
        held.clear();
    }

  public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 / %2 -> %3").arg(application, reason).arg(++nextCookie);
        if (holdReplies) {
            setDelayedReply(true);
            held << qMakePair(message(), nextCookie);
        }
        return nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class KeepScreenAwakeTest : public QObject, testing_ui::ClockWindow {
    Q_OBJECT

    ScreenSaverRecorder recorder;
    QDBusConnection service = QDBusConnection(QString());

    // Lets the bus carry what was sent (waiting for `expected` calls, then a little
    // longer for any more), and returns what the service has seen.
    QStringList Calls(int expected) {
        (void)QTest::qWaitFor([&] { return recorder.calls.size() >= expected; }, 3000);
        QTest::qWait(50);
        return recorder.calls;
    }

  private slots:
    void initTestCase() {
        qInstallMessageHandler(CountWarnings);
        if (qEnvironmentVariableIsSet("TEMPOLINO_TEST_NO_BUS")) return;
        service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "recorder");
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject("/org/freedesktop/ScreenSaver", &recorder,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.ScreenSaver"));
    }
    void init() {
        recorder.calls.clear();
        warnings = 0;
        Open();
    }
    void cleanup() {
        CloseAll();
        QTest::qWait(100);  // what the closing window sent arrives before the next test
    }

    void heldWhileAClockRunsAndReleasedOnReset() {
        if (!service.isConnected()) QSKIP("needs the session bus");
        Press("Message", Qt::MiddleButton);  // no clock runs: nothing to hold
        QCOMPARE(Calls(0), QStringList());

        Press("LeftTime1", Qt::LeftButton);
        Press("LeftTime1", Qt::RightButton);  // still running, the other side
        Press("righttime1", Qt::LeftButton);
        QCOMPARE(Calls(1), QStringList{"Inhibit Tempolino / A clock is running -> 42"});

        Press("Command1");
        QCOMPARE(Calls(2).last(), QStringLiteral("UnInhibit 42"));

        Press("righttime1", Qt::RightButton);
        QCOMPARE(Calls(3).last(), QStringLiteral("Inhibit Tempolino / A clock is running -> 43"));
        QCOMPARE(warnings, 0);
    }

    void releasedWhenTheWindowCloses() {
        if (!service.isConnected()) QSKIP("needs the session bus");
        Press("LeftTime1", Qt::LeftButton);
        QCOMPARE(Calls(1).size(), 1);
        form->Close();
        QCOMPARE(Calls(2).last(), QStringLiteral("UnInhibit %1").arg(recorder.nextCookie));
    }

    // A Reset that comes before the service has answered still ends with nothing held.
    void resetBeforeTheAnswerStillReleases() {
        if (!service.isConnected()) QSKIP("needs the session bus");
        Press("LeftTime1", Qt::LeftButton);
        Press("Command1");
        const QStringList calls = Calls(2);
        QVERIFY(calls.first().startsWith("Inhibit"));
        QCOMPARE(calls.last(), QStringLiteral("UnInhibit %1").arg(recorder.nextCookie));
    }

    // The window goes while the service has not answered yet: what it holds is released
    // once the answer comes.
    void releasedWhenTheAnswerComesAfterTheWindowWent_data() {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("window closed") << false;
        QTest::newRow("window destroyed") << true;
    }
    void releasedWhenTheAnswerComesAfterTheWindowWent() {
        if (!service.isConnected()) QSKIP("needs the session bus");
        QFETCH(bool, destroyed);
        recorder.holdReplies = true;
        Press("LeftTime1", Qt::LeftButton);
        QCOMPARE(Calls(1).size(), 1);
        if (destroyed) {
            form.reset();
        } else {
            form->Close();
        }
        QTest::qWait(100);
        recorder.holdReplies = false;
        recorder.AnswerHeld();
        QCOMPARE(Calls(2).last(), QStringLiteral("UnInhibit %1").arg(recorder.nextCookie));
    }

    // With no service on the bus, or no bus at all, the clock works and says nothing.
    void withoutAServiceTheClockGoesOnQuietly() {
        if (service.isConnected()) service.unregisterService("org.freedesktop.ScreenSaver");
        Press("LeftTime1", Qt::LeftButton);
        QTest::qWait(200);
        Press("Command1");
        Press("LeftTime1", Qt::RightButton);
        QTest::qWait(200);
        QCOMPARE(form->Clock().RunningSide, tempolino::Side::Left);
        QCOMPARE(recorder.calls, QStringList());
        QCOMPARE(warnings, 0);
        if (service.isConnected()) QVERIFY(service.registerService("org.freedesktop.ScreenSaver"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    KeepScreenAwakeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_keep_screen_awake.moc"
