#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives windows on an X server the way a person and a window manager would: real input
through the XTEST extension, and closing through WM_DELETE_WINDOW.

Usage (DISPLAY names the server):
  xdrive.py find TITLE [TIMEOUT_S]         print the id of a mapped window titled TITLE
  xdrive.py click WINDOW X Y BUTTON...     press and release each button in turn at X, Y
                                           (client coordinates); a button may be
                                           BUTTON@MS to wait MS milliseconds before it
  xdrive.py key WINDOW KEYSYM              press and release a key in the focused window
  xdrive.py close WINDOW                   ask the window to close, as a window manager does
  xdrive.py geometry WINDOW                print the client area: X Y WIDTH HEIGHT
"""
import sys
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest


def windows(d):
    root = d.screen().root
    stack = [root]
    while stack:
        w = stack.pop()
        yield w
        try:
            stack.extend(w.query_tree().children)
        except Exception:
            pass


def title(d, w):
    for atom in ("_NET_WM_NAME", "WM_NAME"):
        try:
            prop = w.get_full_property(d.intern_atom(atom), X.AnyPropertyType)
        except Exception:
            prop = None
        if prop and prop.value:
            v = prop.value
            return v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)
    return None


def find(d, name, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for w in windows(d):
            try:
                if title(d, w) == name and w.get_attributes().map_state == X.IsViewable:
                    return w
            except Exception:
                pass
        time.sleep(0.05)
    return None


def origin(d, w):
    t = w.translate_coords(d.screen().root, 0, 0)
    return -t.x, -t.y


def main(argv):
    d = display.Display()
    cmd = argv[1]
    if cmd == "find":
        w = find(d, argv[2], float(argv[3]) if len(argv) > 3 else 10)
        if w is None:
            return 1
        print(w.id)
        return 0
    w = d.create_resource_object("window", int(argv[2], 0))
    if cmd == "click":
        ox, oy = origin(d, w)
        x, y = ox + int(argv[3]), oy + int(argv[4])
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        d.sync()
        for spec in argv[5:]:
            button, _, wait = spec.partition("@")
            if wait:
                time.sleep(int(wait) / 1000)
            xtest.fake_input(d, X.ButtonPress, int(button))
            xtest.fake_input(d, X.ButtonRelease, int(button))
            d.sync()
        return 0
    if cmd == "key":
        code = d.keysym_to_keycode(XK.string_to_keysym(argv[3]))
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        return 0
    if cmd == "close":
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(event)
        d.sync()
        return 0
    if cmd == "geometry":
        g = w.get_geometry()
        ox, oy = origin(d, w)
        print(ox, oy, g.width, g.height)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
