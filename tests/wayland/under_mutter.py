#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real program under GNOME's compositor (mutter, headless, with its XWayland). mutter
draws no title bars for Wayland windows, so where an X display is to be had the program runs
on XWayland, where mutter draws its own bar with the buttons the window asks for: close, and
neither minimize nor maximize. Rows: the platform the program picked (the Qt platform plugin
it loaded), the window manager's allowed actions, the client area, a press through mutter's
RemoteDesktop that switches the clocks, and the close; then with no X display, and with a
platform named, natively on Wayland.

Usage: under_mutter.py PROGRAM"""
import os
import sys
import tempfile
import time

from Xlib import Xatom

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from compositor import Mutter  # noqa: E402
from desktop import Bus  # noqa: E402
from window import (LEFT, RIGHT, AtspiFaces, Checks, Program, XWindow, open_display,  # noqa: E402
                    box, point, running_side, wait_until)

check = Checks()


def platform_of(pid):
    """The Qt platform plugin the program loaded."""
    end = time.monotonic() + 30
    while time.monotonic() < end:
        with open(f"/proc/{pid}/maps") as maps:
            text = maps.read()
        for plugin, name in (("libqxcb.so", "xcb"), ("libqwayland-", "wayland")):
            if plugin in text:
                return name
        time.sleep(0.05)
    return None


def start(mutter, program, extra_env):
    directory = tempfile.mkdtemp(prefix="tempolino-gnome-")
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=Bus.address(),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    return Program([program], env, directory, dict(mutter.env, **extra_env))


def point_at(mutter, x, target):
    """The pointer to `target` through mutter's remote desktop, and there as XWayland sees
    it: mutter 48 may let the first moves of a new session reach nobody, so the move is made
    again until the X server has the pointer there."""
    def there():
        pointer = x.screen().root.query_pointer()
        return (pointer.root_x, pointer.root_y) == target
    for _ in range(10):
        mutter.move_to(*target)
        try:
            return wait_until(there, 1, "")
        except RuntimeError:
            pass
    raise RuntimeError(f"the pointer did not reach {target} on XWayland")


def on_xwayland(mutter, program):
    clock = start(mutter, program, {})
    try:
        check("an X display to be had: the platform picked", platform_of(clock.pid), "xcb")
        os.environ["XAUTHORITY"] = mutter.env["XAUTHORITY"]  # for the test's own connection
        x = open_display(mutter.x_display)
        window = XWindow.find(x, "Tempolino", 60)
        # Set by mutter once it manages the window, which may be a moment after it is found.
        allowed = wait_until(lambda: window.window.get_full_property(
            x.intern_atom("_NET_WM_ALLOWED_ACTIONS"), Xatom.ATOM), 10,
            "mutter's allowed actions on the window")
        actions = {x.get_atom_name(a).replace("_NET_WM_ACTION_", "") for a in allowed.value}
        check("mutter allows moving and closing it, but neither minimize, maximize, resize "
              "nor full screen",
              (actions >= {"MOVE", "CLOSE"},
               sorted(actions & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE",
                                 "FULLSCREEN"})), (True, []))
        geometry = window.window.get_geometry()
        check("its client area", (geometry.width, geometry.height), box("ClockForm")[2:])

        faces = AtspiFaces(clock.pid)
        ox, oy = window.origin()
        # The right player moved: the left clock runs; then the left player: the right one.
        for place, button, runs in (("LeftTime1", RIGHT, "left"), ("righttime1", LEFT, "right")):
            px, py = point(place)
            point_at(mutter, x, (ox + px, oy + py))
            mutter.press(button)
            time.sleep(1.5)
            check(f"button {button} on {place} through mutter: the clock that runs",
                  running_side(faces), runs)

        window.close()
        check("closed by the window manager: its exit status, and nothing printed",
              (clock.exit_status(), clock.said()), (0, ""))
    finally:
        clock.kill()


def natively(mutter, program, what, extra_env):
    clock = start(mutter, program, extra_env)
    try:
        platform = platform_of(clock.pid)
        faces = AtspiFaces(clock.pid)
        shown = faces()
        # mutter draws no title bars for Wayland clients: Qt draws its own around the form.
        size = faces.window_size()
        clock.signal(15)
        check(f"{what}: the platform picked, the faces, the client area inside Qt's own "
              "title bar, the exit status on SIGTERM",
              (platform, shown, size, clock.exit_status(), clock.said()),
              ("wayland", (0, 0), box("ClockForm")[2:], 0, ""))
    finally:
        clock.kill()


def main(program):
    mutter = Mutter()
    try:
        on_xwayland(mutter, program)
        natively(mutter, program, "no X display",
                 {"DISPLAY": None, "XAUTHORITY": None})
        natively(mutter, program, "QT_QPA_PLATFORM=wayland named",
                 {"QT_QPA_PLATFORM": "wayland"})
    finally:
        mutter.close()
    print(f"{check.failures} failures")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
