#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The screen kept awake on X11 by every way at once, as the X server and the desktop's
service themselves report it: the X server's screen saver, set to start after 1 s of
idleness, stays off while a clock runs, with the ScreenSaver service on the session bus
holding an inhibition at the same time; after Reset, and once the window has closed, the
server blanks the screen again. And on a bare X session with no bus at all, the server's
screen saver alone still holds.

Usage: screen_awake.py PROGRAM"""
import os
import sys
import time

from Xlib.ext import screensaver

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop, ScreenSaverService  # noqa: E402
from window import LEFT, Checks  # noqa: E402

TIMEOUT_S = 1  # the server's screen saver starts after this long without input
check = Checks()


def saver_state(desktop):
    """What the X server says of its screen saver once more than its timeout has passed
    without input: "on" (the screen blanked) or "off"."""
    time.sleep(TIMEOUT_S + 1.5)
    info = desktop.x.screen().root.screensaver_query_info()
    return {screensaver.StateOn: "on", screensaver.StateOff: "off"}.get(info.state, info.state)


def with_service(program):
    with Desktop() as desktop:
        desktop.x.set_screen_saver(TIMEOUT_S, 0, 1, 1)  # blank after 1 s, no cycling
        desktop.x.sync()
        recorder = ScreenSaverService(desktop.env)
        try:
            desktop.start(program, faces=False)
            check("no clock runs: the server blanks the screen", saver_state(desktop), "on")
            desktop.press("Message", LEFT)  # the right clock runs
            check("a clock runs: the server's screen saver stays off, and the service holds",
                  (saver_state(desktop), recorder.holds()), ("off", True))
            desktop.press("Command1", LEFT)  # Reset Clock
            check("after Reset: the server blanks the screen, the service lets go",
                  (saver_state(desktop), recorder.holds()), ("on", False))
            desktop.press("LeftTime1", LEFT)
            check("a clock runs again: held again by both",
                  (saver_state(desktop), recorder.holds()), ("off", True))
            desktop.close_window()
            status = desktop.program.exit_status(5)
            check("the window closed: status 0, the server blanks, the service lets go",
                  (status, saver_state(desktop), recorder.holds()), (0, "on", False))
        finally:
            recorder.close()


def without_bus(program):
    with Desktop() as desktop:
        desktop.x.set_screen_saver(TIMEOUT_S, 0, 1, 1)
        desktop.x.sync()
        desktop.start(program, extra_env={"DBUS_SESSION_BUS_ADDRESS": None}, faces=False)
        desktop.press("Message", LEFT)
        check("no session bus, a clock runs: the server's screen saver stays off",
              saver_state(desktop), "off")
        desktop.press("Command1", LEFT)
        check("no session bus, after Reset: the server blanks the screen",
              saver_state(desktop), "on")
        desktop.close_window()
        check("no session bus: status 0", desktop.program.exit_status(5), 0)


if __name__ == "__main__":
    with_service(sys.argv[1])
    without_bus(sys.argv[1])
    sys.exit(1 if check.failures else 0)
