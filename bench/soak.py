#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real-input soak: a random game against the real program on a private X server, with
presses and double clicks of every button everywhere, Reset and Help by mouse and keyboard,
the About window opened and closed, and stalls (SIGSTOP) with presses made inside them.
With --wayland, natively on a private headless sway instead, pressed by its virtual
pointer; that pointer has no keyboard beside it, so the keys are left out there.
An independent model, computed from the moments the presses were made and the timers'
phase, says what each face must show; the faces are read over AT-SPI at checkpoints and
compared. The clicks are counted on a private sound server's null sink.

Prints: actions, stalls, checkpoints, mismatches, checkpoints whose faces could not be read,
clicks expected and heard, and any sanitizer report in the program's output. Exits 1 on a
mismatch, faces not to be read, a lost click, a report or a crash. An action that this
machine took so long over that a tick fell due between its start and the X server having
it is counted (slow_actions); a checkpoint after one that disagrees with the model is void,
not a mismatch: the model cannot say which came first.

Usage: soak.py PROGRAM [--minutes N] [--seed S] [--wayland]"""
import argparse
import os
import random
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from compositor import Clock, Pointer, Sway  # noqa: E402
from desktop import Desktop, Sink  # noqa: E402
from window import LEFT as LEFT_BUTTON, RIGHT as RIGHT_BUTTON, SwayWindow, point  # noqa: E402

# The places in the clock window where a press is a move (clock_window.tsv).
REGIONS = ["LeftTime1", "righttime1", "Message", "corner under the left face",
           "gap over the buttons"]
BUTTON_PLACES = {"reset": "Command1", "help": "Command2"}
MARGIN = 0.06  # no action this close to a tick: the model could not say which came first


class Model:
    """The clock as the press stamps and the timers' phase say it must be."""

    def __init__(self):
        self.events = []  # (time, what, arg)
        self.phase = None

    def add(self, t, what, arg=None):
        self.events.append((t, what, arg))

    def faces(self, at):
        running, counts = 0, [0, 0]
        events = sorted(self.events)
        first = int(min(e[0] for e in events) - self.phase) if events else 0
        ticks = [self.phase + k for k in range(first, int(at - self.phase) + 2)]
        merged = sorted([(t, "tick", None) for t in ticks if t <= at] + events)
        for t, what, arg in merged:
            if t > at:
                break
            if what == "tick":
                if running:
                    counts[running - 1] += 1
            elif what == "press":
                running = {LEFT_BUTTON: 2, RIGHT_BUTTON: 1}.get(arg, running)
            elif what == "reset":
                running, counts = 0, [0, 0]
        return tuple(counts)


class SwayPlace:
    """A window on the soak's sway, as the soak uses an X window: pressed at a point of
    it, its place on the screen, closed. Set at `x`, `y` of the screen: sway raises the
    window pressed last, so the clock and the About window are kept apart, and a press
    lands where the model reckons it does."""

    def __init__(self, window, x, y):
        self.window = window
        window.sway.msg(f'[title="^{window.title}$"]', "move", "position", str(x), str(y))
        time.sleep(0.2)

    def origin(self):
        return self.window.origin()

    def geometry(self):
        rect = self.window.sway.window(title=self.window.title)["window_rect"]
        return self.origin() + (rect["width"], rect["height"])

    def click_at(self, x, y, button):
        ox, oy = self.origin()
        self.window.pointer.click(ox + x, oy + y, button)

    def close(self):
        self.window.close()


class SwayDesktop:
    """The soak's desktop on a private headless sway, the program native there."""

    keys = False  # a virtual pointer only

    def __init__(self):
        self.sway = Sway()
        self.pointer = Pointer(self.sway)
        self.clock = None

    def start(self, program, extra_env):
        self.clock = Clock(program, self.sway, self.pointer, extra_env)
        self.program, self.faces = self.clock.program, self.clock.faces
        self.window = SwayPlace(self.clock.window, 0, 0)

    def tick_phase(self, side):
        return self.clock.tick_phase(side)

    def find_window(self, title, timeout=30):
        return SwayPlace(SwayWindow(self.sway, self.pointer, title, timeout), 820, 300)

    def close_window(self):
        self.window.close()

    def close(self):
        if self.clock:
            self.clock.close()
        self.pointer.close()
        self.sway.close()


class Soak:
    """One soak: the program on its desktop, the model, and what has been counted."""

    def __init__(self, desktop, sink, seed):
        self.desktop, self.sink, self.rnd = desktop, sink, random.Random(seed)
        self.model = Model()
        self.tally = {"actions": 0, "stalls": 0, "checkpoints": 0, "mismatches": 0, "void": 0,
                      "slow_actions": 0, "unreadable": 0, "clicks": 0, "groups": 0}
        # Since the last checkpoint, an action may have come either side of a tick.
        self.uncertain = False
        self.about = None  # the About window's id and its rectangle on the screen
        self.focus = "reset"
        self.window = desktop.window
        self.origin = self.window.origin()

    # --- actions, each noted in the model as the program must take it ---------------------

    def on_about(self, px, py):
        if not self.about:
            return False
        ox, oy = self.origin
        _, ax, ay, aw, ah = self.about
        return ax <= ox + px < ax + aw and ay <= oy + py < ay + ah

    def spanned(self, t):
        """Notes an action begun at `t` and done (the X server has it) now. Should a tick
        fall due between, this machine was too slow for the model to know which came first:
        the next checkpoint cannot fault the program."""
        done = time.monotonic() + 0.01
        phase = self.model.phase
        if phase is not None and int((done - phase) // 1.0) != int((t - phase) // 1.0):
            self.uncertain = True
            self.tally["slow_actions"] += 1

    def press(self, region, button):
        px, py = point(region)
        t = time.monotonic()
        self.window.click_at(px, py, button)
        self.spanned(t)
        if self.on_about(px, py):
            return False
        self.model.add(t, "press", button)
        self.tally["clicks"] += 1
        return True

    def key(self, name):
        self.window.focus()
        t = time.monotonic()
        self.window.key(name)
        self.spanned(t)
        if name == "Tab":
            self.focus = "help" if self.focus == "reset" else "reset"
        elif self.focus == "reset":
            self.model.add(t, "reset")
        else:
            self.open_about()

    def open_about(self):
        if self.about:
            return
        w = self.desktop.find_window("About and Help", 10)
        self.about = (w,) + w.geometry()

    def close_about(self):
        self.about[0].close()
        self.about = None
        time.sleep(0.2)

    def click_button(self, which, button):
        px, py = point(BUTTON_PLACES[which])
        t = time.monotonic()
        self.window.click_at(px, py, button)
        self.spanned(t)
        if self.on_about(px, py):
            return
        self.focus = which
        if button == LEFT_BUTTON:
            if which == "reset":
                self.model.add(t, "reset")
            else:
                self.open_about()

    def stall(self):
        """A stall, with up to three presses made while the program is stopped."""
        rnd, program = self.rnd, self.desktop.program
        self.tally["stalls"] += 1
        length = rnd.uniform(0.5, 5.0)
        stop = time.monotonic()
        program.stop()
        times = sorted(rnd.uniform(0.05, length - 0.05) for _ in range(rnd.randint(0, 3)))
        made = 0
        for at in times:
            time.sleep(max(0.0, stop + at - time.monotonic()))
            self.away_from_ticks()
            made += self.press(rnd.choice(REGIONS), rnd.choice([1, 3, 2]))
        time.sleep(max(0.0, stop + length - time.monotonic()))
        self.away_from_ticks()
        program.resume()
        self.tally["groups"] += 1 if made else 0
        time.sleep(0.2)

    def act(self):
        """One action, chosen at random."""
        rnd = self.rnd
        choice = rnd.random()
        self.tally["actions"] += 1
        if choice < 0.45:
            if self.press(rnd.choice(REGIONS), rnd.choice([1, 1, 3, 3, 2])):
                self.tally["groups"] += 1
        elif choice < 0.55:
            region, button = rnd.choice(REGIONS), rnd.choice([1, 3, 2])
            pressed = self.press(region, button)
            time.sleep(rnd.uniform(0.12, 0.3))
            self.away_from_ticks()
            pressed = self.press(region, button) + pressed
            self.tally["groups"] += pressed
        elif choice < 0.62:
            self.click_button("reset", rnd.choice([1, 1, 3, 2]))
        elif choice < 0.67:
            self.click_button("help", rnd.choice([1, 3, 2]))
        elif choice < 0.72:
            if self.about:
                self.close_about()
        elif choice < 0.80:
            if not self.about and getattr(self.desktop, "keys", True):
                self.key(rnd.choice(["Tab", "space", "Return"]))
        else:
            self.stall()

    # --- time and the faces ----------------------------------------------------------------

    def away_from_ticks(self):
        into = (time.monotonic() - self.model.phase) % 1.0
        if into < MARGIN:
            time.sleep(MARGIN - into)
        elif into > 1 - MARGIN:
            time.sleep(1 - into + MARGIN)

    def checkpoint(self):
        into = (time.monotonic() - self.model.phase) % 1.0
        time.sleep((0.5 - into) % 1.0)
        t = time.monotonic()
        self.tally["checkpoints"] += 1
        try:
            seen = self.desktop.faces()
        except Exception as error:  # said, with what became of the program
            self.tally["unreadable"] += 1
            program = self.desktop.program
            state = "runs" if program.running() else f"ended, status {program.exit_status()}"
            print(f"faces not to be read at {t - self.model.phase:.3f} s ({error}); the "
                  f"program {state}", flush=True)
            return
        want = self.model.faces(t)
        if seen != want:
            self.tally["void" if self.uncertain else "mismatches"] += 1
            print(f"{'void (an action spanned a tick)' if self.uncertain else 'mismatch'} at "
                  f"{t - self.model.phase:.3f} s: faces {seen}, model {want}", flush=True)
            # Go on from what the program shows: a game reset by both.
            self.click_button("reset", LEFT_BUTTON)
            time.sleep(0.3)
        self.uncertain = False

    def run(self, minutes):
        # The left clock starts; its first tick gives the phase.
        self.press("righttime1", RIGHT_BUTTON)
        self.model.phase = self.desktop.tick_phase(0) - 0.004  # seen a little after it fell due
        self.tally["groups"] += 1
        end = time.monotonic() + minutes * 60
        last_check = time.monotonic()
        while time.monotonic() < end:
            if not self.desktop.program.running():
                print("the program ended:", self.desktop.program.exit_status())
                print("the program said:\n" + self.desktop.program.said(), file=sys.stderr)
                break
            self.away_from_ticks()
            self.act()
            time.sleep(self.rnd.uniform(0.12, 0.6))
            if time.monotonic() - last_check > 10:
                self.checkpoint()
                last_check = time.monotonic()
        self.checkpoint()
        time.sleep(1.0)

    def finish(self, seed, minutes):
        """Ends the program as a user ends it, so that a leak check at exit has its say;
        prints the figures; 1 where the program failed."""
        program = self.desktop.program
        if program.running():
            if self.about:
                self.close_about()
            self.desktop.close_window()
        status = program.exit_status(10)
        if status == "still running":
            status = "still running 10 s after its window closed"
        heard = self.sink.clicks()
        output = program.said()
        reports = sum(output.count(s) for s in ("ERROR: AddressSanitizer", "runtime error",
                                                   "ERROR: LeakSanitizer"))
        crashed = status != 0
        tally = self.tally
        lost = max(0, tally["groups"] - heard)
        print(f"soak_seed {seed}")
        print(f"soak_minutes {minutes:g}")
        for name in ("actions", "stalls", "checkpoints", "mismatches", "void", "slow_actions",
                     "unreadable"):
            print(f"soak_{name} {tally[name]}")
        print(f"soak_presses_that_click {tally['clicks']}")
        print(f"soak_clicks_expected_at_least {tally['groups']}")
        print(f"soak_clicks_heard {heard}")
        print(f"soak_lost_clicks {lost}")
        print(f"soak_sanitizer_reports {reports}")
        print(f"soak_program_output_bytes {len(output)}")
        print(f"soak_exit_status {status}")
        if output:
            print("the program said:\n" + output, file=sys.stderr)
        return 1 if (tally["mismatches"] or tally["unreadable"] or lost or reports
                     or crashed) else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=5)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--wayland", action="store_true")
    args = parser.parse_args()
    sink = Sink(args.program)
    desktop = SwayDesktop() if args.wayland else Desktop()
    try:
        # A sanitizer build reports what third-party libraries keep to the end, as in the
        # tests: the same suppressions, unless the caller chose others. On Wayland, as in
        # the tests there, a full unwind: Mesa's allocations are named only through it.
        lsan = os.environ.get("LSAN_OPTIONS") or (
            "suppressions=" + os.path.join(HERE, "..", "tests", "sanitizers", "lsan.supp") +
            ":print_suppressions=0" + (":fast_unwind_on_malloc=0" if args.wayland else ""))
        desktop.start(args.program, extra_env=dict(sink.env, LSAN_OPTIONS=lsan))
        soak = Soak(desktop, sink, args.seed)
        soak.run(args.minutes)
        return soak.finish(args.seed, args.minutes)
    finally:
        desktop.close()
        sink.close()


if __name__ == "__main__":
    sys.exit(main())
