// SPDX-License-Identifier: MIT
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

#include <QtTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/forms.h"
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

// A kernel that will not make timerfds, as a sandbox may refuse them: the program's own
// threads get ENOSYS from timerfd_create, and the loop must wake by a precise Qt timer.
void RefuseTimerfds() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_timerfd_create, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

}  // namespace

// A form's timer on the real clock and Qt's event loop, at a tenth of the clock's interval
// so the test stays short; with --without-timerfd, on the loop's fallback wake-up.
class TimerTest : public QObject {
    Q_OBJECT
  private slots:
    void theLoopWakesTheWayItWasAskedTo() {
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
            RefuseTimerfds();  // before Qt starts any thread
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    platform::Application app(count, args.data(), {"tempolino", "test", "org.tempolino.tempolino"});
    TimerTest test;
    return QTest::qExec(&test, count, args.data());
}
#include "test_timer.moc"
