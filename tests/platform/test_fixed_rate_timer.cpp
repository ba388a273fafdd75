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
        platform::FixedRateTimer timer(nullptr);
        std::vector<std::chrono::steady_clock::time_point> due;
        connect(&timer, &platform::FixedRateTimer::Timer, [&] { due.push_back(timer.DueTime()); });
        timer.Start(std::chrono::milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(350));  // the loop is blocked
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), std::size_t{3}, 40);
        QCOMPARE(due.size(), std::size_t{3});
        for (std::size_t i = 0; i < due.size(); ++i) {
            const auto offset = std::chrono::duration_cast<std::chrono::milliseconds>(due[i] - start);
            QVERIFY(std::abs(offset.count() - 100 * static_cast<long>(i + 1)) <= 2);
        }
        // It keeps its phase: the fourth tick comes at 400 ms, not 100 ms after the catch-up.
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), std::size_t{4}, 200);
        const auto fourth = std::chrono::steady_clock::now() - start;
        QVERIFY(fourth >= std::chrono::milliseconds(399));
        QVERIFY(fourth < std::chrono::milliseconds(480));
    }
};

QTEST_GUILESS_MAIN(FixedRateTimerTest)
#include "test_fixed_rate_timer.moc"
