#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A display served over a slow link, as one from another machine: a proxy adds 150 ms
each way between the program and the X server. While the program is stopped, the running
side's player presses 200 ms before a tick; that tick is the other side's, as the press's
stamp says. Dated by when it reached the program (as the stamps alone would have it), the
press would come 150 ms late, after the tick, which would go to the player who had moved.

The timers' phase is read from the faces, which change late by up to the 100 ms the
program waits for the slow server's answer before each tick: the press, 200 ms before the
tick as seen, is still 100 ms or more before it, and the presses reach the server directly,
not over the link.

Usage: slow_link.py PROGRAM"""
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from slow_link import SlowLink  # noqa: E402
from window import RIGHT  # noqa: E402


def first_seconds(desktop, pressed_at, tick):
    """The game's first press, made as soon as the window shows, is dated by the server's
    clock as the program read it at start-up: every second from the press on is counted.
    The left face is read midway between two ticks and held against the ticks due from the
    press to then, each shown 50 to 300 ms after it fell due (the wait for the server's
    answer, and the read). Where that span leaves the count open, the row says so."""
    read_at = desktop.next_tick(tick, 0.5) - 0.5
    time.sleep(max(0.0, read_at - time.monotonic()))
    got = desktop.faces()[0]

    def due(lateness):  # the ticks due after the press, up to the read
        first = tick - lateness
        return math.floor(read_at - first) - math.floor(pressed_at - first)
    fewest, most = due(0.30), due(0.05)
    if fewest != most:
        print(f"the game's first seconds: {got}, due {fewest} or {most}: not to be told")
        return True
    ok = got == most
    print(f"the game's first seconds: the left face {got}, the ticks due since the press "
          f"{most}: {'ok' if ok else 'FAIL'}", flush=True)
    return ok


def main(program):
    failures = 0
    with Desktop() as desktop:
        link = SlowLink(desktop.env["DISPLAY"])
        link.set_delay(0.150)
        try:
            # Started over the slow link (it takes some 20 s to show its window), so that it
            # never saw the server answer quickly. Shared memory, whose segments go over the
            # socket as file descriptors, is not to be had from a display on another machine,
            # nor through this proxy.
            desktop.start(program, extra_env={"DISPLAY": link.display, "QT_XCB_NO_MITSHM": "1"})
            pressed_at = time.monotonic()
            desktop.press("righttime1", RIGHT)  # the left clock runs
            tick = desktop.tick_phase(0)
            failures += not first_seconds(desktop, pressed_at, tick)
            running = 0
            for trial in range(6):
                before, ran = desktop.stall_trial(
                    running, tick, lambda due: (due - 0.5, due - 0.2, due + 0.4))
                running = 1 - ran
                if before is None:
                    print(f"trial {trial}: void five times")
                    failures += 1
                    continue
                time.sleep(0.7)  # the link's delay, and the wait for the server's answer
                after = desktop.faces()
                ok = after[ran] == before[ran]
                failures += not ok
                print(f"{'left' if ran == 0 else 'right'} ran, pressed 200 ms before a "
                      f"tick: faces {before} -> {after}: {'ok' if ok else 'FAIL'}", flush=True)
            failures += not desktop.program.said_nothing()
        finally:
            desktop.close()
            link.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
