// SPDX-License-Identifier: MIT
// The click against a real sound server with a null sink (a private PulseAudio or PipeWire,
// started by the test fixture), heard through the sink's monitor; and on ALSA's device.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/resources.h"
#include "platform/sound_servers/wave_player.h"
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
    platform::sound_servers::WaitForPlayerIdle();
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

// The ids of the streams playing into the server (PipeWire's through its PulseAudio stand-in).
std::vector<std::string> StreamsOnTheServer() {
    std::vector<std::string> ids;
    FILE* p = popen("pactl list short sink-inputs 2>/dev/null", "r");
    if (!p) return ids;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        if (std::strlen(line) > 1) ids.emplace_back(line, std::strcspn(line, "\t"));
    }
    pclose(p);
    return ids;
}

// How often the process's threads other than this one have given up or lost the processor.
unsigned long OtherThreadsSwitches() {
    unsigned long switches = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(getpid())) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                switches += std::stoul(line.substr(line.find(':') + 1));
            }
        }
    }
    return switches;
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
    platform::sound_servers::WaitForPlayerIdle();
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

// The stream is made ahead, once, and stays; between clicks it costs nothing: none of the
// program's threads wakes while no click sounds.
TEST(Player, KeepsOneStreamReadyAndWakesNothingBetweenClicks) {
    platform::PrepareSound();
    platform::sound_servers::WaitForPlayerIdle();
    const std::vector<std::string> before = StreamsOnTheServer();
    ASSERT_EQ(before.size(), 1u) << "no stream made ahead";
    if (const char* output = std::getenv("TEMPOLINO_TEST_AUDIO_OUTPUT")) {
        EXPECT_EQ(platform::sound_servers::PlayerStatus().output, output);
    }

    Recording rec;
    for (int i = 0; i < 3; ++i) {
        Click();
        std::this_thread::sleep_for(300ms);
    }
    LetItSound();
    const auto samples = rec.Stop();
    EXPECT_EQ(Onsets(samples).size(), 3u) << samples.size() << " samples";
    // The output may play silence for a moment after the last click before it rests.
    std::this_thread::sleep_for(1500ms);

    const unsigned long switchesBefore = OtherThreadsSwitches();
    std::this_thread::sleep_for(2s);
    const unsigned long woken = OtherThreadsSwitches() - switchesBefore;
    std::printf("[ figures ] the player's threads woke %lu times in 2 s between clicks\n", woken);
    EXPECT_LE(woken, 4u);
    EXPECT_EQ(StreamsOnTheServer(), before);
}

namespace {

// Scheduling policies (SCHED_OTHER 0, SCHED_FIFO 1, ...) of the threads of process `pid`.
std::vector<int> ThreadPolicies(const std::filesystem::path& process) {
    std::vector<int> policies;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (stat.rfind(')') == std::string::npos) continue;
        // The policy is the 41st field, the 39th after the command's closing parenthesis.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 39 && fields >> field; ++i) {
        }
        policies.push_back(std::atoi(field.c_str()));
    }
    return policies;
}

// The PipeWire server this test's fixture started, from the pids it wrote down (no other
// process on the machine is looked at).
std::filesystem::path OurPipeWireServer() {
    std::ifstream pids(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "pids");
    for (std::string pid, name; pids >> pid >> name;) {
        if (name == "pipewire") return std::filesystem::path("/proc") / pid;
    }
    return {};
}

bool AnyRealTime(const std::vector<int>& policies) {
    return std::find(policies.begin(), policies.end(), SCHED_FIFO) != policies.end() ||
           std::find(policies.begin(), policies.end(), SCHED_RR) != policies.end();
}

}  // namespace

// Where the server's own graph thread runs in real time, the thread that feeds it our click
// does too: an ordinary one, on a busy machine, comes late and the click plays with holes.
TEST(Player, FeedsPipeWireFromARealTimeThreadWhereTheServerHasOne) {
    const char* output = std::getenv("TEMPOLINO_TEST_AUDIO_OUTPUT");
    if (!output || std::string(output) != "pipewire") GTEST_SKIP();
    platform::PrepareSound();
    platform::sound_servers::WaitForPlayerIdle();
    const std::filesystem::path server = OurPipeWireServer();
    ASSERT_FALSE(server.empty()) << "the test's PipeWire server is not running";
    if (!AnyRealTime(ThreadPolicies(server))) GTEST_SKIP() << "no real-time thread to be had";
    EXPECT_TRUE(AnyRealTime(ThreadPolicies("/proc/self")));
}

// Each of 50 clicks, a move every 0.3 s, is heard once and whole: the click is handed to
// the server in one piece, never fed a few milliseconds at a time from our side, so a busy
// machine cannot break it.
TEST(PlayClick, FiftyClicksEachHeardOnceAndWhole) {
    Recording rec;
    for (int i = 0; i < 50; ++i) {
        Click();
        std::this_thread::sleep_for(300ms);
    }
    LetItSound();
    const auto samples = rec.Stop();
    const auto onsets = Onsets(samples);
    EXPECT_EQ(onsets.size(), 50u);
    for (std::size_t onset : onsets) {
        EXPECT_GT(Peak(samples, onset, onset + 100 * kMs), 0.5) << "at " << onset / kMs << " ms";
    }
}

// The game's first press, however soon it comes after the output began to be readied (the
// window's first moments): heard once, and whole. A click is cut off only by another click:
// the silence that readies the output, due a moment after the start, is not played over
// a click that has already readied it. Each press is made by a fresh copy of this program
// (a player readies its output once in its life), run here as a child.
TEST(PlayClick, FirstClickSoonAfterStartIsWhole) {
    for (const int after : {50, 100, 150, 200, 250, 300, 400}) {
        SCOPED_TRACE("pressed " + std::to_string(after) + " ms after the start");
        Recording rec;
        const std::string command = "TEMPOLINO_TEST_CLICK_AFTER_MS=" + std::to_string(after) +
                                    " /proc/" + std::to_string(getpid()) +
                                    "/exe --gtest_filter=FirstClick.Child >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto samples = rec.Stop();
        const auto onsets = Onsets(samples);
        ASSERT_EQ(onsets.size(), 1u) << samples.size() << " samples";
        // The click's own tail, at a thousandth of full scale by 90 ms: a click cut off
        // before then is silence there.
        const double tail = Peak(samples, onsets[0] + 85 * kMs, onsets[0] + 95 * kMs);
        std::printf("[ figures ] pressed %d ms after the start: tail at 85-95 ms %.4f\n", after,
                    tail);
        EXPECT_GT(tail, 0.0005);
    }
}

// The child of FirstClickSoonAfterStartIsWhole: readies the output as the program does at
// its start, presses once after the time it is given, lets the click sound.
TEST(FirstClick, Child) {
    const char* after = std::getenv("TEMPOLINO_TEST_CLICK_AFTER_MS");
    if (!after) GTEST_SKIP();
    platform::PrepareSound();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(after)));
    Click();
    LetItSound();
    EXPECT_EQ(platform::sound_servers::PlayerStatus().played, 1u);
}

// The audio server goes away, between presses, while a click sounds and while the stream is
// held open for the next one, and comes back: presses meanwhile return promptly and
// silently, and the next press after it is back is heard.
TEST(PlayClick, ComesBackAfterTheServerDoes) {
    enum class When { BetweenPresses, DuringClick };
    for (When when : {When::BetweenPresses, When::DuringClick}) {
        SCOPED_TRACE(when == When::BetweenPresses ? "killed between presses"
                                                  : "killed during a click");
        Click();
        if (when != When::DuringClick) LetItSound();
        ASSERT_TRUE(testing_audio::SoundServer("stop"));
        for (int i = 0; i < 3; ++i) EXPECT_LT(MillisecondsOf(Click), 100.0);
        platform::sound_servers::WaitForPlayerIdle();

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
    }
}

// Run by its own CTest entry, with no server to be found.
TEST(NoServer, PlayClickReturnsPromptlyAndSilently) {
    if (!std::getenv("TEMPOLINO_TEST_NO_SOUND_SERVER")) GTEST_SKIP();
    for (int i = 0; i < 5; ++i) EXPECT_LT(MillisecondsOf(Click), 100.0);
    platform::sound_servers::WaitForPlayerIdle();
    EXPECT_EQ(Module1::ClickSound, ClickImage());
    EXPECT_EQ(platform::sound_servers::PlayerStatus().played, 0u);
}

// Run by its own CTest entry, with no server and an ALSA default device that writes to a
// file (HOME's .asoundrc, written here before ALSA first reads its configuration).
TEST(NoServer, AlsaDevicePlaysTheClick) {
    const char* home = std::getenv("TEMPOLINO_TEST_ALSA_HOME");
    if (!home) GTEST_SKIP();
    const std::filesystem::path dir(home), raw = dir / "out.raw";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(raw);
    std::ofstream(dir / ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \""
                                     << raw.string() << "\" format \"raw\" }\n";
    setenv("HOME", home, 1);

    Click();
    LetItSound();
    EXPECT_EQ(platform::sound_servers::PlayerStatus().output, "alsa");
    EXPECT_EQ(platform::sound_servers::PlayerStatus().played, 1u);
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    // The 111 ms click at 48 kHz, loud.
    EXPECT_NEAR(static_cast<double>(samples.size()), 0.111 * 48000, 200);
    EXPECT_GT(Peak(samples), 0.5);
}
