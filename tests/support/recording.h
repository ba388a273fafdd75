// SPDX-License-Identifier: MIT
// Records what the private test server's null sink plays, through its monitor source.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_audio {

inline constexpr int kRate = 8000;  // recorded as 16-bit mono at this rate

class Recording {
  public:
    Recording();  // starts recording at once
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Stops recording and returns the samples. The monitor yields samples only while
    // something plays, so sounds come back to back, without the silences between them.
    std::vector<std::int16_t> Stop();

  private:
    std::string path_;
    pid_t pid_ = -1;
};

// Runs the test server script (start or stop).
bool SoundServer(const char* action);

// Indices where a sound sets in, by the rule of onset_rule.h.
std::vector<std::size_t> Onsets(const std::vector<std::int16_t>& samples);

// Largest magnitude in [from, to), as a fraction of full scale.
double Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0,
            std::size_t to = SIZE_MAX);

}  // namespace testing_audio
