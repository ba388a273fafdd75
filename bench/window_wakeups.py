#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How often the program's threads wake while a clock runs and nobody presses, and once
Reset Clock has stopped it, on X11 (the DISPLAY given) and on Wayland (a private headless
sway), beside the floor: a plain Qt window of the same widgets whose one face is repainted
once a second (empty_window --ticking). Figures per thread name, and in all, over SECONDS;
what the program costs beyond the floor is its own.

Usage: window_wakeups.py BUILD_DIR [SECONDS]   (DISPLAY a private X server)
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from compositor import Pointer, Sway  # noqa: E402
from window import SwayWindow, XWindow, point  # noqa: E402


def switches(pid):
    """Voluntary context switches so far, by thread name (each is a sleep and the wake-up
    after it)."""
    by_name = Counter()
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task}/comm") as f:
                name = f.read().strip()
            with open(f"{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        by_name[name] += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return by_name


def spell(label, pid, seconds):
    before = switches(pid)
    time.sleep(seconds)
    after = switches(pid)
    rates = {name: (after[name] - before.get(name, 0)) / seconds for name in after}
    threads = ", ".join(f"{name} {rate:.1f}" for name, rate in sorted(rates.items()) if rate)
    print(f"wakeups_per_s_{label} {sum(rates.values()):.1f} ({threads or 'none'})")


def start(argv, env, directory):
    return subprocess.Popen(argv, env=env, cwd=directory, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end(process):
    process.terminate()
    process.wait()


def environment(directory, **extra):
    """The program's own runtime directory, no sound server and no session bus: only the
    window system is measured."""
    env = dict(os.environ, XDG_RUNTIME_DIR=directory, PULSE_SERVER=f"unix:{directory}/none",
               PIPEWIRE_RUNTIME_DIR=directory,
               DBUS_SESSION_BUS_ADDRESS=f"unix:path={directory}/no-bus")
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"):
        env.pop(name, None)
    env.update(extra)
    return env


def compare(name, build, seconds, env, directory, floor_shown, clock_shown):
    """The floor, then the clock running and after Reset Clock, on window system `name`.
    `floor_shown()` waits for the floor's window; `clock_shown()` for the clock's, and gives
    a press of the left button at a place of it, after which the pointer is out of the way."""
    floor = start([f"{build}/bench/empty_window", "--ticking"], env, directory)
    try:
        floor_shown()
        time.sleep(3)
        spell(f"{name}_ticking_qt_window", floor.pid, seconds)
    finally:
        end(floor)
    clock = start([f"{build}/tempolino"], env, directory)
    try:
        press = clock_shown()
        press("Message")
        time.sleep(3)
        spell(f"{name}_clock_running", clock.pid, seconds)
        press("Command1")
        time.sleep(3)
        spell(f"{name}_after_reset", clock.pid, seconds)
    finally:
        end(clock)


def on_x11(build, seconds, directory):
    env = environment(directory, DISPLAY=os.environ["DISPLAY"], QT_QPA_PLATFORM="xcb")
    d = display.Display()

    def clock_shown():
        window = XWindow.find(d, "Tempolino")

        def press(place):
            window.move_to(*point(place))
            xtest.fake_input(d, X.ButtonPress, 1)
            xtest.fake_input(d, X.ButtonRelease, 1)
            # Off the button, over the message line, as after a move.
            window.move_to(*point("Message"))
            d.sync()
        return press

    compare("x11", build, seconds, env, directory, lambda: XWindow.find(d, "Baseline"),
            clock_shown)


def on_sway(build, seconds, directory):
    sway = Sway()
    try:
        pointer = Pointer(sway)
        env = environment(directory, WAYLAND_DISPLAY=sway.display)

        def clock_shown():
            window = SwayWindow(sway, pointer)

            def press(place):
                window.press(place, 1)
                # The pointer leaves, as a player's hand does: its motion is not measured.
                pointer.move(1279, 799)
            return press

        compare("sway", build, seconds, env, directory,
                lambda: sway.wait_for_window(title="Baseline", app_id="empty_window"),
                clock_shown)
    finally:
        sway.close()


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    directory = tempfile.mkdtemp(prefix="tempolino-wakeups-")
    os.chmod(directory, 0o700)
    try:
        on_x11(build, seconds, directory)
        on_sway(build, seconds, directory)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
