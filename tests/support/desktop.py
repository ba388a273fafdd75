# SPDX-License-Identifier: MIT
"""A private desktop for driving the real program as a person would: an X server (Xvfb,
optionally in a time namespace of its own, so that its clock is not the program's), a
session bus with the accessibility bus, real input through XTEST, and the clock faces read
back the way a screen reader reads them (AT-SPI).

Import it before anything that talks to the session bus: it sets the bus's address."""
import array
import atexit
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

LEFT, MIDDLE, RIGHT = 1, 2, 3  # X's button numbers
FACE = {0: (150, 70), 1: (570, 70)}  # a point on each clock face, in pixels


def find_window(d, title, timeout=20):
    """The mapped window titled `title` on the display `d`, waiting up to `timeout` s."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        stack = [d.screen().root]
        while stack:
            w = stack.pop()
            try:
                if w.get_wm_name() == title and w.get_attributes().map_state == X.IsViewable:
                    return w
                stack.extend(w.query_tree().children)
            except Exception:
                pass
        time.sleep(0.05)
    raise RuntimeError("no window " + title)


def labels_of(pid):
    """The labels of the program `pid` as a screen reader sees them (AT-SPI), the clock
    faces first; None until there are two."""
    import pyatspi  # after the bus address is set
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        found = []

        def walk(node):
            for child in node:
                if child.getRoleName() == "label":
                    found.append(child)
                walk(child)
        walk(app)
        if len(found) >= 2:
            return found
    return None


def running_side(faces):
    """Which clock runs: "left" or "right" for the face that moves on within 1.25 s, else
    "none". `faces` reads both faces."""
    before = faces()
    time.sleep(1.25)
    after = faces()
    return ("left" if after[0] != before[0] else "right" if after[1] != before[1]
            else "none")


def launch(program, env, extra_env, directory):
    """Starts `program` with `env` as `extra_env` changes it (None removes a variable), its
    output in `directory`/out; returns the process and that file."""
    env = dict(env)
    for name, value in (extra_env or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    out = open(os.path.join(directory, "out"), "w+")
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT)
    return process, out


def exit_status(process, timeout=5):
    """The exit status once the process has ended, or "still running" after `timeout` s."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return "still running"


def seconds(text):
    """A face's text as a count of seconds."""
    minutes, secs = text.split(":")
    return int(minutes) * 60 + int(secs)


class Bus:
    """One session bus with the accessibility bus for the whole script: the reader of the
    faces connects to it once."""
    _started = None

    @classmethod
    def address(cls):
        if cls._started is None:
            directory = tempfile.mkdtemp(prefix="tempolino-bus-")
            address = "unix:path=" + os.path.join(directory, "bus")
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
            env.pop("DISPLAY", None)
            procs = [subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                       "--address=" + address], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)]
            for _ in range(200):
                if os.path.exists(os.path.join(directory, "bus")):
                    break
                time.sleep(0.01)
            procs.append(subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(0.3)

            def stop():
                for p in reversed(procs):
                    p.terminate()
                    p.wait()
                shutil.rmtree(directory, ignore_errors=True)
            atexit.register(stop)
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            cls._started = address
        return cls._started


class Desktop:
    def __init__(self, clock_offset_s=0):
        self.dir = tempfile.mkdtemp(prefix="tempolino-desktop-")
        self.procs = []
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = self.dir
        env["DBUS_SESSION_BUS_ADDRESS"] = Bus.address()
        os.chmod(self.dir, 0o700)
        self.env = env
        self._start_x(clock_offset_s)
        self.x = display.Display(env["DISPLAY"])

    def _spawn(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def _start_x(self, offset):
        read, write = os.pipe()
        argv = ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", "-noreset"]
        if offset:
            argv = ["unshare", "-T", "--monotonic", str(offset), "--fork", "--kill-child"] + argv
        self._spawn(argv, pass_fds=(write,), stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start(self, program, extra_env=None, faces=True):
        """Starts the program and waits for its window; with `faces`, for its faces to be
        seen over AT-SPI too. In `extra_env`, None removes a variable."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        if faces:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.program, self.out = launch(program, env, extra_env, self.dir)
        self.window = self.find_window("Tempolino", 20)
        if not faces:
            return
        end = time.monotonic() + 20
        while time.monotonic() < end:
            labels = labels_of(self.program.pid)
            if labels:
                self.left_face, self.right_face = labels[0], labels[1]
                return
            time.sleep(0.05)
        raise RuntimeError("the faces are not to be seen over AT-SPI")

    def close_window(self):
        """Closes the clock window as a window manager does (WM_DELETE_WINDOW)."""
        w = self.x.create_resource_object("window", self.window)
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        w.send_event(protocol.event.ClientMessage(
            window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        self.x.sync()

    def faces(self):
        """The two clock faces as counts of seconds, left and right."""
        return seconds(self.left_face.name), seconds(self.right_face.name)

    def find_window(self, title, timeout):
        """The id of the mapped window titled `title` on this desktop."""
        d = display.Display(self.env["DISPLAY"])
        try:
            return find_window(d, title, timeout).id
        finally:
            d.close()

    def said_nothing(self):
        """Whether the program has printed nothing, as it must; says what it printed."""
        said = self.output()
        if said:
            print("the program said:", said)
        return not said

    def press(self, x, y, button):
        """Presses and releases a mouse button at x, y in the window's client area."""
        w = self.x.create_resource_object("window", self.window)
        t = w.translate_coords(self.x.screen().root, 0, 0)
        xtest.fake_input(self.x, X.MotionNotify, x=x - t.x, y=y - t.y)
        xtest.fake_input(self.x, X.ButtonPress, button)
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def stop(self):
        self.program.send_signal(signal.SIGSTOP)

    def resume(self):
        self.program.send_signal(signal.SIGCONT)

    def wait_for_tick(self, side, timeout=2.5):
        """Waits for the face of `side` (0 left, 1 right) to change; returns the monotonic
        time at which the change was first seen and the new count."""
        before = self.faces()[side]
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            now = self.faces()[side]
            if now != before:
                return time.monotonic(), now
            time.sleep(0.002)
        raise RuntimeError("no tick")

    def next_tick(self, tick, after):
        """The first tick due at least `after` seconds from now, on the phase of `tick`."""
        return tick + (int((time.monotonic() + after - tick) // 1.0) + 1) * 1.0

    def stall(self, running, stop_at, press_at, resume_at):
        """Stops the program at `stop_at` (monotonic seconds), has the running side's player
        (0 left, 1 right) press at `press_at`, resumes it at `resume_at`: returns the faces
        just before the stop."""
        time.sleep(max(0.0, stop_at - 0.05 - time.monotonic()))
        before = self.faces()
        time.sleep(max(0.0, stop_at - time.monotonic()))
        self.stop()
        time.sleep(max(0.0, press_at - time.monotonic()))
        self.press(*FACE[running], LEFT if running == 0 else RIGHT)
        time.sleep(max(0.0, resume_at - time.monotonic()))
        self.resume()
        return before

    def output(self):
        self.out.flush()
        self.out.seek(0)
        return self.out.read()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if getattr(self, "program", None) and self.program.poll() is None:
            self.program.send_signal(signal.SIGCONT)
            self.program.kill()
            self.program.wait()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class Sink:
    """A private PulseAudio server with a null sink, its monitor recorded; counts clicks."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tempolino-sink-")
        self.script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pulse_server.sh")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir)
        subprocess.run([self.script, "start"], env=env, check=True, stdout=subprocess.DEVNULL)
        self.env = {"PULSE_SERVER": f"unix:{self.dir}/pulse/native",
                    "PULSE_COOKIE": f"{self.dir}/cookie", "PULSE_SINK": "tempolino_test",
                    "SDL_AUDIODRIVER": "pulseaudio"}
        penv = dict(os.environ, **self.env)
        self.rec = subprocess.Popen(["parec", "--latency-msec=10", "--raw", "--format=s16le",
                                     "--channels=1", "--rate=48000", "-d",
                                     "tempolino_test.monitor"], env=penv,
                                    stdout=subprocess.PIPE, bufsize=0)
        self.data = bytearray()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = os.read(self.rec.stdout.fileno(), 65536)
            if not chunk:
                return
            self.data += chunk

    def onsets(self):
        """Loud starts after at least 2 ms of quiet: one for each click that was heard."""
        samples = array.array("h", bytes(self.data[:len(self.data) // 2 * 2]))
        count, quiet, armed = 0, 0, True
        for v in samples:
            v = abs(v)
            if v >= 16384 and armed:
                count += 1
                armed = False
            quiet = quiet + 1 if v < 4000 else 0
            armed = armed or quiet >= 96
        return count

    def close(self):
        self.rec.terminate()
        self.rec.wait()
        subprocess.run([self.script, "stop"], env=dict(os.environ, XDG_RUNTIME_DIR=self.dir),
                       stdout=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)
