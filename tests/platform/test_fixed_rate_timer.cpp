#include <QtTest>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/fixed_rate_timer.h"

// The timer on its own, at a tenth of the clock's interval so the test stays short.
class FixedRateTimerTest : public QObject {
    Q_OBJECT
  private slots:
    void ticksThatFellDueWhileBlockedAreDeliveredLate() {
        using std::chrono::milliseconds;
        platform::FixedRateTimer timer(nullptr);
        std::vector<std::chrono::steady_clock::time_point> due, fired;
        connect(&timer, &platform::FixedRateTimer::Timer, [&] {
            due.push_back(timer.DueTime());
            fired.push_back(timer.FiredAt());
        });
        timer.Start(milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(milliseconds(350));  // the loop is blocked
        QTRY_VERIFY_WITH_TIMEOUT(due.size() >= 4, 2000);

        // The three ticks that fell due during the block all came, late, and then the fourth
        // at its own time: each due a whole number of intervals after the start, none
        // skipped, none delivered early, and the phase not shifted by the catch-up.
        for (std::size_t i = 0; i < due.size(); ++i) {
            const auto offset = std::chrono::duration_cast<milliseconds>(due[i] - start).count();
            QVERIFY2(std::abs(offset - 100 * static_cast<long>(i + 1)) <= 2,
                     qPrintable(QString("tick %1 due at %2 ms").arg(i + 1).arg(offset)));
            QVERIFY(fired[i] >= due[i]);
        }
        QVERIFY(fired[2] - start >= milliseconds(350));
    }
};

QTEST_GUILESS_MAIN(FixedRateTimerTest)
#include "test_fixed_rate_timer.moc"
