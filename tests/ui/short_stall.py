#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A press and a tick in the order they were made: the game's first press made in a stall
(window.first_presses_in_stalls) and the short stall (window.short_stalls) on the real
program with real input on an X server of its own, the faces read over AT-SPI. A trial
this machine could not keep to its schedule is void and made again.

Usage: short_stall.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import first_presses_in_stalls, short_stalls  # noqa: E402


def main(program):
    def started():
        desktop = Desktop()
        desktop.start(program)
        return desktop
    failures = first_presses_in_stalls(started)
    with started() as desktop:
        failures += short_stalls(desktop)
        failures += not desktop.program.said_nothing()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
