#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the clock window's behaviour table (window.tsv) against one backend, with real
input on a private X server, and then closes the clock window with the About window open:
the program must go on until that closes too, and end with status 0.

Usage: run.py qt PROGRAM                      (the Qt build; clicks heard on a null sink)
       run.py wine PROGRAM.EXE WININSPECT.EXE (the Win32 build under Wine, in the prefix of
                                               $TEMPOLINO_WINE_DIR; clicks counted in what
                                               its sound driver wrote)"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import Desktop, Sink  # noqa: E402
from window import (BUTTONS, Program, WineInspector, XWindow, find_x_window,  # noqa: E402
                    running_side, settled)

# The keys a mouse press's verb may hold down meanwhile, by keysym.
HELD = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}


class Backend:
    """What both backends share: the desktop, and input through XTEST."""

    def __init__(self):
        self.desktop = Desktop()
        self.x = self.desktop.x

    def mouse(self, verb, place):
        """A press and release, or a double click, as the table's verb says, with the keys
        it names held down meanwhile."""
        held, presses, apart = [], 1, 0.0
        for part in verb.split("+"):
            if part in HELD:
                held.append(HELD[part])
            elif part.startswith("double"):
                presses, apart = 2, int(part[6:]) / 1000
            else:
                button = BUTTONS[part]
        window = self.desktop.window
        for key in held:
            window.key_down(key)
        for n in range(presses):
            if n:
                time.sleep(apart)
            self.desktop.press(place, button)
        for key in reversed(held):
            window.key_up(key)

    def key(self, name):
        self.focus()
        self.desktop.window.key(name)

    def focus(self):
        pass

    def running(self):
        return running_side(self.faces)

    def about(self):
        return "open" if find_x_window(self.x, "About and Help", 0.05) else "closed"

    def close(self, title):
        """Closes the window as a window manager does, and waits until it has gone (Wine
        takes two seconds to act on the request where no window manager runs)."""
        found = find_x_window(self.x, title, 0.05)
        if found:
            XWindow(self.x, found.id).close()
            end = time.monotonic() + 10
            while find_x_window(self.x, title, 0.05) and time.monotonic() < end:
                time.sleep(0.05)


class Qt(Backend):
    def __init__(self, program):
        super().__init__()
        self.sink = Sink(program)
        self.desktop.start(program, extra_env=self.sink.env)
        self.program = self.desktop.program

    def faces(self):
        return self.desktop.faces()

    def clicks(self):
        return self.sink.clicks()

    def focus(self):
        # A window manager gives the window the keyboard when it is clicked; Xvfb has none.
        self.desktop.window.focus()
        time.sleep(0.1)

    def end(self):
        self.desktop.close()
        self.sink.close()


class Wine(Backend):
    def __init__(self, program, inspector):
        super().__init__()
        wine_run = os.path.join(HERE, "..", "support", "wine_run.sh")
        self.sound = os.path.join(os.environ["TEMPOLINO_WINE_DIR"], "sound.raw")
        env = dict(self.desktop.env)
        env.pop("TEMPOLINO_X_DIR", None)
        self.inspector = WineInspector(wine_run, inspector, env)
        self.program = Program([wine_run, program], env, self.desktop.dir)
        self.desktop.program = self.program
        self.desktop.window = self.desktop.find_window("Tempolino")

    def faces(self):
        return self.inspector.faces()

    def clicks(self):
        """The clicks written so far, once the writing has settled."""
        def written():
            try:
                return os.path.getsize(self.sound) // 1774
            except OSError:
                return 0
        return settled(written)

    def end(self):
        self.desktop.close()


def act(backend, action):
    verb, what = action.split(" ", 1)
    if verb == "key":
        backend.key(what)
    else:
        backend.mouse(verb, what)
    time.sleep(0.15)


def main(argv):
    backend = Qt(argv[2]) if argv[1] == "qt" else Wine(argv[2], argv[3])
    failures = 0
    try:
        with open(os.path.join(HERE, "window.tsv")) as table:
            rows = [line.rstrip("\n").split("\t") for line in table
                    if line.strip() and not line.startswith("#")]
        for given, when, runs, clicks, about in rows:
            # A stopped clock, Reset Clock focused, no About window.
            backend.close("About and Help")
            backend.mouse("left", "Command1")
            time.sleep(0.3)
            for action in [] if given == "-" else given.split(","):
                act(backend, action)
            heard = backend.clicks()
            for action in when.split(","):
                act(backend, action)
            got = (backend.running(), backend.clicks() - heard, backend.about())
            want = (runs, int(clicks), about)
            ok = got == want
            failures += not ok
            print(f"{'ok' if ok else 'FAIL'}: given {given}, when {when}: runs {got[0]}, "
                  f"{got[1]} clicks, About {got[2]}" + ("" if ok else f"; wanted {want}"))
        # Closing the clock window with the About window open: the program goes on until
        # the About window closes too.
        backend.mouse("left", "Command2")
        time.sleep(0.5)
        backend.close("Tempolino")
        time.sleep(1.0)
        alive = backend.program.running()
        backend.close("About and Help")
        status = backend.program.exit_status(10)
        ok = alive and status == 0 and backend.program.said_nothing()
        failures += not ok
        print(f"{'ok' if ok else 'FAIL'}: the clock window closed with About open: "
              f"{'running' if alive else 'ended'}; About closed: status {status}")
    finally:
        backend.end()
    print(f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
