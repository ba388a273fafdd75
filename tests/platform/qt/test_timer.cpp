// SPDX-License-Identifier: MIT
#include <sys/resource.h>
#include <unistd.h>

#include <QtTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/forms.h"
#include "platform/qt/input.h"
#include "platform/timeline.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

bool withoutTimerfd = false;

bool HasTimerfd() {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error).string() == "anon_inode:[timerfd]")
            return true;
    }
    return false;
}

// The loop's wake-up made while no file descriptor is to be had: the timerfd cannot be
// made, and a precise Qt timer wakes the loop instead.
void StartLoopWithoutFileDescriptors() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit none = limit;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &none);
    platform::qt::UseQtEventLoop();
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

// A form's timer on the real clock and Qt's event loop, at a tenth of the clock's interval
// so the test stays short; with --without-timerfd, on the loop's fallback wake-up.
class TimerTest : public QObject {
    Q_OBJECT
  private slots:
    void theLoopWakesTheWayItWasAskedTo() {
        if (withoutTimerfd) StartLoopWithoutFileDescriptors();
        platform::Form form("Form1", "Timer test", 1500, 1500);
        QCOMPARE(HasTimerfd(), !withoutTimerfd);
    }
    void ticksMissedWhileTheLoopWasBlockedComeAtOnceInTheirPlaces() {
        platform::Form form("Form1", "Timer test", 1500, 1500);
        const auto start = Clock::now();
        platform::Timer timer(form, "Timer1", 100ms);
        std::vector<Clock::time_point> due, delivered;
        timer.OnTimer([&] {
            due.push_back(platform::TheTimeline().Moment());
            delivered.push_back(Clock::now());
        });
        std::this_thread::sleep_for(350ms);  // the loop is blocked
        QTRY_VERIFY_WITH_TIMEOUT(due.size() >= 4, 2000);

        // Each tick is due a whole number of intervals after the start, none is skipped,
        // none comes early, and the catch-up does not shift the phase.
        for (std::size_t i = 0; i < due.size(); ++i) {
            const auto offset =
                std::chrono::duration_cast<std::chrono::milliseconds>(due[i] - start);
            QVERIFY2(std::abs(offset.count() - 100 * static_cast<long>(i + 1)) <= 2,
                     qPrintable(QString("tick %1 due at %2 ms").arg(i + 1).arg(offset.count())));
            QVERIFY(delivered[i] >= due[i]);
        }
        // The three that fell due during the block come together once it is over...
        QVERIFY(delivered[0] - start >= 350ms);
        QVERIFY(delivered[2] - delivered[0] < 5ms);
        // ...and the fourth at its own time.
        QVERIFY(delivered[3] - due[3] < 20ms);
    }
};

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--without-timerfd") == 0) {
            withoutTimerfd = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    QApplication app(count, args.data());
    TimerTest test;
    return QTest::qExec(&test, count, args.data());
}
#include "test_timer.moc"
