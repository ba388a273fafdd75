#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The program stops (SIGSTOP) for half a second while a clock runs; the running side's
player presses 200 ms before it goes on, and a tick of the running side falls due between
the press and the resume, 10, 50 or 90 ms before the resume. That tick is not the running
side's: its player had moved. Each case on each side, three times, on the real program with
real input.

The press comes 110 ms or more before the tick, many times what a read of the faces (which
gives the timers' phase) can be late by on a busy machine; a trial this machine could not
keep to its schedule is void and made again.

Usage: short_stall.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import RIGHT  # noqa: E402


def main(program):
    failures = 0
    with Desktop() as desktop:
        desktop.start(program)
        # The right player moves: the left clock runs. Its ticks give the timers' phase
        # (both timers started together with the window).
        desktop.press("righttime1", RIGHT)
        tick = desktop.tick_phase(0)
        running = 0
        for lateness in (0.010, 0.050, 0.090) * 6:
            before, ran = desktop.stall_trial(
                running, tick, lambda due: (due + lateness - 0.5, due + lateness - 0.2,
                                            due + lateness))
            running = 1 - ran
            if before is None:
                print(f"tick {lateness * 1000:.0f} ms before the resume: void five times")
                failures += 1
                continue
            after = desktop.faces()
            verdict = "ok" if after[ran] == before[ran] else "FAIL"
            failures += verdict != "ok"
            print(f"{'left' if ran == 0 else 'right'} ran, tick {lateness * 1000:.0f} ms "
                  f"before the resume: faces {before} -> {after}: {verdict}")
        failures += not desktop.program.said_nothing()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
