# SPDX-License-Identifier: MIT
"""A private desktop for driving the real program as a person would: an X server (Xvfb,
optionally in a time namespace of its own, so that its clock is not the program's), a
session bus with the accessibility bus, real input through XTEST, and the clock faces read
back the way a screen reader reads them (AT-SPI).

Import it before anything that talks to the session bus: it sets the bus's address."""
import atexit
import os
import shutil
import subprocess
import tempfile
import threading
import time

from window import AtspiFaces, Program, Stalls, XWindow, open_display, settled, wait_until

SUPPORT = os.path.dirname(os.path.abspath(__file__))


def bus_has(address, name):
    """Whether `name` has an owner on the bus at `address`."""
    reply = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                           capture_output=True, text=True)
    return reply.returncode == 0 and "boolean true" in reply.stdout


def accessibility_bus(address):
    """The address of the accessibility bus that the session bus at `address` names."""
    reply = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply=literal",
                            "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           capture_output=True, text=True, check=True)
    return reply.stdout.strip()


class Bus:
    """One session bus with the accessibility bus for the whole script: the reader of the
    faces connects to it once. It starts no service of the machine's (session_bus.conf)."""
    _started = None

    @classmethod
    def address(cls):
        if cls._started is None:
            directory = tempfile.mkdtemp(prefix="tempolino-bus-")
            socket = os.path.join(directory, "bus")
            address = "unix:path=" + socket
            # The accessibility bus's socket goes in the runtime directory, else in the home
            # directory's cache, the same path for every test and for the desktop's own.
            # Nor may it find a desktop's own accessibility bus, by its display or by name.
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=directory)
            env.pop("DISPLAY", None)
            env.pop("AT_SPI_BUS_ADDRESS", None)
            quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                     "stderr": subprocess.DEVNULL}
            procs = [subprocess.Popen(
                ["dbus-daemon", "--config-file=" + os.path.join(SUPPORT, "session_bus.conf"),
                 "--nofork", "--nopidfile", "--address=" + address], env=env, **quiet)]

            def stop():
                for p in reversed(procs):
                    p.terminate()
                    p.wait()
                shutil.rmtree(directory, ignore_errors=True)
            atexit.register(stop)
            wait_until(lambda: os.path.exists(socket), 30, "the session bus did not start")
            procs.append(subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env, **quiet))
            wait_until(lambda: bus_has(address, "org.a11y.Bus"), 30,
                       "the accessibility bus did not start")
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            # Named outright: AT-SPI would otherwise look first on the display the caller
            # may have (a desktop's own, whose accessibility bus has none of our programs).
            os.environ["AT_SPI_BUS_ADDRESS"] = accessibility_bus(address)
            # The reader registers now, before any program does: registering while a slow
            # program registers too has been seen to time out, and that ends the process.
            import pyatspi  # noqa: F401
            cls._started = address
        return cls._started


class ScreenSaverService:
    """The freedesktop ScreenSaver service's stand-in on a session bus (screensaver.py), and
    what it has been asked so far."""

    def __init__(self, env):
        self.proc = subprocess.Popen([os.path.join(SUPPORT, "screensaver.py")], env=env,
                                     stdout=subprocess.PIPE, text=True)
        self.calls = []
        os.set_blocking(self.proc.stdout.fileno(), False)
        if "ready" not in self._read(30, until="ready"):
            raise RuntimeError("the ScreenSaver stand-in did not start")

    def _read(self, timeout, until=None):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.proc.stdout.readline()
            if line:
                self.calls.append(line.split()[0])
                if until and line.startswith(until):
                    break
            else:
                time.sleep(0.01)
        return self.calls

    def wait_for(self, call, timeout):
        """Whether the service has been asked `call` (Inhibit, UnInhibit) within `timeout`
        s, counting what it was asked before."""
        return call in self.calls or call in self._read(timeout, until=call)

    def holds(self):
        """Whether an inhibition is held now: the last call was Inhibit."""
        calls = [c for c in self._read(0.5) if c in ("Inhibit", "UnInhibit")]
        return bool(calls) and calls[-1] == "Inhibit"

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Desktop(Stalls):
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
        self.x = open_display(env["DISPLAY"])
        self.program = None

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

    def start(self, argv, extra_env=None, faces=True):
        """Starts the program (a path, or a command line) and waits for its window; with
        `faces`, for its faces to be seen over AT-SPI too. In `extra_env`, None removes a
        variable."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        if faces:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.program = Program([argv] if isinstance(argv, str) else argv, env, self.dir,
                               extra_env)
        self.window = XWindow.find(self.x, "Tempolino", 60)
        if faces:
            self.faces = AtspiFaces(self.program.pid)

    def find_window(self, title, timeout=30):
        """The window titled `title` on this desktop."""
        return XWindow.find(self.x, title, timeout)

    def press(self, place, button):
        """Presses and releases a mouse button at a named place of the clock window."""
        self.window.press(place, button)

    def close_window(self):
        """Closes the clock window as a window manager does (WM_DELETE_WINDOW)."""
        self.window.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.program:
            self.program.kill()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class Sink:
    """A private PulseAudio server with a null sink, its monitor heard; counts clicks.

    They are heard by the tests' recorder (click_recorder, built with the tests beside
    `program`), by the rule every test and benchmark hears a click by (onset_rule.h)."""

    def __init__(self, program):
        self.dir = tempfile.mkdtemp(prefix="tempolino-sink-")
        self.script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pulse_server.sh")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir)
        subprocess.run([self.script, "start"], env=env, check=True, stdout=subprocess.DEVNULL)
        self.env = {"PULSE_SERVER": f"unix:{self.dir}/pulse/native",
                    "PULSE_COOKIE": f"{self.dir}/cookie", "PULSE_SINK": "tempolino_test",
                    "PIPEWIRE_RUNTIME_DIR": self.dir}
        recorder = os.path.join(os.path.dirname(os.path.abspath(program)), "tests", "support",
                                "click_recorder")
        self.rec = subprocess.Popen([recorder, "pulseaudio", "tempolino_test", "--prompt"],
                                    env=dict(os.environ, **self.env), stdout=subprocess.PIPE,
                                    text=True)
        self.heard = 0
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(30):
            self.close()
            raise RuntimeError("the recorder did not hear the sink within 30 s")

    def _read(self):
        for line in self.rec.stdout:
            if line.startswith("onset "):
                self.heard += 1
            elif line.strip() == "ready":
                self.ready.set()

    def clicks(self):
        """The clicks heard so far, once the sound has settled (a click still on its way
        would otherwise count as the next one's)."""
        return settled(self.onsets)

    def onsets(self):
        """The sounds that set in so far: one for each click that was heard."""
        return self.heard

    def close(self):
        self.rec.terminate()
        self.rec.wait()
        subprocess.run([self.script, "stop"], env=dict(os.environ, XDG_RUNTIME_DIR=self.dir),
                       stdout=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)
