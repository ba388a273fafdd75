// SPDX-License-Identifier: MIT
#include "platform/stamp_dating.h"

#include <utility>

#include "platform/steady_clock.h"

namespace platform {

StampDating::StampDating(const SteadyClock& clock) { Restart(clock); }

void StampDating::Restart(const SteadyClock& clock) {
    clock_ = &clock;
    started_ = clock.Now();
    lastInput_.reset();
    learnt_.reset();
    clocks_ = {};
}

void StampDating::StampsOnOurClock(std::function<std::uint32_t()> stampNow) {
    stampNow_ = stampNow ? std::move(stampNow) : [this] { return StampOf(clock_->Now()); };
}

void StampDating::StampsOnTheirClock() { stampNow_ = nullptr; }

StampDating::time_point StampDating::MadeAt(std::optional<std::uint32_t> stamp) {
    return stampNow_ ? MadeAt(stamp, stampNow_()) : MadeAtOnTheirClock(stamp);
}

std::uint32_t StampDating::StampOf(time_point t) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

StampDating::time_point StampDating::MadeAt(std::optional<std::uint32_t> stamp,
                                            std::uint32_t stampNow) {
    const time_point now = clock_->Now();
    time_point madeAt = now;
    if (stamp) {
        // Unsigned arithmetic: right across the wrap of the 32-bit stamps every 49.7 days,
        // and a stamp from the future comes out as an age of billions of milliseconds.
        const std::chrono::milliseconds age{static_cast<std::uint32_t>(stampNow - *stamp)};
        if (age <= now - started_) madeAt = now - age;
    }
    if (lastInput_ && madeAt < *lastInput_) madeAt = *lastInput_;
    lastInput_ = madeAt;
    return madeAt;
}

const StampDating::Clock* StampDating::InUse() const {
    for (const Clock& clock : clocks_) {
        if (clock.reading && clock.believed && !clock.refuted) return &clock;
    }
    return nullptr;
}

StampDating::time_point StampDating::MadeAtOnTheirClock(std::optional<std::uint32_t> stamp) {
    const time_point now = clock_->Now();
    const std::uint32_t ours = StampOf(now);
    if (!stamp) return MadeAt(stamp, ours);
    const auto lifetime = now - started_;
    for (std::size_t which = 0; which < clocks_.size(); ++which) {
        Clock& clock = clocks_[which];
        if (!clock.reading || clock.refuted) continue;
        // Signed: a stamp a little ahead of the reading is a reading a little out, not an
        // input from 49 days ago.
        const std::chrono::milliseconds age{
            static_cast<std::int32_t>(ours - *stamp - clock.reading->offset)};
        const auto tolerance = clock.reading->roundTrip / 2 + kReadingSlack;
        // Input is never seen before it is made, nor made before the program started: a
        // stamp that says so is not on this clock (a compositor's presentation clock in
        // another time namespace, say).
        if (age < -tolerance || age > lifetime + tolerance) {
            clock.refuted = true;
            continue;
        }
        if (which == kNamedClock || age <= kLongestGuessedAge) clock.believed = true;
    }
    if (const Clock* clock = InUse()) {
        learnt_ = clock->reading->offset;
    } else if (!learnt_) {
        learnt_ = ours - *stamp;
    } else {
        const auto age = static_cast<std::int32_t>(ours - *stamp - *learnt_);
        if (age < 0) {
            // Input is never seen before it is made: the offset was too large.
            *learnt_ += static_cast<std::uint32_t>(age);
        } else if (std::chrono::milliseconds(age) > lifetime) {
            // Older than the program: the window system's clock was set back.
            learnt_ = ours - *stamp;
        }
    }
    return MadeAt(stamp, ours - *learnt_);
}

void StampDating::ReadStampClock(StampClock which, std::uint32_t stampNow, time_point asked,
                                 time_point answered) {
    if (which >= kStampClocks) return;
    Clock& clock = clocks_[which];
    if (clock.refuted) return;
    const auto roundTrip = answered - asked;
    // A longer round trip says less, unless the better reading is old: clocks drift apart.
    if (clock.reading && roundTrip > clock.reading->roundTrip &&
        answered - clock.reading->at < kReadingsKept) {
        return;
    }
    clock.reading = Reading{roundTrip, answered, StampOf(asked + roundTrip / 2) - stampNow};
    if (which == kNamedClock) clock.believed = true;
}

}  // namespace platform
