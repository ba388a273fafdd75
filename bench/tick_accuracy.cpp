// SPDX-License-Identifier: MIT
// How well the real clock window keeps time: the left clock runs for N seconds on the
// window's own timers; each tick's lateness against its due time on the monotonic clock is
// recorded, and the final count is compared with the whole seconds that passed.
//
// Usage: tick_accuracy [--seconds N] [--block-ms M] [--load]
//   --block-ms M  blocks the event loop once for M ms, a few seconds in
//   --load        keeps every core busy with spinning threads for the whole run
// Prints one "name value" line per figure.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms.h"
#include "platform/timeline.h"
#include "ui/main_window.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    int seconds = 60;
    int blockMs = 0;
    bool load = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--block-ms") && i + 1 < argc)
            blockMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--load"))
            load = true;
    }
    platform::Application app(argc, argv, {"tempolino", "bench", "org.tempolino.tempolino"});

    std::atomic<bool> spinning{load};
    std::vector<std::thread> burners;
    if (load) {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            burners.emplace_back([&spinning] {
                volatile unsigned long x = 0;
                while (spinning.load(std::memory_order_relaxed)) x = x + 1;
            });
        }
    }

    tempolino::ClockForm form;
    form.Show();
    const platform::Timeline& timeline = platform::TheTimeline();

    // Each tick's lateness: from its due time to its delivery.
    std::vector<double> lateness;
    std::optional<Clock::time_point> firstDue;
    form.Timer1.OnTimer([&] {
        if (!firstDue) firstDue = timeline.Moment();
        lateness.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - timeline.Moment()).count());
        form.Timer1_Timer();
    });

    // Start the left clock as a right-button press on the right face would.
    form.righttime1_MouseDown(platform::kRightButton, 0, 0, 0);

    if (blockMs > 0) {
        QTimer::singleShot(
            3200, [blockMs] { std::this_thread::sleep_for(std::chrono::milliseconds(blockMs)); });
    }
    QTimer::singleShot(seconds * 1000 + 500, [&] {
        // Whole periods of Timer1 that fell due since the press: its first second and every
        // one after it, up to now.
        const long long due =
            firstDue ? std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - *firstDue)
                               .count() +
                           1
                     : 0;
        const long long delivered = static_cast<long long>(lateness.size());
        std::vector<double> sorted = lateness;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) {
            return sorted.empty()
                       ? 0.0
                       : sorted[std::min(sorted.size() - 1, std::size_t(q * sorted.size()))];
        };
        const char* run = load ? "loaded" : blockMs > 0 ? "blocked" : "idle";
        std::printf("ticks_%s_count %lld\n", run, static_cast<long long>(form.Clock().LeftCount));
        std::printf("ticks_%s_whole_seconds_elapsed %lld\n", run, due);
        std::printf("ticks_%s_lost %lld\n", run, due - delivered);
        std::printf("ticks_%s_lateness_median_ms %.3f\n", run, at(0.5));
        std::printf("ticks_%s_lateness_p99_ms %.3f\n", run, at(0.99));
        std::printf("ticks_%s_lateness_max_ms %.3f\n", run, sorted.empty() ? 0.0 : sorted.back());
        QApplication::quit();
    });
    const int status = app.Run();
    spinning = false;
    for (auto& t : burners) t.join();
    return status;
}
