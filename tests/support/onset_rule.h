// SPDX-License-Identifier: MIT
// When a click is heard: the one rule of every test and benchmark that listens (the C++
// tests' recordings, and the recorder the Python harness and the benchmarks run). A sound
// sets in at a sample of half of full scale or louder that comes after at least 20 ms under
// a tenth of it, or after the start of listening, or after a gap in what the server handed
// over. 20 ms: a cycle or two that the server played as silence inside a click (a data
// thread come late) is not a second click, and a click cut off by the next one, 30 ms or
// more after it set in, is two.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace testing_audio {

inline constexpr int kLoud = 16384;  // half of full scale
inline constexpr int kQuiet = 3277;  // a tenth
inline constexpr int kQuietGapMs = 20;

class OnsetRule {
  public:
    explicit OnsetRule(int rate) : quietNeeded_(static_cast<long>(rate) * kQuietGapMs / 1000) {}

    // The next sample; true where a sound sets in.
    bool Feed(std::int16_t sample) {
        const int magnitude = std::abs(static_cast<int>(sample));
        quiet_ = magnitude < kQuiet ? quiet_ + 1 : 0;
        if (quiet_ >= quietNeeded_) armed_ = true;
        if (magnitude < kLoud || !armed_) return false;
        armed_ = false;
        return true;
    }
    // Samples missing (a sink suspended between sounds): as good as quiet.
    void Gap() { armed_ = true; }
    // A sound that set in where nothing was handed over to hear it.
    void SetIn() { armed_ = false; }

  private:
    long quietNeeded_;
    long quiet_ = 0;
    bool armed_ = true;
};

}  // namespace testing_audio
