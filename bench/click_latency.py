#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""From a press reaching the X server to the click's first loud sample leaving the sound
server, for the real program, in two cases: 2 s after the last click (the player has let
its audio stream go) and 0.3 s after it (a stream may still be open). Prints median and
p95 of each beside the target.

Presses go straight to the X server through XTEST, alternating the left and right buttons
so that no two make a double click. A silent stream keeps the null sink running, so its
monitor delivers samples without a break; parec reads them at a few milliseconds' latency
(see Monitor) and each chunk is stamped as it arrives.

Usage: click_latency.py PROGRAM [PRESSES]   (DISPLAY is a private X server; PULSE_SERVER a
private PulseAudio server with the null sink tempolino_test: PulseAudio, or PipeWire's pipewire-pulse, where
the sink's monitor is read with pw-record)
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

RATE = 48000
LOUD = 16384  # half of full scale
TARGET_MEDIAN_MS = 10.0
TARGET_P95_MS = 15.0


class Monitor:
    """Reads the sink's monitor and keeps, for each chunk, when it arrived and where it ends."""

    def __init__(self):
        # On PipeWire a recorder's latency becomes the whole graph's cycle whenever it is the
        # shortest asked for, and every stream's with it. At 3 ms it is longer than the 2.7 ms
        # the program's own stream asks for while a clock runs, so it changes nothing then;
        # a stream opened for one click (the game's first press) it flatters, being started
        # on a 3 ms cycle rather than the default 21 ms one. On PulseAudio at 2 ms.
        latency = 3 if on_pipewire() else 2
        self.proc = subprocess.Popen(
            ["parec", f"--latency-msec={latency}", "--raw", "--format=s16le", "--channels=1",
             f"--rate={RATE}", "-d", "tempolino_test.monitor"],
            stdout=subprocess.PIPE, bufsize=0)
        self.samples = bytearray()
        self.chunks = []  # (arrival, index of the sample after the chunk)
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        fd = self.proc.stdout.fileno()
        while True:
            data = os.read(fd, 4096)
            now = time.monotonic()
            if not data:
                return
            with self.lock:
                self.samples += data
                self.chunks.append((now, len(self.samples) // 2))

    def first_loud_after(self, t):
        """When the chunk holding the first loud sample after time t arrived, or None."""
        with self.lock:
            chunks = list(self.chunks)
            samples = bytes(self.samples)
        start = 0
        for arrival, end in chunks:
            if arrival >= t:
                break
            start = end
        for arrival, end in chunks:
            if end <= start:
                continue
            for i in range(start, end):
                if loud(samples, i):
                    return arrival
            start = end
        return None

    def stop(self):
        self.proc.terminate()


def loud(samples, i):
    return abs(int.from_bytes(samples[2 * i:2 * i + 2], "little", signed=True)) >= LOUD


def on_pipewire():
    info = subprocess.run(["pactl", "info"], capture_output=True, text=True).stdout
    return "PipeWire" in info


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    program = sys.argv[1]
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    silence = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--channels=1",
                                f"--rate={RATE}", "/dev/zero"])
    monitor = Monitor()
    clock = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        d = display.Display()
        XWindow.find(d, "Tempolino").move_to(*point("Message"))
        time.sleep(1)
        results = {}
        button = 1
        for case, pause in (("after_2s", 2.0), ("after_0.3s", 0.3)):
            time.sleep(2.0)
            pressed = []
            for _ in range(presses):
                before = time.monotonic()
                xtest.fake_input(d, X.ButtonPress, button)
                d.sync()
                pressed.append((before + time.monotonic()) / 2)
                xtest.fake_input(d, X.ButtonRelease, button)
                d.sync()
                button = 4 - button  # left, right, left...: never a double click
                time.sleep(pause)
            time.sleep(0.5)
            latencies = []
            for t in pressed:
                heard = monitor.first_loud_after(t)
                if heard is not None and heard - t < 0.25:
                    latencies.append((heard - t) * 1000)
            results[case] = latencies
        for case, latencies in results.items():
            heard = len(latencies)
            if not latencies:
                print(f"click_latency_{case}_heard 0 of {presses}")
                continue
            median = statistics.median(latencies)
            p95 = percentile(latencies, 0.95)
            print(f"click_latency_{case}_heard {heard} of {presses}")
            print(f"click_latency_{case}_median_ms {median:.1f} (target <= {TARGET_MEDIAN_MS:.0f})")
            print(f"click_latency_{case}_p95_ms {p95:.1f} (target <= {TARGET_P95_MS:.0f})")
    finally:
        clock.terminate()
        clock.wait()
        monitor.stop()
        silence.terminate()


if __name__ == "__main__":
    main()
