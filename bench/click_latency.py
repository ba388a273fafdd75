#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""From a press reaching the X server to the click's first loud sample leaving the sound
server, for the real program, in four kinds of press:
  first      the game's first press, the program started afresh a moment before;
  silence    a press after 10 s of silence in a game (the sink suspended meanwhile);
  rapid      presses 0.3 s apart;
  reset      the first press after Reset Clock;
  soon_N     the game's first press N ms after the window was seen mapped (50 to 400 ms:
             while the program readies its sound output).
Prints the median and p95 of each beside the target, and how many were heard. And to check
the recorder: presses 0.3 s apart, each sent 5 ms after the time it is counted from; their
median must lie 5 ms above that of the plain ones (a recorder that dated by coarse cycles
or by when it was handed the sound would not move with it).

Presses go straight to the X server through XTEST, alternating the left and right buttons
so that no two make a double click. The sound is dated by click_recorder (the tests' own,
built with them in tests/support), which asks the server for no latency of its own and so
leaves its cycle alone, and hears a click by the rule every test hears it by.
On PulseAudio the sink is made to suspend after 5 s of silence, as PipeWire's session
manager does by default.

Usage: click_latency.py PROGRAM RECORDER [SCALE]   (DISPLAY a private X server;
PULSE_SERVER a private PulseAudio, or PipeWire's pipewire-pulse with PIPEWIRE_RUNTIME_DIR
set, with the null sink tempolino_test; SCALE multiplies the number of presses, default 1)
"""
import os
import statistics
import subprocess
import sys
import threading
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from window import XWindow, point  # noqa: E402

TARGET_MEDIAN_MS = 10.0
TARGET_P95_MS = 15.0
HEARD_WITHIN_S = 0.25


def on_pipewire():
    info = subprocess.run(["pactl", "info"], capture_output=True, text=True).stdout
    return "PipeWire" in info


class Recorder:
    def __init__(self, path, server, sink):
        self.proc = subprocess.Popen([path, server, sink], stdout=subprocess.PIPE, text=True)
        self.onsets = []
        self.lock = threading.Lock()
        assert self.proc.stdout.readline().strip() == "ready"
        threading.Thread(target=self.read, daemon=True).start()
        time.sleep(0.5)

    def read(self):
        for line in self.proc.stdout:
            kind, _, ns = line.partition(" ")
            if kind == "onset":
                with self.lock:
                    self.onsets.append(int(ns) / 1e9)

    def first_after(self, t):
        with self.lock:
            later = [o for o in self.onsets if t - 0.001 <= o <= t + HEARD_WITHIN_S]
        return min(later) if later else None

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Clock:
    """The program under test, its window found on the display."""

    def __init__(self, program, d):
        self.proc = subprocess.Popen([program], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.d = d
        self.window = XWindow.find(d, "Tempolino")
        self.button = 1

    def press(self, place="Message", late=0.0):
        """A press at `place`; returns when it reached the server (monotonic seconds), less
        `late` seconds: it is sent that long after it is counted from."""
        self.window.move_to(*point(place))
        if late:
            counted = time.monotonic()
            while time.monotonic() < counted + late:
                pass
        before = time.monotonic()
        xtest.fake_input(self.d, X.ButtonPress, self.button)
        self.d.sync()
        reached = (before + time.monotonic()) / 2 - late
        xtest.fake_input(self.d, X.ButtonRelease, self.button)
        self.d.sync()
        self.button = 4 - self.button  # left, right, left...: never a double click
        return reached

    def reset(self):
        self.window.move_to(*point("Command1"))
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def end(self):
        self.proc.terminate()
        self.proc.wait()


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    program, recorder_path = sys.argv[1], sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    soon = (50, 100, 150, 200, 250, 300, 400)
    counts = {k: max(2, int(n * scale)) for k, n in
              (("first", 10), ("silence", 6), ("rapid", 40), ("reset", 10), ("rapid_5ms_late", 40))
              + tuple((f"soon_{ms}", 3) for ms in soon)}
    pipewire = on_pipewire()
    sink = "tempolino_test"
    if not pipewire:
        # The sink suspends after 5 s of silence, as on a desktop. It does not rewind (a
        # monitor cannot take back what it has handed on, so a rewound start would go
        # unheard): a new sound waits for its next render, as it would not on a sound card.
        subprocess.run(["pactl", "load-module", "module-suspend-on-idle", "timeout=5"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    recorder = Recorder(recorder_path, "pipewire" if pipewire else "pulseaudio", sink)
    d = display.Display()
    pressed = {k: [] for k in counts}
    try:
        for _ in range(counts["first"]):
            clock = Clock(program, d)
            time.sleep(1.5)  # the window up, the sound output readied
            pressed["first"].append(clock.press())
            time.sleep(0.5)
            clock.end()
            time.sleep(0.5)
        for ms in soon:
            for _ in range(counts[f"soon_{ms}"]):
                clock = Clock(program, d)
                time.sleep(ms / 1000)
                pressed[f"soon_{ms}"].append(clock.press())
                time.sleep(0.5)
                clock.end()
                time.sleep(0.5)
        clock = Clock(program, d)
        time.sleep(1.5)
        clock.press()
        for _ in range(counts["silence"]):
            time.sleep(10)
            pressed["silence"].append(clock.press())
        time.sleep(1)
        for _ in range(counts["rapid"]):
            pressed["rapid"].append(clock.press())
            time.sleep(0.3)
        for _ in range(counts["rapid_5ms_late"]):
            pressed["rapid_5ms_late"].append(clock.press(late=0.005))
            time.sleep(0.3)
        for _ in range(counts["reset"]):
            time.sleep(1)
            clock.reset()
            time.sleep(1)
            pressed["reset"].append(clock.press())
        time.sleep(0.5)
        clock.end()
    finally:
        recorder.stop()

    server = "pipewire" if pipewire else "pulseaudio"
    medians = {}
    for case, times in pressed.items():
        latencies = []
        for t in times:
            heard = recorder.first_after(t)
            if heard is not None:
                latencies.append((heard - t) * 1000)
        prefix = f"click_latency_{server}_{case}"
        print(f"{prefix}_heard {len(latencies)} of {len(times)}")
        if latencies:
            medians[case] = statistics.median(latencies)
            print(f"{prefix}_median_ms {statistics.median(latencies):.1f} "
                  f"(target <= {TARGET_MEDIAN_MS:.0f})")
            print(f"{prefix}_p95_ms {percentile(latencies, 0.95):.1f} "
                  f"(target <= {TARGET_P95_MS:.0f})")
            print(f"{prefix}_max_ms {max(latencies):.1f}")
    if "rapid" in medians and "rapid_5ms_late" in medians:
        print(f"click_latency_{server}_recorder_check_ms "
              f"{medians['rapid_5ms_late'] - medians['rapid']:.1f} (5 expected)")


if __name__ == "__main__":
    main()
