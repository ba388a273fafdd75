#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The touch table (tests/behaviour/touch.tsv) with real touch input under KDE Plasma's
compositor (KWin, headless): fingers put down by its fake input, which has no pen, the
faces read over AT-SPI. Checks which clock runs after each row, with the title bar drawn by
KWin and then by Qt (KWin without its decoration plugin), and that the client area is the
fixed size either way.

Usage: touch_under_kwin.py PROGRAM"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from compositor import FakeInput, KWin, KWinClock  # noqa: E402
from window import BUTTONS, box, point, wait_until  # noqa: E402


def spot(text):
    """A place, or PLACE@F: client pixels, F of the way across (the middle)."""
    name, _, across = text.partition("@")
    return point(name, across=float(across or 0.5))


def act(clock, action):
    verb, _, places = action.partition(" ")
    points = [spot(p) for p in places.split("+")]
    x0, y0 = clock.origin
    if verb in ("touch", "long", "two"):
        for finger, (x, y) in enumerate(points):
            clock.input.touch_down(finger, x0 + x, y0 + y)
        if verb == "long":
            time.sleep(1.5)
        for finger in range(len(points)):
            clock.input.touch_up(finger)
    elif verb == "frame":
        clock.input.touch_frame_down([(x0 + x, y0 + y) for x, y in points])
        clock.input.touch_frame_up(len(points))
    else:  # left, right: the mouse
        clock.input.click(x0 + points[0][0], y0 + points[0][1], BUTTONS[verb])
    time.sleep(0.2)


def main(program):
    with open(os.path.join(HERE, "..", "behaviour", "touch.tsv")) as table:
        rows = [line.rstrip("\n").split("\t") for line in table
                if line.strip() and not line.startswith("#")]
    # Title bars drawn by KWin (where it has a decoration plugin), then by Qt itself.
    failures = 0
    for decorations in (True, False):
        failures += play(program, rows, decorations)
    print("failures:", failures)
    return 1 if failures else 0


def play(program, rows, decorations):
    kwin = KWin(decorations=decorations)
    fake_input = FakeInput(kwin)
    failures = 0
    try:
        clock = KWinClock(program, kwin, fake_input)
        try:
            # The compositor may size the window once or twice more as it first shows it;
            # a window clipped for good stays so however long this waits.
            wanted = box("ClockForm")[2:]
            try:
                wait_until(lambda: clock.measure() == wanted, 10, "the client area's size")
            except RuntimeError:
                pass
            frame = "Qt's" if clock.surface[2:] != clock.size else "KWin's"
            print(f"KWin {'with' if decorations else 'without'} its decorations: "
                  f"the title bar is {frame}")
            ok = clock.size == wanted
            failures += not ok
            print(f"{'ok' if ok else 'FAIL'}: the client area, as the widgets have it: "
                  f"{clock.size}; on a surface of {clock.surface[2:]}")
            for given, when, runs, _clicks, about in rows:
                actions = ([] if given == "-" else given.split(",")) + when.split(",")
                if any(a.startswith("pen ") for a in actions) or about == "open":
                    continue  # no pen in fake input; About's window is another test's
                clock.press("Command1", BUTTONS["left"])
                time.sleep(0.3)
                for action in actions:
                    act(clock, action)
                got = clock.running()
                ok = got == runs
                failures += not ok
                print(f"{'ok' if ok else 'FAIL'}: given {given}, when {when}: runs {got}"
                      + ("" if ok else f"; wanted {runs}"))
            failures += not clock.program.said_nothing()
        finally:
            clock.close()
    finally:
        fake_input.close()
        kwin.close()
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
