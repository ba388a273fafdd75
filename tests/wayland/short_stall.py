#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A press and a tick in the order they were made, on Wayland: the game's first press made
in a stall (window.first_presses_in_stalls) and the short stall (window.short_stalls) under
sway, pressed with the virtual pointer, the faces read over AT-SPI. A trial this machine
could not keep to its schedule is void and made again.

Usage: short_stall.py PROGRAM"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from compositor import Clock, Pointer, Sway  # noqa: E402
from window import first_presses_in_stalls, short_stalls  # noqa: E402


def main(program):
    sway = Sway()
    pointer = Pointer(sway)
    failures = first_presses_in_stalls(lambda: Clock(program, sway, pointer, {}))
    clock = Clock(program, sway, pointer, {})
    try:
        failures += short_stalls(clock)
        failures += not clock.program.said_nothing()
    finally:
        clock.close()
        pointer.close()
        sway.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
