#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives windows on an X server from a shell script, the way a person and a window manager
would (window.py does the work).

Usage (DISPLAY names the server):
  xdrive.py find TITLE [TIMEOUT_S]         print the id of a mapped window titled TITLE
  xdrive.py press WINDOW PLACE BUTTON...   press and release each button in turn at a place
                                           of the clock window (clock_window.tsv); a button
                                           may be BUTTON@MS to wait MS milliseconds first
  xdrive.py key WINDOW KEYSYM              press and release a key in the focused window
  xdrive.py close WINDOW                   ask the window to close, as a window manager does
  xdrive.py geometry WINDOW                print the client area: X Y WIDTH HEIGHT
"""
import sys
import time

from window import XWindow, find_x_window, open_display


def main(argv):
    d = open_display()
    cmd = argv[1]
    if cmd == "find":
        w = find_x_window(d, argv[2], float(argv[3]) if len(argv) > 3 else 30)
        if w is None:
            return 1
        print(w.id)
        return 0
    window = XWindow(d, int(argv[2], 0))
    if cmd == "press":
        for spec in argv[4:]:
            button, _, wait = spec.partition("@")
            if wait:
                time.sleep(int(wait) / 1000)
            window.press(argv[3], int(button))
    elif cmd == "key":
        window.key(argv[3])
    elif cmd == "close":
        window.close()
    elif cmd == "geometry":
        print(*window.geometry())
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
