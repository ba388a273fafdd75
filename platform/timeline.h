// SPDX-License-Identifier: MIT
// Input and timer ticks, answered in the order in which they happened, whatever the
// program was doing meanwhile. Standard library only: the toolkit feeds it input and wakes
// it for ticks; tests drive it with a clock of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/stamp_dating.h"
#include "platform/steady_clock.h"

namespace platform {

// A periodic timer's ticks and the program's input share one timeline:
// - a tick belongs to the state the program was in when it fell due;
// - input takes effect at the moment it was made: every tick that fell due before then is
//   delivered first, and the ticks after it only once its handler has returned;
// - handlers run one at a time: input or ticks that come up while a handler runs (it may
//   process events inside itself) wait for it and then run in order;
// - after a stall, every missed tick is delivered at once, once the input made during the
//   stall has been answered.
class Timeline {
  public:
    using time_point = SteadyClock::time_point;
    using Owner = const void*;  // the window input and timers belong to
    using TimerId = std::uint64_t;

    // A tick this late means the program was stalled; the catch-up then waits this long,
    // so input made during the stall, still on its way in, is answered before it.
    static constexpr std::chrono::milliseconds kStalled{100};
    static constexpr std::chrono::milliseconds kGrace{30};

    explicit Timeline(const SteadyClock& clock = RealClock());
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    const SteadyClock& Clock() const { return *clock_; }
    // For tests, which set the time: the timeline starts afresh on the new clock.
    void SetClock(const SteadyClock& clock);

    // A timer whose tick n falls due n intervals after now.
    TimerId AddTimer(Owner owner, std::chrono::milliseconds interval, std::function<void()> tick);
    void RemoveTimer(TimerId id);
    // A quiet timer keeps its phase but is neither delivered nor waited for: its owner says
    // its ticks would change nothing for now. When it speaks again, its first tick is the
    // first one due after the moment of the change, and never the same second as the last
    // tick its owner's timers delivered: timers started together are apart by the
    // microseconds between their starts, and a second one of them ended is not ended again.
    void SetQuiet(TimerId id, bool quiet);

    // Input made at `madeAt` for `owner`: answered now, or once the handler that is running
    // returns, after every tick due before it. It takes effect no earlier than the last
    // tick delivered, whenever it says it was made.
    void Input(Owner owner, time_point madeAt, std::function<void()> handler);

    // The owner's window has closed: its waiting input is dropped and its timers go.
    void Forget(Owner owner);

    // Delivers every tick due by now, after the input made before now that the window system
    // or the toolkit holds (see TakeInWaitingInput); not while a handler runs, and not until
    // kGrace after a stall. The toolkit calls it when NextWake comes.
    void CatchUp();

    // When the toolkit should call CatchUp next; none while every timer is quiet.
    std::optional<time_point> NextWake() const;
    // Called after the schedule may have changed, so the toolkit can arm its wake-up.
    void OnScheduleChanged(std::function<void()> rearm) { rearm_ = std::move(rearm); }

    // When input was made, from the window system's stamps.
    StampDating& Dating() { return dating_; }

    // The moment of what is being handled: the due time of a tick, the time an input was
    // made; outside handlers, now.
    time_point Moment() const;

  private:
    struct Timer {
        TimerId id;
        Owner owner;
        time_point start;
        std::chrono::milliseconds interval;
        std::int64_t next;  // the number of the next tick to deliver
        bool quiet;
        std::function<void()> tick;
        std::optional<time_point> delivered;  // the due time of its last tick delivered
        time_point Due() const { return start + interval * next; }
    };
    struct Pending {
        Owner owner;
        time_point madeAt;
        std::function<void()> handler;
    };

    void Pump(bool toNow);
    bool DeliverTickDueBy(time_point horizon);
    std::optional<time_point> NextDue() const;
    Timer* Find(TimerId id);
    void Rearm() const;

    const SteadyClock* clock_;
    time_point started_;
    std::vector<Timer> timers_;
    std::deque<Pending> waiting_;
    TimerId nextId_ = 1;
    bool busy_ = false;
    bool catchingUp_ = false;
    std::optional<time_point> moment_;
    std::optional<time_point> graceUntil_;
    std::optional<time_point> lastTick_;  // the due time of the last tick delivered
    StampDating dating_;
    std::function<void()> rearm_;
};

// The one timeline of the program's user-interface thread: the application's (see
// BackendData in backend.h); reaching it outside the application ends the program.
Timeline& TheTimeline();

}  // namespace platform
