// SPDX-License-Identifier: MIT
// The click against a real PulseAudio server with a null sink (started by the test
// fixture), heard through the sink's monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/resources.h"
#include "platform/sdl2/wave_player.h"
#include "support/recording.h"
#include "sound/click.h"

using namespace std::chrono_literals;
using testing_audio::Onsets;
using testing_audio::Peak;
using testing_audio::Recording;

namespace {

constexpr std::uint32_t kFlags =
    platform::SND_ASYNC | platform::SND_NODEFAULT | platform::SND_MEMORY;
constexpr std::size_t kMs = testing_audio::kRate / 1000;

// Lets the worker finish with everything handed to it and the sound run out.
void LetItSound() {
    platform::sdl2::WaitForPlayerIdle();
    std::this_thread::sleep_for(400ms);
}

double MillisecondsOf(void (*f)()) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Click() { Module1::PlayClick(101); }

std::vector<std::byte> ClickImage() {
    const auto r = platform::LoadResource(101, "WAVE");
    return {r.begin(), r.end()};
}

bool AnyStreamOnTheServer() {
    // pactl prints one line per stream playing into the server.
    FILE* p = popen("pactl list short sink-inputs 2>/dev/null", "r");
    if (!p) return false;
    char line[512];
    bool any = false;
    while (std::fgets(line, sizeof line, p)) any = any || std::strlen(line) > 1;
    pclose(p);
    return any;
}

}  // namespace

TEST(PlayClick, IsHeardOnceAndKeepsTheImageItPlayed) {
    Recording rec;
    const double first = MillisecondsOf(Click);
    LetItSound();
    const auto samples = rec.Stop();

    EXPECT_EQ(Module1::ClickSound, ClickImage());
    EXPECT_EQ(Onsets(samples).size(), 1u);
    EXPECT_GT(Peak(samples), 0.5);
    std::printf(
        "[ figures ] first PlayClick %.3f ms; peak of the recorded click %.3f of full "
        "scale (%.1f dBFS); %zu samples recorded\n",
        first, Peak(samples), 20 * std::log10(Peak(samples)), samples.size());
}

TEST(PlayClick, ReturnsBeforeTheSoundEnds) {
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        times.push_back(MillisecondsOf(Click));
        std::this_thread::sleep_for(30ms);
    }
    LetItSound();
    std::sort(times.begin(), times.end());
    std::printf("[ figures ] later PlayClick calls: median %.3f ms, max %.3f ms\n",
                times[times.size() / 2], times.back());
    // The click lasts 111 ms; a call that waited for it would take at least that.
    EXPECT_LT(times.back(), 100.0);
}

// The second of two presses 70 ms apart cuts off the first and is heard in full.
TEST(PlayClick, SecondClickCutsOffTheFirstAndSoundsInFull) {
    Recording rec;
    Click();
    // 70 ms after the first is on its way to the server, however long its stream took to
    // open (longer under the sanitizers); an idle sink takes some 20 ms more to start it.
    platform::sdl2::WaitForPlayerIdle();
    std::this_thread::sleep_for(70ms);
    Click();
    LetItSound();
    const auto samples = rec.Stop();

    const auto onsets = Onsets(samples);
    ASSERT_EQ(onsets.size(), 2u) << samples.size() << " samples";
    const std::size_t gap = onsets[1] - onsets[0];
    std::printf("[ figures ] the first click sounded %zu ms before the second cut it off\n",
                gap / kMs);
    EXPECT_GE(gap, 30 * kMs);   // the first sounded for a while...
    EXPECT_LT(gap, 100 * kMs);  // ...and was cut short of its 111 ms
    // The second click's tail: still sounding a third of the way in, quiet by its end.
    EXPECT_GT(Peak(samples, onsets[1] + 30 * kMs, onsets[1] + 40 * kMs), 0.01);
    EXPECT_LT(Peak(samples, onsets[1] + 100 * kMs), 0.01);
    EXPECT_GT(Peak(samples, onsets[1], onsets[1] + 5 * kMs), 0.5);
}

TEST(Player, DamagedOrUnplayableImagesAreSilent) {
    const std::vector<std::byte> good = ClickImage();
    auto with = [&](std::size_t at, const char* bytes, std::size_t n) {
        std::vector<std::byte> image = good;
        std::memcpy(image.data() + at, bytes, n);
        return image;
    };
    struct Row {
        const char* what;
        std::vector<std::byte> image;
        std::uint32_t flags;
    };
    const std::vector<Row> rows{
        {"empty", {}, kFlags},
        {"header only, cut short", {good.begin(), good.begin() + 20}, kFlags},
        {"not RIFF", with(0, "RIFX", 4), kFlags},
        {"not WAVE", with(8, "AVI ", 4), kFlags},
        {"unknown format code", with(20, "\x55\x55", 2), kFlags},
        {"zero channels", with(22, "\0\0", 2), kFlags},
        {"no sample data", {good.begin(), good.begin() + 44}, kFlags},
        {"random bytes", std::vector<std::byte>(1818, std::byte{0x5a}), kFlags},
        {"a file name rather than an image", good, platform::SND_ASYNC},
    };
    Recording rec;
    for (const Row& row : rows) {
        EXPECT_FALSE(platform::sndPlaySound(row.image, row.flags)) << row.what;
    }
    LetItSound();
    const auto samples = rec.Stop();
    EXPECT_LT(Peak(samples), 0.001);
}

// No stream stays open on the server while no click sounds, so the server can suspend
// its output and nothing keeps waking up.
TEST(Player, ReleasesItsStreamWhenTheClickHasEnded) {
    Click();
    platform::sdl2::WaitForPlayerIdle();
    EXPECT_TRUE(platform::sdl2::PlayerStatus().deviceOpen);
    EXPECT_TRUE(AnyStreamOnTheServer());
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(platform::sdl2::PlayerStatus().deviceOpen);
    EXPECT_FALSE(AnyStreamOnTheServer());
}

// While a clock runs the next click is never far off: the stream stays open, and what is
// played goes out on it. Once clicks are no longer expected it goes with the last one.
TEST(Player, HoldsItsStreamWhileClicksAreExpected) {
    platform::KeepSoundReady(true);
    Click();
    LetItSound();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(platform::sdl2::PlayerStatus().deviceOpen);
    EXPECT_TRUE(AnyStreamOnTheServer());
    if (const char* driver = std::getenv("TEMPOLINO_TEST_AUDIO_DRIVER")) {
        EXPECT_EQ(platform::sdl2::PlayerStatus().driver, driver);
    }

    Recording rec;
    Click();
    platform::KeepSoundReady(false);
    LetItSound();
    const auto samples = rec.Stop();
    EXPECT_EQ(Onsets(samples).size(), 1u);
    EXPECT_GT(Peak(samples), 0.5);
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(platform::sdl2::PlayerStatus().deviceOpen);
    EXPECT_FALSE(AnyStreamOnTheServer());
}

// The audio server goes away, between presses, while a click sounds and while the stream is
// held open for the next one, and comes back: presses meanwhile return promptly and
// silently, and the next press after it is back is heard.
TEST(PlayClick, ComesBackAfterTheServerDoes) {
    enum class When { BetweenPresses, DuringClick, WhileHeld };
    for (When when : {When::BetweenPresses, When::DuringClick, When::WhileHeld}) {
        SCOPED_TRACE(when == When::BetweenPresses ? "killed between presses"
                     : when == When::DuringClick  ? "killed during a click"
                                                  : "killed while the stream was held");
        platform::KeepSoundReady(when == When::WhileHeld);
        Click();
        if (when != When::DuringClick) LetItSound();
        ASSERT_TRUE(testing_audio::SoundServer("stop"));
        for (int i = 0; i < 3; ++i) EXPECT_LT(MillisecondsOf(Click), 100.0);
        platform::sdl2::WaitForPlayerIdle();

        ASSERT_TRUE(testing_audio::SoundServer("start"));
        Recording rec;
        Click();
        LetItSound();
        const auto samples = rec.Stop();
        // Heard. A server just started on a busy machine may break the click with a dropout
        // (seen once in a run under load, on PipeWire: two onsets); a click played twice is
        // caught where the server is settled.
        EXPECT_GE(Onsets(samples).size(), 1u);
        EXPECT_GT(Peak(samples), 0.5);
        platform::KeepSoundReady(false);
    }
}

// Run by its own CTest entry, with no server to be found.
TEST(NoServer, PlayClickReturnsPromptlyAndSilently) {
    if (!std::getenv("TEMPOLINO_TEST_NO_SOUND_SERVER")) GTEST_SKIP();
    for (int i = 0; i < 5; ++i) EXPECT_LT(MillisecondsOf(Click), 100.0);
    platform::sdl2::WaitForPlayerIdle();
    EXPECT_EQ(Module1::ClickSound, ClickImage());
    EXPECT_EQ(platform::sdl2::PlayerStatus().played, 0u);
    EXPECT_FALSE(platform::sdl2::PlayerStatus().deviceOpen);
}
