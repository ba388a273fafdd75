#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An X server whose clock is not the program's (Xvfb in a time namespace of its own): 20 s
and 10 minutes behind and ahead, and one that reads a few seconds, as a server started
long after the program. In each, a player presses while the program is stopped, 100 ms
before a tick of the running clock and then 100 ms after one: the first tick is the other
side's, the second the running side's, as the press's real time says.

Usage: server_clock.py PROGRAM"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import RIGHT  # noqa: E402


def offsets():
    uptime = time.clock_gettime(time.CLOCK_MONOTONIC)
    rows = [("20 s behind", -20), ("20 s ahead", 20), ("10 min ahead", 600)]
    # The server's monotonic clock cannot go below zero: a machine up for less than ten
    # minutes gets as far behind as it can.
    behind = min(600, int(uptime) - 5)
    rows.append((f"{behind} s behind", -behind))
    rows.append(("reading 3 s (started after the program)", -(int(uptime) - 3)))
    return rows


def main(program):
    failures = 0
    for name, offset in offsets():
        with Desktop(clock_offset_s=offset) as desktop:
            desktop.start(program)
            desktop.press("righttime1", RIGHT)  # the left clock runs
            tick = desktop.tick_phase(0)
            running = 0
            for press_from_tick, runner_gets in ((-0.1, 0), (0.1, 1)):
                # Stopped from 0.5 s before the tick to 1.6 s after: two ticks in the stall.
                # The faces must be read before the tick after the resume; a read that a busy
                # machine made later counts that tick too, and the trial is made again.
                for _ in range(5):
                    dues = []

                    def schedule(due, offset=press_from_tick):
                        dues.append(due)
                        return due - 0.5, due + offset, due + 1.6
                    before, ran = desktop.stall_trial(running, tick, schedule)
                    running = 1 - ran
                    if before is None:
                        break
                    after = desktop.faces()
                    if time.monotonic() < dues[-1] + 2.0:
                        break
                    print(f"server {name}: faces read after the next tick; made again")
                    before = None
                if before is None:
                    print(f"server {name}: void five times")
                    failures += 1
                    continue
                got = (after[ran] - before[ran], after[running] - before[running])
                ok = got == (runner_gets, 2 - runner_gets)
                failures += not ok
                print(f"server {name}: press {press_from_tick * 1000:+.0f} ms from the tick: "
                      f"faces {before} -> {after}: {'ok' if ok else 'FAIL'}")
            failures += not desktop.program.said_nothing()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
