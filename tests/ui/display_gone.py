#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The display goes away under the program while a clock runs and the screen is kept awake:
the X server ends, or the compositor (sway, KWin) does, while the session bus stays (a
crashed XWayland, a compositor restarted). The program ends as the session's ending signals
end it: status 0 within a few seconds, nothing printed, and the screen let blank again
(UnInhibit on the bus's ScreenSaver service, which would otherwise hold it for good).
And a connection the compositor ends for a protocol error of the program's own (made on
cue by FAULT, an LD_PRELOAD library) is not taken for the display going: Qt's words for it
reach the user, and the status is not success.

Usage: display_gone.py PROGRAM [FAULT]"""
import os
import signal
import sys
import tempfile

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


def protocol_error(program, fault, check):
    compositor = Sway()
    pointer = Pointer(compositor)
    trigger = os.path.join(tempfile.mkdtemp(prefix="tempolino-fault-"), "now")
    # The sanitizer's runtime would have itself first among the libraries loaded.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    clock = Clock(program, compositor, pointer, {
        "LD_PRELOAD": fault, "TEMPOLINO_TEST_PROTOCOL_ERROR": trigger, "ASAN_OPTIONS": asan})
    try:
        clock.press("righttime1", RIGHT)
        open(trigger, "w").close()
        status = clock.program.exit_status(5)
        check("a protocol error of the program's own under sway: ended, not with success, "
              "Qt's words said", (status not in (0, "still running"),
                                  "Protocol error" in clock.program.said()), (True, True))
    finally:
        clock.close()
        pointer.close()
        compositor.close()


def main(program, fault=None):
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
        if fault:
            protocol_error(program, fault, check)
    finally:
        service.close()
    print("failures:", check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
