// SPDX-License-Identifier: MIT
// While a clock runs, the window asks the desktop to keep the screen on: through the desktop
// portal where one answers, else through the freedesktop ScreenSaver service. Both services
// are recorders of our own, on their own connection to a private session bus (started by the
// test fixture).
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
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

const QString kConnection = QStringLiteral("desktop");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

// What the desktop's services were asked, in order, and the answers held back on request.
struct Desktop {
    QStringList calls;
    int next = 41;
    bool holdAnswers = false;
    QList<QPair<QDBusMessage, QVariant>> held;

    void AnswerHeld() {
        for (const auto& [call, answer] : held) {
            QDBusConnection(kConnection).send(call.createReply(answer));
        }
        held.clear();
    }
};

// Answers now, or holds the answer back when the test says so.
template <typename T>
T Answer(Desktop& desktop, QDBusContext& context, T answer) {
    if (desktop.holdAnswers) {
        context.setDelayedReply(true);
        desktop.held << qMakePair(context.message(), QVariant::fromValue(answer));
    }
    return answer;
}

}  // namespace

class ScreenSaverRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    explicit ScreenSaverRecorder(Desktop& desktop) : desktop_(desktop) {}

  public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        const uint cookie = ++desktop_.next;
        desktop_.calls << QStringLiteral("ScreenSaver.Inhibit %1 / %2 -> %3")
                              .arg(application, reason)
                              .arg(cookie);
        return Answer(desktop_, *this, cookie);
    }
    void UnInhibit(uint cookie) {
        desktop_.calls << QStringLiteral("ScreenSaver.UnInhibit %1").arg(cookie);
    }

  private:
    Desktop& desktop_;
};

// The portal hands back a request object for each inhibition; closing it releases it.
class PortalRequestRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
  public:
    explicit PortalRequestRecorder(Desktop& desktop) : desktop_(desktop) {}

  public slots:
    void Close() { desktop_.calls << QStringLiteral("Request.Close %1").arg(message().path()); }

  private:
    Desktop& desktop_;
};

class PortalRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
  public:
    PortalRecorder(Desktop& desktop, PortalRequestRecorder& requests)
        : desktop_(desktop), requests_(requests) {}

  public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/t%1").arg(++desktop_.next);
        QDBusConnection(kConnection)
            .registerObject(path, &requests_, QDBusConnection::ExportAllSlots);
        desktop_.calls << QStringLiteral("Portal.Inhibit '%1' flags %2 '%3' -> %4")
                              .arg(window)
                              .arg(flags)
                              .arg(options.value("reason").toString(), path);
        return Answer(desktop_, *this, QDBusObjectPath(path));
    }

  private:
    Desktop& desktop_;
    PortalRequestRecorder& requests_;
};

class KeepScreenAwakeTest : public QObject, testing_ui::ClockWindow {
    Q_OBJECT

    Desktop desktop;
    ScreenSaverRecorder screenSaver{desktop};
    PortalRequestRecorder requests{desktop};
    PortalRecorder portal{desktop, requests};
    QDBusConnection bus = QDBusConnection(QString());

    // Lets the bus carry what was sent (waiting for `expected` calls, then a little
    // longer for any more), and returns what the services have seen.
    QStringList Calls(int expected) {
        (void)QTest::qWaitFor([&] { return desktop.calls.size() >= expected; }, 3000);
        QTest::qWait(50);
        return desktop.calls;
    }
    // The services the desktop offers in this row: the portal too, or the ScreenSaver only.
    void Offer(bool withPortal) {
        if (withPortal) {
            QVERIFY(bus.registerService(kPortal));
        } else {
            bus.unregisterService(kPortal);
        }
    }
    static void Rows() {
        QTest::addColumn<bool>("portal");
        QTest::newRow("portal") << true;
        QTest::newRow("ScreenSaver, where no portal answers") << false;
    }
    // What asking to keep the screen on, and letting it go, look like in this row.
    static QString Held(bool portal, int n) {
        return portal ? QStringLiteral(
                            "Portal.Inhibit '' flags 8 'A clock is running' -> "
                            "/org/freedesktop/portal/desktop/request/t%1")
                            .arg(n)
                      : QStringLiteral("ScreenSaver.Inhibit Tempolino / A clock is running -> %1")
                            .arg(n);
    }
    static QString Released(bool portal, int n) {
        return portal ? QStringLiteral("Request.Close /org/freedesktop/portal/desktop/request/t%1")
                            .arg(n)
                      : QStringLiteral("ScreenSaver.UnInhibit %1").arg(n);
    }

  private slots:
    void initTestCase() {
        qInstallMessageHandler(CountWarnings);
        if (qEnvironmentVariableIsSet("TEMPOLINO_TEST_NO_BUS")) return;
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject("/org/freedesktop/ScreenSaver", &screenSaver,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kScreenSaver));
    }
    void init() {
        desktop = {};
        warnings = 0;
        Open();
    }
    void cleanup() {
        CloseAll();
        QTest::qWait(100);  // what the closing window sent arrives before the next test
    }

    void heldWhileAClockRunsAndReleasedOnReset_data() { Rows(); }
    void heldWhileAClockRunsAndReleasedOnReset() {
        if (!bus.isConnected()) QSKIP("needs the session bus");
        QFETCH(bool, portal);
        Offer(portal);
        Press("Message", Qt::MiddleButton);  // no clock runs: nothing to hold
        QCOMPARE(Calls(0), QStringList());

        Press("LeftTime1", Qt::LeftButton);
        Press("LeftTime1", Qt::RightButton);  // still running, the other side
        Press("righttime1", Qt::LeftButton);
        QCOMPARE(Calls(1), QStringList{Held(portal, 42)});

        Press("Command1");
        QCOMPARE(Calls(2).last(), Released(portal, 42));

        Press("righttime1", Qt::RightButton);
        QCOMPARE(Calls(3).last(), Held(portal, 43));
        QCOMPARE(warnings, 0);
    }

    void releasedWhenTheWindowCloses_data() { Rows(); }
    void releasedWhenTheWindowCloses() {
        if (!bus.isConnected()) QSKIP("needs the session bus");
        QFETCH(bool, portal);
        Offer(portal);
        Press("LeftTime1", Qt::LeftButton);
        QCOMPARE(Calls(1), QStringList{Held(portal, 42)});
        form->Close();
        QCOMPARE(Calls(2).last(), Released(portal, 42));
    }

    // A Reset that comes before the service has answered still ends with nothing held.
    void resetBeforeTheAnswerStillReleases_data() { Rows(); }
    void resetBeforeTheAnswerStillReleases() {
        if (!bus.isConnected()) QSKIP("needs the session bus");
        QFETCH(bool, portal);
        Offer(portal);
        desktop.holdAnswers = true;
        Press("LeftTime1", Qt::LeftButton);
        QCOMPARE(Calls(1), QStringList{Held(portal, 42)});
        Press("Command1");
        QTest::qWait(100);
        desktop.holdAnswers = false;
        desktop.AnswerHeld();
        QCOMPARE(Calls(2), (QStringList{Held(portal, 42), Released(portal, 42)}));
    }

    // The window goes while the service has not answered yet: what it holds is released
    // once the answer comes.
    void releasedWhenTheAnswerComesAfterTheWindowWent_data() {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<bool>("destroyed");
        for (bool portal : {true, false}) {
            const char* via = portal ? "portal" : "ScreenSaver";
            QTest::addRow("%s, window closed", via) << portal << false;
            QTest::addRow("%s, window destroyed", via) << portal << true;
        }
    }
    void releasedWhenTheAnswerComesAfterTheWindowWent() {
        if (!bus.isConnected()) QSKIP("needs the session bus");
        QFETCH(bool, portal);
        QFETCH(bool, destroyed);
        Offer(portal);
        desktop.holdAnswers = true;
        Press("LeftTime1", Qt::LeftButton);
        QCOMPARE(Calls(1), QStringList{Held(portal, 42)});
        if (destroyed) {
            form.reset();
        } else {
            form->Close();
        }
        QTest::qWait(100);
        desktop.holdAnswers = false;
        desktop.AnswerHeld();
        QCOMPARE(Calls(2).last(), Released(portal, 42));
    }

    // With no service on the bus, or no bus at all, the clock works and says nothing.
    void withoutAServiceTheClockGoesOnQuietly() {
        if (bus.isConnected()) {
            bus.unregisterService(kScreenSaver);
            bus.unregisterService(kPortal);
        }
        Press("LeftTime1", Qt::LeftButton);
        QTest::qWait(200);
        Press("Command1");
        Press("LeftTime1", Qt::RightButton);
        QTest::qWait(200);
        QCOMPARE(form->Clock().RunningSide, tempolino::Side::Left);
        QCOMPARE(desktop.calls, QStringList());
        QCOMPARE(warnings, 0);
        if (bus.isConnected()) QVERIFY(bus.registerService(kScreenSaver));
    }
};

int main(int argc, char** argv) {
    platform::Application app(argc, argv, {"tempolino", "test", "org.tempolino.tempolino"});
    QApplication::setQuitOnLastWindowClosed(false);
    KeepScreenAwakeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_keep_screen_awake.moc"
