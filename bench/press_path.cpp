// SPDX-License-Identifier: MIT
// The cost of a press: 10,000 presses through the real mouse-down handler of the real
// clock window, with the real click player (run it with an audio server to hear them).
// Each is timed from the handler's entry to its return; the first press, which starts the
// player's worker, is reported on its own.
//
// Usage: press_path [--presses N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/events.h"
#include "platform/forms.h"
#include "platform/sound_servers/wave_player.h"
#include "ui/main_window.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    int presses = 10'000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--presses")) presses = std::atoi(argv[++i]);
    }
    platform::Application app(argc, argv, {"tempolino", "bench", "org.tempolino.tempolino"});
    tempolino::ClockForm form;
    form.Show();
    platform::DoEvents();

    auto timed = [&](std::int16_t button) {
        const auto start = Clock::now();
        form.LeftTime1_MouseDown(button, 0, 100.0f, 100.0f);
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    const double first = timed(platform::kLeftButton);
    std::vector<double> times;
    times.reserve(presses);
    for (int i = 1; i < presses; ++i)
        times.push_back(timed(i % 2 ? platform::kRightButton : platform::kLeftButton));
    platform::sound_servers::WaitForPlayerIdle();
    const platform::sound_servers::PlayerCounters player = platform::sound_servers::PlayerStatus();

    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return times[std::min(times.size() - 1, std::size_t(q * times.size()))];
    };
    std::printf("press_first_us %.1f\n", first);
    std::printf("press_median_us %.1f\n", at(0.5));
    std::printf("press_p99_us %.1f\n", at(0.99));
    std::printf("press_max_us %.1f\n", times.back());
    std::printf("press_count %d\n", presses);
    std::printf("press_clicks_handed_to_player %lu\n", player.handed);
    std::printf("press_clicks_queued_on_device %lu\n", player.played);
    return 0;
}
