#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Presses made in stalls under KDE Plasma's compositor (KWin 5, headless), which names no
clock for its stamps: pressed with its fake input, the faces read over AT-SPI.
- the game's first press made in a stall (window.first_presses_in_stalls);
- after such a first press, short stalls with presses made in them (window.short_stalls),
  with no press outside a stall between: each tick due between a press and the resume is
  the other side's.
A trial this machine could not keep to its schedule is void and made again.

Usage: under_kwin.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from compositor import FakeInput, KWin, KWinClock  # noqa: E402
from window import first_press_in_stall, first_presses_in_stalls, retry_delay, short_stalls  # noqa: E402


def main(program):
    kwin = KWin()
    fake_input = FakeInput(kwin)
    try:
        failures = first_presses_in_stalls(lambda: KWinClock(program, kwin, fake_input))
        clock = KWinClock(program, kwin, fake_input)
        try:
            held = None
            for attempt in range(5):  # by the right player: the left clock runs after it
                held = first_press_in_stall(clock, 1, retry_delay(attempt))
                if held is not None:
                    break
                clock.close()
                clock = KWinClock(program, kwin, fake_input)
            failures += not held
            failures += short_stalls(clock, rounds=2, started=True)
            failures += not clock.program.said_nothing()
        finally:
            clock.close()
    finally:
        fake_input.close()
        kwin.close()
    print("failures:", failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
