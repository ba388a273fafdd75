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
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import Desktop, Sink, exit_status, find_window, running_side  # noqa: E402
from Xlib import X, XK  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

PLACES = {"left-face": (150, 70), "right-face": (570, 70), "message": (450, 190),
          "background": (320, 80), "reset": (368, 64), "help": (368, 112)}
BUTTONS = {"left": 1, "middle": 2, "right": 3}


class Backend:
    """What both backends share: the desktop, and input through XTEST."""

    def __init__(self):
        self.desktop = Desktop()
        self.x = self.desktop.x

    def window(self, title):
        try:
            return find_window(self.x, title, 0.05)
        except RuntimeError:
            return None

    def _at(self, place):
        main = self.x.create_resource_object("window", self.desktop.window)
        origin = main.translate_coords(self.x.screen().root, 0, 0)
        x, y = PLACES[place]
        return x - origin.x, y - origin.y

    def press(self, place, button, pause=0.0):
        x, y = self._at(place)
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, BUTTONS[button])
        xtest.fake_input(self.x, X.ButtonRelease, BUTTONS[button])
        self.x.sync()

    def double(self, place, button):
        self.press(place, button)
        time.sleep(0.25)
        self.press(place, button)

    def key(self, name):
        self.focus()
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def focus(self):
        pass

    def running(self):
        return running_side(self.faces)

    def about(self):
        return "open" if self.window("About and Help") else "closed"

    def close(self, title):
        """Closes the window as a window manager does, and waits until it has gone (Wine
        takes two seconds to act on the request where no window manager runs)."""
        w = self.window(title)
        if w:
            self.desktop.window, saved = w.id, self.desktop.window
            self.desktop.close_window()
            self.desktop.window = saved
            end = time.monotonic() + 5
            while self.window(title) and time.monotonic() < end:
                time.sleep(0.05)


class Qt(Backend):
    def __init__(self, program):
        super().__init__()
        self.sink = Sink()
        self.desktop.start(program, extra_env=self.sink.env)
        self.program = self.desktop.program

    def faces(self):
        return self.desktop.faces()

    def clicks(self):
        time.sleep(0.4)
        return self.sink.onsets()

    def focus(self):
        # A window manager gives the window the keyboard when it is clicked; Xvfb has none.
        main = self.x.create_resource_object("window", self.desktop.window)
        self.x.set_input_focus(main, X.RevertToParent, X.CurrentTime)
        self.x.sync()
        time.sleep(0.1)

    def said(self):
        return self.desktop.output()

    def end(self):
        self.desktop.close()
        self.sink.close()


class Wine(Backend):
    def __init__(self, program, inspector):
        super().__init__()
        self.wine_run = os.path.join(HERE, "..", "support", "wine_run.sh")
        self.inspector = inspector
        self.sound = os.path.join(os.environ["TEMPOLINO_WINE_DIR"], "sound.raw")
        self.env = dict(self.desktop.env)
        self.env.pop("TEMPOLINO_X_DIR", None)
        self.out = open(os.path.join(self.desktop.dir, "out"), "w+")
        self.program = subprocess.Popen([self.wine_run, program], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=subprocess.STDOUT)
        self.desktop.program = self.program
        self.desktop.window = self.desktop.find_window("Tempolino", 30)

    def faces(self):
        lines = subprocess.run([self.wine_run, self.inspector, "Tempolino"], env=self.env,
                               capture_output=True, text=True).stdout.splitlines()
        texts = {}
        for line in lines:
            fields = line.rstrip("\r").split("\t")
            if fields[0] == "control" and fields[3] == "0":
                texts[fields[2]] = fields[7]
        return texts.get("0"), texts.get("424")

    def clicks(self):
        time.sleep(0.4)
        try:
            return os.path.getsize(self.sound) // 1774
        except OSError:
            return 0

    def said(self):
        self.out.flush()
        self.out.seek(0)
        return self.out.read()

    def end(self):
        self.desktop.close()


def act(backend, action):
    verb, *args = action.split()
    if verb == "press":
        backend.press(*args)
    elif verb == "double":
        backend.double(*args)
    elif verb == "key":
        backend.key(*args)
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
            backend.press("reset", "left")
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
        backend.press("help", "left")
        time.sleep(0.5)
        backend.close("Tempolino")
        time.sleep(1.0)
        alive = backend.program.poll() is None
        backend.close("About and Help")
        status = exit_status(backend.program, 10)
        ok = alive and status == 0 and not backend.said()
        failures += not ok
        print(f"{'ok' if ok else 'FAIL'}: the clock window closed with About open: "
              f"{'running' if alive else 'ended'}; About closed: status {status}")
    finally:
        backend.end()
    print(f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
