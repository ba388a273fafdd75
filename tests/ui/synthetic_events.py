#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Input that another X client makes up with XSendEvent is nobody's move. A sent press on
a face, stamped now or 5 s in the past, switches nothing and gives no second twice; a sent
PropertyNotify on the program's time window, just before a real press made while the
program is stopped, does not pass for the server's answer to its question of the time
(taken for it, it would date that press late, and the tick after the press would go to
the player who had moved). Real presses through XTEST, as assistive tools make them, still
count.

Usage: synthetic_events.py PROGRAM"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import LEFT, RIGHT, Checks, point, running_side  # noqa: E402
from Xlib import X, protocol  # noqa: E402

check = Checks()


def server_time(x):
    """The X server's clock now, as a client learns it: from a property change's stamp."""
    root = x.screen().root
    w = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent,
                           event_mask=X.PropertyChangeMask)
    atom = x.intern_atom("_TEMPOLINO_TEST_TIME")
    w.change_property(atom, atom, 8, b"")
    x.sync()
    while True:
        event = x.next_event()
        if event.type == X.PropertyNotify and event.window == w:
            w.destroy()
            return event.time


def send_press(desktop, place, button, stamp):
    """A ButtonPress made up by another client, sent to the window's owner."""
    x, w = desktop.x, desktop.window.window
    px, py = point(place)
    ox, oy = desktop.window.origin()
    event = protocol.event.ButtonPress(
        time=stamp & 0xFFFFFFFF, root=x.screen().root, window=w, same_screen=1,
        child=X.NONE, root_x=ox + px, root_y=oy + py, event_x=px, event_y=py, state=0,
        detail=button)
    w.send_event(event, event_mask=0)
    x.sync()


def time_window(x, pid_windows_before):
    """The program's own 1 x 1 window on which it asks the server the time."""
    atom = x.intern_atom("_TEMPOLINO_TIME")
    for w in x.screen().root.query_tree().children:
        try:
            if w.id not in pid_windows_before and atom in w.list_properties():
                return w
        except Exception:
            pass
    raise RuntimeError("the program's time window was not found")


def main(program):
    with Desktop() as desktop:
        x = desktop.x
        before = {w.id for w in x.screen().root.query_tree().children}
        desktop.start(program)
        clock_window = time_window(x, before)

        desktop.press("righttime1", RIGHT)  # a real press: the left clock runs
        check("a real press: the clock that runs", running_side(desktop.faces), "left")
        for what, ago in (("stamped now", 0), ("stamped 5 s ago", 5000)):
            faces = desktop.faces()
            send_press(desktop, "LeftTime1", LEFT, server_time(x) - ago)
            time.sleep(0.3)
            check(f"a sent press {what}: the clock that runs", running_side(desktop.faces),
                  "left")
            check("and the right face has no second of it", desktop.faces()[1], faces[1])

        # A sent PropertyNotify just before a real press in a stall: the tick between the
        # press and the resume is the other side's. From a known start: the left clock runs.
        desktop.press("righttime1", RIGHT)
        tick = desktop.tick_phase(0)
        running = 0

        def sent_answer():
            event = protocol.event.PropertyNotify(
                window=clock_window, atom=x.intern_atom("_TEMPOLINO_TIME"),
                time=(server_time(x) - 5000) & 0xFFFFFFFF, state=X.PropertyNewValue)
            clock_window.send_event(event, event_mask=0)
            x.sync()
        for lateness in (0.010, 0.050, 0.090) * 2:
            faces, ran = desktop.stall_trial(
                running, tick, lambda due: (due + lateness - 0.5, due + lateness - 0.2,
                                            due + lateness), sent_answer)
            running = 1 - ran
            if faces is None:
                check(f"tick {lateness * 1000:.0f} ms before the resume", "void five times",
                      "a verdict")
                continue
            check(f"a sent PropertyNotify before a press in a stall, the tick "
                  f"{lateness * 1000:.0f} ms before the resume: the running side's face",
                  desktop.faces()[ran], faces[ran])

        desktop.press("LeftTime1", LEFT)
        check("a real press after all that: the clock that runs", running_side(desktop.faces),
              "right")
        check("the program printed nothing", desktop.program.said(), "")
    print(f"{check.failures} failures")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
