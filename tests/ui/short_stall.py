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
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import RIGHT  # noqa: E402


def main(program):
    failures = void = 0
    with Desktop() as desktop:
        desktop.start(program)
        # The right player moves: the left clock runs. Its ticks give the timers' phase
        # (both timers started together with the window).
        desktop.press("righttime1", RIGHT)
        tick = desktop.tick_phase(0)
        running = 0
        for lateness in (0.010, 0.050, 0.090) * 6:
            for _ in range(5):
                resume = desktop.next_tick(tick, 1.0) + lateness
                before = desktop.stall(running, resume - 0.5, resume - 0.2, resume)
                time.sleep(0.3)
                if before is not None:
                    break
                void += 1
                running = 1 - running  # the press was made all the same
            else:
                print(f"tick {lateness * 1000:.0f} ms before the resume: void five times")
                failures += 1
                continue
            after = desktop.faces()
            verdict = "ok" if after[running] == before[running] else "FAIL"
            failures += verdict != "ok"
            print(f"{'left' if running == 0 else 'right'} ran, tick {lateness * 1000:.0f} ms "
                  f"before the resume: faces {before} -> {after}: {verdict}")
            running = 1 - running
        print(f"{void} trials void: this machine did not keep their schedule")
        failures += not desktop.program.said_nothing()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
