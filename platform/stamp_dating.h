// SPDX-License-Identifier: MIT
// When input was made, from the window system's time stamps. Standard library only: the
// backends give it stamps and readings of clocks; tests give it a clock of their own.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

class SteadyClock;

class StampDating {
  public:
    using time_point = std::chrono::steady_clock::time_point;

    // The clocks the window system's stamps may be on, whose readings the backend passes
    // on: the one the window system names (an X server's time, a compositor's presentation
    // clock), believed until a stamp gainsays it; and clocks that compositors are known to
    // stamp input on although they do not say so (the monotonic clock, which libinput
    // stamps on, and the wall clock, which KWin 5's fake input stamps on), believed once a
    // stamp agrees with one of them.
    enum StampClock : std::uint8_t { kNamedClock, kMonotonicGuess, kWallGuess, kStampClocks };

    explicit StampDating(const SteadyClock& clock);
    StampDating(const StampDating&) = delete;
    StampDating& operator=(const StampDating&) = delete;
    // Afresh on another clock: nothing learnt so far holds.
    void Restart(const SteadyClock& clock);

    // Which clock the window system stamps on, as the backend says at set-up: one the
    // program reads itself, which `stampNow` reads (Windows' tick count), the steady clock's
    // milliseconds where it gives none; else, as at first, the window system's own, learnt.
    void StampsOnOurClock(std::function<std::uint32_t()> stampNow = {});
    void StampsOnTheirClock();

    // When input with `stamp` was made, by the stamps' clock.
    time_point MadeAt(std::optional<std::uint32_t> stamp);

    // Stamps in milliseconds cut to 32 bits, on a clock that reads `stampNow` now. A stamp
    // that is missing, in the future or older than this dating (so from another clock)
    // gives the time of handling instead; a stamp of 0 is a stamp (the first millisecond
    // after the clock wrapped). Input times never go backwards.
    time_point MadeAt(std::optional<std::uint32_t> stamp, std::uint32_t stampNow);

    // `which` read `stampNow` at some moment between `asked` and `answered`. Placed at the
    // middle of that round trip, a reading is out by at most half of it: the one with the
    // shortest round trip of the last kReadingsKept is the one used. A stamp ahead of a
    // clock's reading by more than that (and kReadingSlack, for the cut to milliseconds and
    // the drift of another machine's clock), or older than this dating by it, shows that
    // the stamps are not on that clock: its readings are ignored from then on.
    void ReadStampClock(StampClock which, std::uint32_t stampNow, time_point asked,
                        time_point answered);
    static constexpr std::chrono::seconds kReadingsKept{60};
    static constexpr std::chrono::milliseconds kReadingSlack{5};
    // A guessed clock's stamp of an input older than this does not make it believed: stamps
    // on a clock that is not the guess's agree with it only by chance, and a chance the
    // smaller the narrower the window (1 in 7,000 here).
    static constexpr std::chrono::minutes kLongestGuessedAge{10};

    // The stamp of `t` on the steady clock: X11 and Wayland stamp input this way.
    static std::uint32_t StampOf(time_point t);

  private:
    // The same for a window system whose clock the program cannot read when it likes (an X
    // server, a Wayland compositor, perhaps on another machine or started long after ours).
    // Its stamps are mapped onto the steady clock by an offset: that of a clock read that
    // they are on (see ReadStampClock), else one learnt from the stamps themselves. Input is
    // never seen before it is made, so a learnt offset is at most the smallest "now minus
    // stamp" seen, and a stamp that would be older than this dating shows the window
    // system's clock was set back: the offset is learnt afresh.
    time_point MadeAtOnTheirClock(std::optional<std::uint32_t> stamp);

    struct Reading {
        std::chrono::steady_clock::duration roundTrip;
        time_point at;
        std::uint32_t offset;  // ours minus the clock's, modulo 2^32
    };
    struct Clock {
        std::optional<Reading> reading;
        bool believed = false;
        bool refuted = false;
    };
    const Clock* InUse() const;

    std::function<std::uint32_t()> stampNow_;  // our clock's, where the stamps are on it
    const SteadyClock* clock_;
    time_point started_;
    std::optional<time_point> lastInput_;
    std::optional<std::uint32_t> learnt_;  // ours minus the stamps', modulo 2^32
    std::array<Clock, kStampClocks> clocks_{};
};

}  // namespace platform
