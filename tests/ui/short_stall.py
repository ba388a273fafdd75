#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The program stops (SIGSTOP) for 0.9 s while a clock runs; the running side's player
presses 100 ms before it goes on, and a tick of the running side falls due between the
press and the resume, 10, 50 or 90 ms before it. That tick is not the running side's: its
player had moved. Each case on each side, three times, on the real program with real input.

Usage: short_stall.py PROGRAM"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import FACE, RIGHT, Desktop  # noqa: E402


def main(program):
    failures = 0
    with Desktop() as desktop:
        desktop.start(program)
        # The right player moves: the left clock runs. Its first tick gives the timers' phase
        # (both timers started together with the window).
        desktop.press(*FACE[1], RIGHT)
        tick, _ = desktop.wait_for_tick(0)
        running = 0
        for lateness in (0.010, 0.050, 0.090) * 6:
            resume = desktop.next_tick(tick, 1.3) + lateness
            before = desktop.stall(running, resume - 0.9, resume - 0.1, resume)
            time.sleep(0.3)
            after = desktop.faces()
            verdict = "ok" if after[running] == before[running] else "FAIL"
            failures += verdict != "ok"
            print(f"{'left' if running == 0 else 'right'} ran, tick {lateness * 1000:.0f} ms "
                  f"before the resume: faces {before} -> {after}: {verdict}")
            running = 1 - running
        failures += not desktop.said_nothing()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
