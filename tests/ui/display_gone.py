#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The display goes away under the program while a clock runs and the screen is kept awake:
the X server ends, or the compositor (sway, KWin) does, while the session bus stays (a
crashed XWayland, a compositor restarted). The program ends as the session's ending signals
end it: status 0 within a few seconds, nothing printed, and the screen let blank again
(UnInhibit on the bus's ScreenSaver service, which would otherwise hold it for good).

Usage: display_gone.py PROGRAM"""
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from compositor import Clock, FakeInput, KWin, KWinClock, Pointer, Sway  # noqa: E402
from desktop import Bus, Desktop, ScreenSaverService  # noqa: E402
from window import RIGHT, Checks  # noqa: E402


def x11(program):
    desktop = Desktop()
    desktop.start(program, faces=False)
    x_server = desktop.procs[0]
    return desktop.program, lambda place, button: desktop.press(place, button), \
        lambda: x_server.send_signal(signal.SIGKILL), desktop.close


def sway(program):
    compositor = Sway()
    pointer = Pointer(compositor)
    clock = Clock(program, compositor, pointer, {})

    def close():
        clock.close()
        pointer.close()
        compositor.close()
    return clock.program, clock.press, lambda: compositor.sway.send_signal(signal.SIGKILL), close


def kwin(program):
    compositor = KWin()
    fake_input = FakeInput(compositor)
    clock = KWinClock(program, compositor, fake_input)

    def close():
        clock.close()
        fake_input.close()
        compositor.close()
    return clock.program, clock.press, lambda: compositor.kwin.send_signal(signal.SIGKILL), close


def main(program):
    check = Checks()
    service = ScreenSaverService(dict(os.environ, DBUS_SESSION_BUS_ADDRESS=Bus.address()))
    try:
        for name, start in (("the X server", x11), ("sway", sway), ("KWin", kwin)):
            ran, press, end_display, close = start(program)
            try:
                press("righttime1", RIGHT)  # the left clock runs: the screen is kept awake
                held = service.wait_for("Inhibit", 5)
                service.calls.clear()
                end_display()
                status = ran.exit_status(5)
                released = service.wait_for("UnInhibit", 2)
                check(f"{name} gone while a clock runs: held before, status, said, released",
                      (held, status, ran.said(), released), (True, 0, "", True))
            finally:
                close()
    finally:
        service.close()
    print("failures:", check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
