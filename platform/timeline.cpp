// SPDX-License-Identifier: MIT
#include "platform/timeline.h"

#include <algorithm>
#include <utility>

#include "platform/events.h"

namespace platform {

Timeline::Timeline(const SteadyClock& clock)
    : clock_(&clock), started_(clock.Now()), dating_(clock) {}

void Timeline::SetClock(const SteadyClock& clock) {
    clock_ = &clock;
    started_ = clock.Now();
    for (Timer& timer : timers_) {
        timer.start = started_;
        timer.next = 1;
        timer.delivered.reset();
    }
    graceUntil_.reset();
    lastTick_.reset();
    dating_.Restart(clock);
    Rearm();
}

Timeline::TimerId Timeline::AddTimer(Owner owner, std::chrono::milliseconds interval,
                                     std::function<void()> tick) {
    const TimerId id = nextId_++;
    timers_.push_back({id, owner, clock_->Now(), interval, 1, false, std::move(tick), {}});
    Rearm();
    return id;
}

void Timeline::RemoveTimer(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
    Rearm();
}

Timeline::Timer* Timeline::Find(TimerId id) {
    const auto it =
        std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    return it == timers_.end() ? nullptr : &*it;
}

Timeline::time_point Timeline::Moment() const { return moment_ ? *moment_ : clock_->Now(); }

void Timeline::SetQuiet(TimerId id, bool quiet) {
    Timer* timer = Find(id);
    if (!timer || timer->quiet == quiet) return;
    timer->quiet = quiet;
    if (!quiet) {
        // Ticks that fell due while it was quiet changed nothing and are not delivered; the
        // first to count is the first due after this moment, on the timer's own phase.
        const auto elapsed = Moment() - timer->start;
        timer->next = std::max<std::int64_t>(1, elapsed / timer->interval + 1);
        for (const Timer& other : timers_) {
            if (other.owner != timer->owner || !other.delivered) continue;
            // Its tick within half an interval of that one is the same second.
            const auto sameSecond = *other.delivered + timer->interval / 2 - timer->start;
            timer->next = std::max<std::int64_t>(timer->next, sameSecond / timer->interval + 1);
        }
    }
    Rearm();
}

void Timeline::Input(Owner owner, time_point madeAt, std::function<void()> handler) {
    // A second already handed out stays where it went, whatever the input's stamp says (a
    // stamp read late, from a slow link, or made up by another client): placed before it,
    // the input would start the other side's timer in the past, and that second would be
    // counted twice. The worst a late input can do is leave one tick to the side that ran.
    if (lastTick_ && madeAt < *lastTick_) madeAt = *lastTick_;
    waiting_.push_back({owner, madeAt, std::move(handler)});
    // Only up to the input: further input may still wait in the window system's queue, and
    // the ticks after this one must not run ahead of it.
    Pump(false);
}

void Timeline::Forget(Owner owner) {
    std::erase_if(waiting_, [owner](const Pending& w) { return w.owner == owner; });
    std::erase_if(timers_, [owner](const Timer& t) { return t.owner == owner; });
    Rearm();
}

void Timeline::CatchUp() {
    if (busy_ || catchingUp_) return;  // the handler running now rearms when it returns
    const time_point now = clock_->Now();
    if (graceUntil_ && now < *graceUntil_) return Rearm();
    const auto due = NextDue();
    if (!graceUntil_ && due && now - *due > kStalled) {
        // The loop has been stalled. Input made meanwhile may still be on its way in (the
        // window system hands it over as the program comes back); its ticks wait for it.
        graceUntil_ = now + kGrace;
        return Rearm();
    }
    graceUntil_.reset();
    // Input that waits in the window system's and the toolkit's queues was made before now:
    // it is answered first, with the ticks due before it, so that the ticks after it do not
    // run ahead of it. Which of the two the loop happened to see first decides nothing.
    catchingUp_ = true;
    TakeInWaitingInput();
    catchingUp_ = false;
    Pump(true);
}

void Timeline::Pump(bool toNow) {
    if (busy_) return;  // the handler running now pumps again when it returns
    busy_ = true;
    struct Done {
        Timeline& timeline;
        ~Done() {
            timeline.busy_ = false;
            timeline.moment_.reset();
            timeline.Rearm();
        }
    } done{*this};
    // A loop, not recursion: a flood of input waits in the queue, never on the stack.
    while (true) {
        const time_point now = clock_->Now();
        if (!waiting_.empty()) {
            if (DeliverTickDueBy(std::min(waiting_.front().madeAt, now))) continue;
            Pending next = std::move(waiting_.front());
            waiting_.pop_front();
            moment_ = next.madeAt;
            next.handler();
            continue;
        }
        if (!toNow || !DeliverTickDueBy(now)) break;
    }
}

bool Timeline::DeliverTickDueBy(time_point horizon) {
    Timer* earliest = nullptr;
    for (Timer& timer : timers_) {
        if (timer.quiet || timer.Due() > horizon) continue;
        if (!earliest || timer.Due() < earliest->Due()) earliest = &timer;
    }
    if (!earliest) return false;
    moment_ = earliest->Due();
    lastTick_ = moment_;
    earliest->delivered = moment_;
    ++earliest->next;
    const std::function<void()> tick = earliest->tick;  // the handler may add or remove timers
    tick();
    return true;
}

std::optional<Timeline::time_point> Timeline::NextDue() const {
    std::optional<time_point> due;
    for (const Timer& timer : timers_) {
        if (!timer.quiet && (!due || timer.Due() < *due)) due = timer.Due();
    }
    return due;
}

std::optional<Timeline::time_point> Timeline::NextWake() const {
    if (graceUntil_) return graceUntil_;
    return NextDue();
}

void Timeline::Rearm() const {
    if (rearm_ && !busy_) rearm_();
}

}  // namespace platform
