// SPDX-License-Identifier: MIT
// What only backends see, and the half of a backend that is the same on every toolkit,
// written once: a mouse-down answered in its place among the ticks, what a form's closing
// stops, the loop's wake-up for the timeline, and the rule of keeping the screen awake.
// What each backend must provide is in README.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/forms.h"
#include "platform/timeline.h"

namespace platform {

// A mouse button going down: its button code, the shift state, and where, in twips.
struct MouseDown {
    std::int16_t button;
    std::int16_t shift;
    float x;
    float y;
};

// Puts `down`, a mouse-down of `form` made at `madeAt`, in its place on the timeline:
// its handler runs after every tick due before then, now or once the handler running returns.
void QueueMouseDown(const Form* form, Timeline::time_point madeAt, MouseDown down,
                    const MouseDownHandler& handler);

// What the backend keeps for the program's life that the half of it written once reaches,
// in one object: made by the backend's Application before anything of the toolkit, gone
// after it, and reached through one pointer. Outside an Application there is none.
//
// Still global, and why: the ending signals' pipe and semaphore (platform/qt/session.cpp),
// which a signal handler writes to and so must reach without any object; the Qt build's
// click player (platform/sound_servers), which at the end may have to be left behind,
// stuck inside a sound library whose server never answers, and so can be owned by nothing
// that is destroyed; the display watch's state, which Qt's message handler, a plain
// function, reads; the random numbers' generator (random.cpp), the program's one as
// Rnd's is. And what never changes once made: the program's clock (RealClock), the pawn's
// pixmap and icon, functions looked up in user32 where Windows 7 lacks them.
struct BackendData {
    BackendData();
    ~BackendData();
    BackendData(const BackendData&) = delete;
    BackendData& operator=(const BackendData&) = delete;

    Timeline timeline;  // input and ticks, in order; the stamps' dating in it
    // How DoEvents processes the toolkit's events, and how the input the window system holds
    // is taken in (events.h); none until the backend's loop is there.
    std::function<void()> doEvents;
    std::function<void()> takeIn;
    void* loop = nullptr;  // the backend's own loop, for what its window procedures reach
};

// The application's, while it is there; else null.
BackendData* Backend();

class AwakeRule;

// The rule of the form's KeepAwake (a form has one at most), which the form tells of its
// closing. The KeepAwake owns the rule; the form only looks at it, so either may go first.
void SetAwakeRule(Form& form, std::weak_ptr<AwakeRule> rule);

// A form has closed: its input still waiting and its ticks are dropped, and its
// KeepAwake's rule, if it is still there, lets go.
void StopForm(const Form* form, const std::weak_ptr<AwakeRule>& awake);

// The ways a backend has of keeping the screen awake, held and let go all together. Hold
// is called only with a change.
class AwakeWays {
  public:
    virtual ~AwakeWays() = default;
    virtual void Hold(bool hold) = 0;
};
// The backend's ways for `form`, made with the form's KeepAwake.
std::unique_ptr<AwakeWays> MakeAwakeWays(Form& form, std::string_view application,
                                         std::string_view reason);

// Keeping the screen awake, the same on every backend: only a change reaches the ways, and
// nothing is held once the form has closed (a handler that was running as it closed may
// still ask). Let go when it goes.
class AwakeRule {
  public:
    explicit AwakeRule(std::unique_ptr<AwakeWays> ways) : ways_(std::move(ways)) {}
    ~AwakeRule() { Hold(false); }
    AwakeRule(const AwakeRule&) = delete;
    AwakeRule& operator=(const AwakeRule&) = delete;

    void Set(bool on) { Hold(on && !formClosed_); }
    void FormClosed() {
        formClosed_ = true;
        Hold(false);
    }

  private:
    void Hold(bool hold) {
        if (hold == held_) return;
        held_ = hold;
        ways_->Hold(hold);
    }

    std::unique_ptr<AwakeWays> ways_;
    bool formClosed_ = false;
    bool held_ = false;
};

// The loop's wake-up for the timeline's next catch-up. The backend gives it the toolkit's
// timer (Set); it is armed only when the timeline's schedule changes, and nothing is armed
// while every timer is quiet.
class WakeUp {
  public:
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

  protected:
    WakeUp() = default;
    ~WakeUp();
    // From the backend's constructor, once its timer can be set.
    void Start();
    // The backend's timer fired.
    void Woken();

  private:
    // Makes the toolkit's timer fire `wait` from now, never earlier; with none, stops it.
    virtual void Set(std::optional<std::chrono::steady_clock::duration> wait) = 0;
    void Arm();

    std::optional<Timeline::time_point> armedFor_;
};

}  // namespace platform
