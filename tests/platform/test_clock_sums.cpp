// SPDX-License-Identifier: MIT
// The rule a chess clock lives by: over any game, the two counts together are the whole
// seconds that some clock ran, and each of those seconds is on the side that ran during it.
//
// Random games on the clock core and the timeline together: presses with any button code,
// Resets, double clicks, stalls of the whole program from 0 to 3600 s with presses and
// Resets made during them, and wake-ups that come late. The expected counts are worked out
// from the schedule alone: the running side changes at the moment each input was made, and
// a side is credited with every second of the timers' phase that ends while it runs.
//
// TEMPOLINO_SCHEDULES asks for more schedules than the 100,000 of the normal run, and
// TEMPOLINO_SEED for another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"  // BackendData: the toolkit's hooks
#include "platform/events.h"
#include "support/game_timing.h"

using namespace std::chrono_literals;
using platform::Timeline;
using tempolino::Count;
using tempolino::Side;
using testing_time::Game;

namespace {

using Ms = std::int64_t;  // every time in a schedule is a whole millisecond after the start

struct Made {
    Ms at;
    bool reset;
    std::int16_t button;  // for a press
};
struct Stall {
    Ms from, to;      // the program does nothing in between
    bool timerFirst;  // coming back, the loop sees the late timer before the input
};
struct Schedule {
    std::vector<Made> inputs;   // in the order they were made
    std::vector<Stall> stalls;  // apart and in order
    std::vector<Ms> lateness;   // how late each wake-up comes, in turn (repeating)
    Ms end;
};

struct Counts {
    Count left, right;
    bool operator==(const Counts&) const = default;
};

std::string Describe(const Schedule& s) {
    std::ostringstream out;
    auto seconds = [](Ms ms) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000);
        return std::string(text);
    };
    for (const Made& m : s.inputs) {
        out << "  " << seconds(m.at) << " s: "
            << (m.reset ? std::string("Reset") : "press, button " + std::to_string(m.button))
            << "\n";
    }
    for (const Stall& st : s.stalls) {
        out << "  stalled " << seconds(st.from) << " to " << seconds(st.to) << " s, "
            << (st.timerFirst ? "late timer seen first" : "input seen first") << "\n";
    }
    out << "  wake-ups late by";
    for (Ms l : s.lateness) out << " " << l;
    out << " ms\n  ends at " << seconds(s.end) << " s\n";
    return out.str();
}

// The counts the schedule calls for, from the schedule alone.
Counts Expected(const Schedule& s, Ms end) {
    Counts counts{0, 0};
    Side running = Side::None;
    Ms since = 0;
    // The timers tick on whole seconds after the start; a tick that falls due exactly when
    // an input is made still belongs to the side that ran until then.
    auto credit = [&](Ms to) {
        const Count seconds = to / 1000 - since / 1000;
        if (running == Side::Left) counts.left += seconds;
        if (running == Side::Right) counts.right += seconds;
        since = to;
    };
    for (const Made& m : s.inputs) {
        credit(m.at);
        if (m.reset) {
            running = Side::None;
            counts = {0, 0};
        } else if (m.button == platform::kLeftButton) {
            running = Side::Right;
        } else if (m.button == platform::kRightButton) {
            running = Side::Left;
        }
    }
    credit(end);
    return counts;
}

// Plays the schedule through the timeline and the core, as the event loop would deliver it;
// returns the counts and the time it ended at.
std::pair<Counts, Ms> Play(const Schedule& s) {
    Game game;
    auto at = [&](Ms ms) { return game.t0 + std::chrono::milliseconds(ms); };
    auto inStall = [&](Ms t) -> const Stall* {
        for (const Stall& st : s.stalls) {
            if (t >= st.from && t < st.to) return &st;
        }
        return nullptr;
    };
    std::size_t nextInput = 0;
    std::size_t nextLate = 0;
    auto deliverInput = [&] {
        const Made& m = s.inputs[nextInput++];
        game.Input(at(m.at), m.reset ? game.Reset() : game.Press(m.button));
    };
    auto now = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(game.clock.Now() - game.t0)
            .count();
    };
    // What the toolkit's queues hold when the program processes its events: the input made
    // by now and not yet answered.
    platform::BackendData backend;
    backend.doEvents = [&] {
        while (nextInput < s.inputs.size() && s.inputs[nextInput].at <= now()) deliverInput();
    };
    while (true) {
        // What the loop does next: take an input as it is made, or wake (late) for a tick.
        const Ms inputAt = nextInput < s.inputs.size() ? s.inputs[nextInput].at : INT64_MAX;
        Ms wakeAt = INT64_MAX;
        if (auto wake = game.timeline.NextWake()) {
            const Ms due = std::max<Ms>(
                now(), std::chrono::ceil<std::chrono::milliseconds>(*wake - game.t0).count());
            wakeAt = due + s.lateness[nextLate % s.lateness.size()];
        }
        const Ms next = std::min(inputAt, wakeAt);
        if (next > s.end) break;
        if (const Stall* stall = inStall(next)) {
            // Nothing happens until the stall is over; then the loop finds the input made
            // meanwhile and its late timer, in one order or the other.
            game.clock.Set(at(stall->to));
            if (stall->timerFirst) game.timeline.CatchUp();
            while (nextInput < s.inputs.size() && s.inputs[nextInput].at < stall->to)
                deliverInput();
            if (!stall->timerFirst) game.timeline.CatchUp();
            continue;
        }
        game.clock.Set(at(next));
        if (inputAt <= wakeAt) {
            deliverInput();
        } else {
            ++nextLate;
            game.timeline.CatchUp();
        }
    }
    // The game ends; what is still due is caught up, grace included.
    game.RunUntil(std::max(game.clock.Now(), at(s.end)) + Timeline::kGrace);
    return {{game.state.LeftCount, game.state.RightCount}, now()};
}

Schedule Random(std::mt19937_64& rng) {
    auto uniform = [&](Ms lo, Ms hi) { return std::uniform_int_distribution<Ms>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    Schedule s;
    Ms t = uniform(0, 3000);
    const int inputs = static_cast<int>(uniform(1, 12));
    for (int i = 0; i < inputs; ++i) {
        Made m{t, chance(0.1), 0};
        if (!m.reset) {
            const Ms pick = uniform(0, 99);
            m.button = pick < 38   ? platform::kLeftButton
                       : pick < 76 ? platform::kRightButton
                       : pick < 86 ? platform::kMiddleButton
                                   : static_cast<std::int16_t>(uniform(-32768, 32767));
        }
        s.inputs.push_back(m);
        if (!m.reset && chance(0.15)) {
            // A double click: the same button again within the double-click interval.
            s.inputs.push_back({t + uniform(40, 400), false, m.button});
            t = s.inputs.back().at;
        }
        t += chance(0.1) ? 0 : uniform(1, 8000);
    }
    s.end = t + uniform(0, 5000);
    // Stalls anywhere in the game, mostly short, now and then up to an hour.
    const int stalls = static_cast<int>(uniform(0, 3));
    for (int i = 0; i < stalls; ++i) {
        const Ms from = uniform(0, s.end);
        const Ms length = chance(0.03)  ? uniform(60'000, 3'600'000)
                          : chance(0.3) ? uniform(2'000, 60'000)
                                        : uniform(0, 2'000);
        s.stalls.push_back({from, from + length, chance(0.5)});
    }
    std::sort(s.stalls.begin(), s.stalls.end(),
              [](const Stall& a, const Stall& b) { return a.from < b.from; });
    // Overlapping stalls are one longer stall.
    std::vector<Stall> apart;
    for (const Stall& st : s.stalls) {
        if (!apart.empty() && st.from <= apart.back().to) {
            apart.back().to = std::max(apart.back().to, st.to);
        } else {
            apart.push_back(st);
        }
    }
    s.stalls = apart;
    // The game goes on a little after its last stall.
    if (!s.stalls.empty()) s.end = std::max(s.end, s.stalls.back().to + uniform(0, 3000));
    const int late = static_cast<int>(uniform(1, 4));
    for (int i = 0; i < late; ++i) {
        s.lateness.push_back(chance(0.05) ? uniform(100, 400) : uniform(0, 30));
    }
    return s;
}

bool Fails(const Schedule& s) {
    const auto [got, end] = Play(s);
    return !(got == Expected(s, end));
}

// The smallest schedule that still fails, made by leaving out one input or stall at a time.
Schedule Shrink(Schedule s) {
    for (bool smaller = true; smaller;) {
        smaller = false;
        for (std::size_t i = 0; i < s.inputs.size() && !smaller; ++i) {
            Schedule t = s;
            t.inputs.erase(t.inputs.begin() + static_cast<std::ptrdiff_t>(i));
            if (Fails(t)) s = t, smaller = true;
        }
        for (std::size_t i = 0; i < s.stalls.size() && !smaller; ++i) {
            Schedule t = s;
            t.stalls.erase(t.stalls.begin() + static_cast<std::ptrdiff_t>(i));
            if (Fails(t)) s = t, smaller = true;
        }
    }
    return s;
}

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : otherwise;
}

}  // namespace

// Inputs that reach the program late, each by its own delay, and so perhaps in another
// order than they were made (a stamp from a slow link, another client's event): whatever
// their stamps say, the two counts together are never more than the seconds that passed
// since the counts were last set to zero. Returns the counts and those seconds.
std::pair<Counts, Count> PlayLate(const Schedule& s, const std::vector<Ms>& delays) {
    Game game;
    auto at = [&](Ms ms) { return game.t0 + std::chrono::milliseconds(ms); };
    std::vector<std::size_t> arrival(s.inputs.size());
    for (std::size_t i = 0; i < arrival.size(); ++i) arrival[i] = i;
    auto arrives = [&](std::size_t i) { return s.inputs[i].at + delays[i]; };
    std::stable_sort(arrival.begin(), arrival.end(),
                     [&](std::size_t a, std::size_t b) { return arrives(a) < arrives(b); });
    Timeline::time_point zeroed = game.t0;  // when the counts were last set to zero
    for (std::size_t i : arrival) {
        game.RunUntil(at(arrives(i)));
        const Made& m = s.inputs[i];
        if (m.reset) {
            game.Input(at(m.at), [&, reset = game.Reset()] {
                zeroed = game.timeline.Moment();
                reset();
            });
        } else {
            game.Input(at(m.at), game.Press(m.button));
        }
    }
    const auto end = std::max(at(s.end), game.clock.Now()) + Timeline::kGrace;
    game.RunUntil(end);
    // The timers' ticks fall on whole seconds from the start.
    auto ticksBy = [&](Timeline::time_point t) {
        return static_cast<Count>((t - game.t0) / std::chrono::seconds(1));
    };
    return {{game.state.LeftCount, game.state.RightCount}, ticksBy(end) - ticksBy(zeroed)};
}

TEST(ClockSums, LateAndReorderedInputNeverShowsMoreSecondsThanRan) {
    const std::uint64_t seed = FromEnvironment("TEMPOLINO_SEED", 20261213);
    const std::uint64_t schedules = FromEnvironment("TEMPOLINO_SCHEDULES", 100'000) / 10;
    std::mt19937_64 rng(seed);
    auto uniform = [&](Ms lo, Ms hi) { return std::uniform_int_distribution<Ms>(lo, hi)(rng); };
    for (std::uint64_t n = 0; n < schedules; ++n) {
        Schedule s = Random(rng);
        s.stalls.clear();  // a late input is a stall of its own
        std::vector<Ms> delays;
        for (std::size_t i = 0; i < s.inputs.size(); ++i) {
            delays.push_back(uniform(0, 9) < 7 ? uniform(0, 50) : uniform(50, 6000));
        }
        const auto [got, passed] = PlayLate(s, delays);
        if (got.left + got.right <= passed) continue;
        std::ostringstream late;
        for (std::size_t i = 0; i < delays.size(); ++i) late << " " << delays[i];
        FAIL() << "schedule " << n << " of seed " << seed << ":\n"
               << Describe(s) << "  inputs read late by" << late.str() << " ms\n  counted left "
               << got.left << ", right " << got.right << ": " << got.left + got.right
               << " seconds where " << passed << " passed since they were set to zero";
    }
}

TEST(ClockSums, EverySecondIsOnTheSideThatRanDuringIt) {
    const std::uint64_t seed = FromEnvironment("TEMPOLINO_SEED", 20261212);
    const std::uint64_t schedules = FromEnvironment("TEMPOLINO_SCHEDULES", 100'000);
    std::mt19937_64 rng(seed);
    const auto started = std::chrono::steady_clock::now();
    Count seconds = 0;
    for (std::uint64_t n = 0; n < schedules; ++n) {
        const Schedule s = Random(rng);
        const auto [got, end] = Play(s);
        const Counts expected = Expected(s, end);
        seconds += got.left + got.right;
        if (got == expected) continue;
        const Schedule small = Shrink(s);
        const auto [smallGot, smallEnd] = Play(small);
        const Counts smallExpected = Expected(small, smallEnd);
        FAIL() << "schedule " << n << " of seed " << seed << ", made smaller:\n"
               << Describe(small) << "  expected left " << smallExpected.left << ", right "
               << smallExpected.right << "; counted left " << smallGot.left << ", right "
               << smallGot.right;
    }
    std::printf("[ figures ] %llu schedules of seed %llu in %.1f s; %lld seconds counted\n",
                static_cast<unsigned long long>(schedules), static_cast<unsigned long long>(seed),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                static_cast<long long>(seconds));
}
