// SPDX-License-Identifier: MIT
// The clock window when the sound server fails: gone at start, killed between presses or
// in the middle of a click, and started again.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sound_servers/wave_player.h"
#include "support/recording.h"
#include "support/clock_window.h"

using namespace std::chrono_literals;
using tempolino::Side;

namespace {

// Everything the process writes to standard error while it lives.
class CapturedStderr {
  public:
    // Redirects descriptor 2 itself, so that output written past stdio lands in the temporary file
    // too. The flush first sends text already buffered to the old target.
    CapturedStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~CapturedStderr() { Release(); }
    QByteArray Release() {
        // A negative saved_ means the stream is already restored, so the destructor after an
        // explicit Release does nothing and the file is closed once.
        if (saved_ < 0) return {};
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        QByteArray text;
        // Descriptor 2 was a duplicate of the file's own and shared its position, which the
        // writing left at the end.
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, n);
        std::fclose(file_);
        return text;
    }

  private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace

class SoundFaultsTest : public QObject, testing_ui::ClockWindow {
    Q_OBJECT

  private slots:
    void init() { Open(); }
    void cleanup() { CloseAll(); }

    // Run by its own CTest entry with no server to be found.
    void noServerAtStartIsSilentAndTheClockWorks() {
        if (!qEnvironmentVariableIsSet("TEMPOLINO_TEST_NO_SOUND_SERVER"))
            QSKIP("run by CTest without a server");
        CapturedStderr captured;
        // init opened a window before the capture began; opening it again puts the start itself
        // under capture.
        CloseAll();
        Open();
        Press("LeftTime1", Qt::LeftButton);
        Pass(1s);
        Press("righttime1", Qt::RightButton);
        Pass(1s);
        Press("Message", Qt::MiddleButton);
        // The player must be idle before the capture ends, or a late message would be missed and
        // the counts below could still change.
        platform::sound_servers::WaitForPlayerIdle();
        const QByteArray printed = captured.Release();
        QCOMPARE(form->Clock().RunningSide, Side::Left);
        QCOMPARE(Face("righttime1"), QStringLiteral("00:01"));
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:01"));
        QCOMPARE(platform::sound_servers::PlayerStatus().handed, 3ul);
        QCOMPARE(platform::sound_servers::PlayerStatus().played, 0ul);
        QCOMPARE(printed, QByteArray());
    }

    void serverKilledAndBack_data() {
        QTest::addColumn<bool>("duringClick");
        QTest::newRow("killed between presses") << false;
        QTest::newRow("killed during a click") << true;
    }
    void serverKilledAndBack() {
        if (qEnvironmentVariableIsSet("TEMPOLINO_TEST_NO_SOUND_SERVER"))
            QSKIP("needs the test server");
        QFETCH(bool, duringClick);
        Press("LeftTime1", Qt::LeftButton);
        if (!duringClick) {
            // Lets the first click run out; the other row goes straight on to stop the server.
            platform::sound_servers::WaitForPlayerIdle();
            QTest::qWait(300);
        }
        QVERIFY(testing_audio::SoundServer("stop"));

        // Without a server: presses still switch and ticks still count.
        Press("righttime1", Qt::RightButton);
        // The first press set the right side running and this one the left, so this second goes to
        // LeftTime1; the left button on Message then gives the next to righttime1.
        Pass(1s);
        Press("Message", Qt::LeftButton);
        Pass(1s);
        QCOMPARE(form->Clock().RunningSide, Side::Right);
        QCOMPARE(Face("LeftTime1"), QStringLiteral("00:01"));
        QCOMPARE(Face("righttime1"), QStringLiteral("00:01"));
        // Waits out the presses made without a server, so that none is still under way when the
        // recording starts.
        platform::sound_servers::WaitForPlayerIdle();

        QVERIFY(testing_audio::SoundServer("start"));
        testing_audio::Recording recording;
        Press("righttime1", Qt::RightButton);
        platform::sound_servers::WaitForPlayerIdle();
        QTest::qWait(400);
        const auto samples = recording.Stop();
        QCOMPARE(form->Clock().RunningSide, Side::Left);
        // One onset shows both that the new press sounds and that the clicks missed meanwhile are
        // not made up later.
        QCOMPARE(testing_audio::Onsets(samples).size(), std::size_t{1});
    }
};

int main(int argc, char** argv) {
    platform::Application app(argc, argv, {"tempolino", "test", "org.tempolino.tempolino"});
    // cleanup closes the windows between tests, which would otherwise make Qt quit the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
    SoundFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sound_faults.moc"
