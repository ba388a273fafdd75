// SPDX-License-Identifier: MIT
#include "support/recording.h"
#include "support/onset_rule.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

extern char** environ;

namespace testing_audio {

namespace {
pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}
// Whether `command` succeeds, and whether a line of what it prints contains `text`.
std::pair<bool, bool> Says(const char* command, const char* text) {
    FILE* p = popen(command, "r");
    if (!p) return {false, false};
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, p)) found = found || std::strstr(line, text);
    return {pclose(p) == 0, found};
}
bool RecordingStreamConnected() {
    if (!Says("pactl list short source-outputs 2>/dev/null", "\t").second) return false;
    // On PipeWire the stream exists before the session manager links it to the monitor,
    // and what plays meanwhile is not heard: wait for the link too. (On PulseAudio there is
    // no PipeWire to ask, and a connected stream is a linked one.)
    const auto [pipewire, linked] = Says("pw-link -l 2>/dev/null", "-> parec:");
    return !pipewire || linked;
}
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

Recording::Recording() {
    char name[] = "/tmp/tempolino-recXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    pid_ = Spawn({"parec", "--latency-msec=10", "--raw", "--format=s16le", "--channels=1",
                  "--rate=" + std::to_string(kRate), "-d", "tempolino_test.monitor", path_});
    // Nothing may play before parec's stream is connected on the server. It is the only
    // recording stream on this private server.
    for (int i = 0; i < 200 && pid_ > 0 && !RecordingStreamConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Recording::~Recording() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait(pid_);
    }
    unlink(path_.c_str());
}

std::vector<std::int16_t> Recording::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);  // parec flushes what it holds on SIGINT
        Wait(pid_);
        pid_ = -1;
    }
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                               static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    }
    return samples;
}

bool SoundServer(const char* action) {
    const char* script = std::getenv("TEMPOLINO_SOUND_SERVER_SCRIPT");
    if (!script) return false;
    const pid_t pid = Spawn({script, action});
    return pid > 0 && Wait(pid) == 0;
}

std::vector<std::size_t> Onsets(const std::vector<std::int16_t>& samples) {
    std::vector<std::size_t> onsets;
    OnsetRule rule(kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (rule.Feed(samples[i])) onsets.push_back(i);
    }
    return onsets;
}

double Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak / 32767.0;
}

}  // namespace testing_audio
