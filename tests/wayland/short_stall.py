#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The short stall on Wayland: the program stops (SIGSTOP) for half a second while a clock
runs under sway; the running side's player presses with the virtual pointer 200 ms before
it goes on, and a tick of the running side falls due between the press and the resume, 10,
50 or 90 ms before the resume. That tick is the other side's, and only theirs: between the
faces read before the stall and after it, the running side's stays and both together are
one second more. Each case on each side, three times.

The press comes 110 ms or more before the tick, many times what a read of the faces can be
late by; a trial this machine could not keep to its schedule is void and made again.

Usage: short_stall.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from compositor import Clock, Pointer, Sway  # noqa: E402
from window import RIGHT  # noqa: E402


def main(program):
    failures = 0
    sway = Sway()
    pointer = Pointer(sway)
    clock = Clock(program, sway, pointer, {})
    try:
        clock.press("righttime1", RIGHT)  # the left clock runs
        tick = clock.tick_phase(0)
        running = 0
        for lateness in (0.010, 0.050, 0.090) * 6:
            before, ran = clock.stall_trial(
                running, tick, lambda due: (due + lateness - 0.5, due + lateness - 0.2,
                                            due + lateness))
            running = 1 - ran
            if before is None:
                print(f"tick {lateness * 1000:.0f} ms before the resume: void five times")
                failures += 1
                continue
            after = clock.faces()
            got = (after[ran] - before[ran], after[1 - ran] - before[1 - ran])
            ok = got == (0, 1)
            failures += not ok
            print(f"{'left' if ran == 0 else 'right'} ran, tick {lateness * 1000:.0f} ms "
                  f"before the resume: faces {before} -> {after}, seconds to the runner and "
                  f"the other {got}, {sum(got)} in all: {'ok' if ok else 'FAIL'}", flush=True)
        failures += not clock.program.said_nothing()
    finally:
        clock.close()
        pointer.close()
        sway.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
