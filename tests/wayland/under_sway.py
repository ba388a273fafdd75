#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real program natively on Wayland, under sway (headless), pressed with a virtual
pointer: its window, presses with each button that start and switch the clocks, the click,
the screen kept awake by the compositor while a clock runs, a press made while the program
was stopped, its end; and on an output of scale 2, a sharp window of twice the pixels. The
faces are read over AT-SPI.

Usage: under_sway.py PROGRAM [SCREENSHOT_DIRECTORY]"""
import os
import re
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import Bus, ScreenSaverService, Sink  # noqa: E402
from compositor import Clock, Pointer, Sway  # noqa: E402
from window import LEFT, MIDDLE, RIGHT, Checks, SwayWindow, box  # noqa: E402

WIDTH, HEIGHT = box("ClockForm")[2:]  # the client area, in logical pixels

check = Checks()


def png_size(path):
    with open(path, "rb") as png:
        return struct.unpack(">II", png.read(24)[16:24])


def a_game(program, shots, sink, service):
    """The window, presses that start and switch the clocks, the click, the screen kept
    awake, a press made while the program was stopped, a screenshot, the end."""
    sway = Sway()
    pointer = Pointer(sway)
    # An X display named too, as on a desktop with XWayland: the program still runs natively.
    clock = Clock(program, sway, pointer, dict(sink.env, DISPLAY=":97"))
    try:
        node = clock.window.node
        check("the window, its client area and whether the compositor floats it",
              (node["name"], node["app_id"], node["window_rect"]["width"],
               node["window_rect"]["height"], node["type"]),
              ("Tempolino", "org.tempolino.tempolino", WIDTH, HEIGHT, "floating_con"))

        press = clock.window.press
        heard = sink.clicks()
        presses = [("LeftTime1", LEFT, "right"), ("Message", RIGHT, "left"),
                   ("gap left of the buttons", LEFT, "right"), ("righttime1", RIGHT, "left"),
                   ("Message", MIDDLE, "left"), ("LeftTime1", RIGHT, "left")]
        for place, button, runs in presses:
            press(place, button)
            check(f"button {button} on the {place}: the clock that runs", clock.running(), runs)
        check("a click heard for each press", sink.clicks() - heard, len(presses))

        # The compositor keeps the screen awake, and the desktop's service is asked too.
        def inhibited():
            time.sleep(0.2)
            return sway.window(title="Tempolino")["inhibit_idle"], service.holds()
        check("idle inhibited by sway and the service while a clock runs", inhibited(),
              (True, True))
        press("Command1", LEFT)  # Reset Clock
        check("and by neither after Reset", inhibited(), (False, False))
        press("Message", RIGHT)
        check("and by both again once a clock runs", inhibited(), (True, True))

        # Stopped 0.3 s after a tick of the left clock; the left player presses 0.5 s into
        # the stop; the program comes back 2 s later. The seconds after the press are the
        # right player's, whatever the program saw late.
        before = clock.faces()
        while clock.faces() == before:
            time.sleep(0.002)
        counted = clock.faces()
        time.sleep(0.3)
        clock.program.stop()
        time.sleep(0.5)
        press("LeftTime1", LEFT)
        time.sleep(2.0)
        clock.program.resume()
        time.sleep(0.4)
        after = clock.faces()
        check("a press made while the program was stopped: the left clock stopped at it",
              after[0], counted[0])
        # 2.4 s since the press: two or three ticks, as the right timer's phase falls.
        check("and the right clock's seconds since it, two or three",
              after[1] - counted[1] in (2, 3), True)

        x, y = clock.window.origin()
        pointer.move(1, 1)  # out of the picture
        sway.screenshot(os.path.join(shots, "wayland.png"),
                        {"x": x, "y": y, "width": WIDTH, "height": HEIGHT})
        clock.window.close()
        check("closed by the compositor: its exit status", clock.program.exit_status(), 0)
        check("and it printed nothing", clock.program.said(), "")
    finally:
        clock.close()
        pointer.close()
        sway.close()


def about_outlives_the_clock(program, sink):
    """The clock window closed while the About window stays: the inhibitor on its surface
    goes with it, as the protocol trace shows."""
    sway = Sway()
    pointer = Pointer(sway)
    clock = Clock(program, sway, pointer, dict(sink.env, WAYLAND_DEBUG="client"))
    try:
        clock.window.press("LeftTime1", LEFT)
        clock.window.press("Command2", LEFT)  # Help
        about = SwayWindow(sway, pointer, "About and Help")
        clock.window.close()
        time.sleep(0.5)
        # libwayland 1.23 names an object interface#id where 1.21 wrote interface@id.
        trace = re.sub(r"(\w)#(\d+)", r"\1@\2", clock.program.said())
        made = [line.split("new id ")[1].split(",")[0] for line in trace.splitlines()
                if ".create_inhibitor(" in line]
        gone = [line.split("-> ")[1].split(".")[0] for line in trace.splitlines()
                if "zwp_idle_inhibitor_v1@" in line and ".destroy()" in line]
        running = clock.program.running()
        check("the clock window closed, About open: inhibitors made and let go",
              (len(made), made == gone, running), (1, True, True))
        if not running:
            # What ended it: the compositor's word (a protocol error) or the program's own.
            said = [line for line in trace.splitlines() if "wl_display" in line and "error" in line
                    or not line.startswith("[")]
            print("the program ended, with status", clock.program.exit_status(), "after:",
                  "\n".join(said[-12:]))
            return
        about.close()
        check("About closed too: its exit status", clock.program.exit_status(), 0)
    finally:
        clock.close()
        pointer.close()
        sway.close()


def at_scale_two(program, shots, sink):
    """An output of scale 2: the window is as many logical pixels as at scale 1, drawn in
    twice as many."""
    sway = Sway(scale=2)
    clock = Clock(program, sway, None, dict(sink.env))
    try:
        node = clock.window.node
        check("at scale 2, the client area in logical pixels",
              (node["window_rect"]["width"], node["window_rect"]["height"]), (WIDTH, HEIGHT))
        x, y = clock.window.origin()
        shot = os.path.join(shots, "wayland-scale-2.png")
        sway.screenshot(shot, {"x": x, "y": y, "width": WIDTH, "height": HEIGHT})
        check("and in the output's pixels", png_size(shot), (2 * WIDTH, 2 * HEIGHT))
        check("it printed nothing", clock.program.said(), "")
    finally:
        clock.close()
        sway.close()


def main(program, shots):
    sink = Sink(program)
    service = ScreenSaverService(dict(os.environ, DBUS_SESSION_BUS_ADDRESS=Bus.address()))
    try:
        a_game(program, shots, sink, service)
        about_outlives_the_clock(program, sink)
        at_scale_two(program, shots, sink)
    finally:
        sink.close()
        service.close()
    print(f"{check.failures} failures")
    return 1 if check.failures else 0


if __name__ == "__main__":
    shots = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="tempolino-shots-")
    sys.exit(main(sys.argv[1], shots))
