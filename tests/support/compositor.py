# SPDX-License-Identifier: MIT
"""Private Wayland desktops for driving the real program: sway, headless, with its own
runtime directory and no XWayland, and a virtual pointer that presses as a mouse does; and
mutter (GNOME's compositor), headless, with its XWayland, pressed through its RemoteDesktop
service.

sway refuses to run as root: run as root, it is started as nobody, and the programs under
test (run as the caller) reach its socket by its full path."""
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time

from desktop import Bus
from window import AtspiFaces, Program, Stalls, SwayWindow, point, running_side

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # X's button numbers to the kernel's codes


def _end(process, patience, log, directory):
    """Ends a compositor of ours (killed after `patience` seconds), and removes its log and
    its directory."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(patience)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    log.close()
    os.unlink(log.name)
    shutil.rmtree(directory, ignore_errors=True)


class Sway:
    def __init__(self, scale=1):
        self.dir = tempfile.mkdtemp(prefix="tempolino-sway-")
        self.config = os.path.join(self.dir, "config")
        with open(self.config, "w") as config:
            # 1280 x 800 logical pixels at every scale.
            config.write(f"output HEADLESS-1 resolution {1280 * scale}x{800 * scale} "
                         f"scale {scale}\n"
                         "xwayland disable\n"
                         "default_border none\n"
                         "focus_follows_mouse no\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.dir,
               "XDG_RUNTIME_DIR": self.dir, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        argv = ["sway", "-c", self.config]
        if os.getuid() == 0:
            os.chown(self.dir, 65534, 65534)
            os.chown(self.config, 65534, 65534)
            argv = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + argv
        os.chmod(self.dir, 0o700)
        self.log = open(os.path.join(tempfile.gettempdir(),
                                     os.path.basename(self.dir) + ".log"), "w+")
        self.sway = subprocess.Popen(argv, env=env, cwd=self.dir, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        end = time.monotonic() + 30
        while time.monotonic() < end:
            names = os.listdir(self.dir)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            if sockets and ipc:
                self.display = os.path.join(self.dir, sockets[0])
                self.ipc = os.path.join(self.dir, ipc[0])
                break
            if self.sway.poll() is not None:
                break
            time.sleep(0.05)
        else:
            self.close()
            raise RuntimeError("sway made no Wayland and IPC sockets within 30 s")
        if self.sway.poll() is not None:
            self.log.seek(0)
            raise RuntimeError("sway did not start: " + self.log.read()[-2000:])
        # What a program on this desktop sees: the compositor, and no X server.
        self.env = {"WAYLAND_DISPLAY": self.display, "DISPLAY": None}

    def msg(self, *args):
        return subprocess.run(["swaymsg", "-s", self.ipc] + list(args), capture_output=True,
                              text=True, check=True).stdout

    def tree(self):
        return json.loads(self.msg("-t", "get_tree"))

    def window(self, app_id="org.tempolino.tempolino", title=None):
        """The window of `app_id` (and `title`), or None."""
        def walk(node):
            if node.get("app_id") == app_id and (title is None or node.get("name") == title):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.tree())

    def wait_for_window(self, timeout=20, **kw):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = self.window(**kw)
            if found:
                return found
            time.sleep(0.05)
        raise RuntimeError("no window")

    def layout(self):
        """The size of the whole layout, in logical pixels."""
        outputs = json.loads(self.msg("-t", "get_outputs"))
        return (max(o["rect"]["x"] + o["rect"]["width"] for o in outputs),
                max(o["rect"]["y"] + o["rect"]["height"] for o in outputs))

    def screenshot(self, path, rect=None):
        argv = ["grim"]
        if rect:
            argv += ["-g", "{x},{y} {width}x{height}".format(**rect)]
        env = dict(os.environ, WAYLAND_DISPLAY=self.display)
        env.pop("DISPLAY", None)
        subprocess.run(argv + [path], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def close(self):
        _end(self.sway, 5, self.log, self.dir)


class Clock(Stalls):
    """The program on the compositor, pressed with the virtual pointer, its faces read
    over AT-SPI."""

    def __init__(self, program, sway, pointer, extra_env):
        self.sway = sway
        self._start(program, dict(sway.env, **extra_env))
        self.window = SwayWindow(sway, pointer)
        self.faces = AtspiFaces(self.program.pid)

    def _start(self, program, desktop_env):
        """The program on the desktop that `desktop_env` describes, with a runtime directory
        of its own."""
        self.dir = tempfile.mkdtemp(prefix="tempolino-wayland-")
        os.chmod(self.dir, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, DBUS_SESSION_BUS_ADDRESS=Bus.address(),
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORM", None)
        self.program = Program([program], env, self.dir, desktop_env)

    def press(self, place, button):
        self.window.press(place, button)

    def running(self):
        return running_side(self.faces)

    def close(self):
        self.program.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class WaylandClient:
    """A Wayland client spoken on the wire, for the protocols that drive a compositor's input
    (no library of the machine's has them)."""

    def __init__(self, display):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(display)
        self.next_id = 2
        self.buffer = b""
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.globals = {}
        done = self._sync()
        while True:
            obj, opcode, body = self._event()
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, = struct.unpack_from("<I", body)
                interface, rest = self._string(body[4:])
                version, = struct.unpack_from("<I", rest)
                self.globals[interface] = (name, version)
            elif obj == done:
                break

    def close(self):
        self.socket.close()

    def _bind(self, interface, version):
        if interface not in self.globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        if offered < version:
            raise RuntimeError(f"the compositor offers {interface} version {offered} only")
        new = self._new_id()
        self._send(self.registry, 0, struct.pack("<I", name) +  # wl_registry.bind
                   self._pack_string(interface) + struct.pack("<II", version, new))
        return new

    # --- the wire -------------------------------------------------------------------------
    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def _pack_string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    @staticmethod
    def _string(body):
        length, = struct.unpack_from("<I", body)
        return body[4:4 + length - 1].decode(), body[4 + length + (-length % 4):]

    def _send(self, obj, opcode, payload):
        self.socket.sendall(struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload)

    def _sync(self):
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        return callback

    def _event(self):
        while True:
            if len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    body = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    if obj == 1 and word & 0xFFFF == 0:  # wl_display.error
                        _, code = struct.unpack_from("<II", body)
                        raise RuntimeError(f"Wayland error {code}: {self._string(body[8:])[0]}")
                    return obj, word & 0xFFFF, body
            chunk = self.socket.recv(4096)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += chunk

    def _wait(self):
        """Until the compositor has handled everything sent so far."""
        done = self._sync()
        while self._event()[0] != done:
            pass




class Pointer(WaylandClient):
    """A virtual pointer (the wlr virtual-pointer protocol, version 1), spoken on the wire:
    moves to a point of the layout and presses buttons, with time stamps of our choosing on
    the monotonic clock, as a real device's are."""

    def __init__(self, sway):
        super().__init__(sway.display)
        self.sway = sway
        manager = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self._new_id()
        # create_virtual_pointer(seat: none, the compositor's own; id)
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))
        self._wait()

    @staticmethod
    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y, stamp=None):
        width, height = self.sway.layout()
        self._send(self.pointer, 1, struct.pack(  # motion_absolute
            "<IIIII", self.now() if stamp is None else stamp, x, y, width, height))
        self._send(self.pointer, 4, b"")  # frame
        self._wait()

    def button(self, button, pressed, stamp=None):
        self._send(self.pointer, 2, struct.pack(  # button
            "<III", self.now() if stamp is None else stamp, BUTTONS[button], int(pressed)))
        self._send(self.pointer, 4, b"")  # frame
        self._wait()

    def click(self, x, y, button):
        """Presses and releases `button` (1 left, 2 middle, 3 right) at x, y of the layout."""
        self.move(x, y)
        self.button(button, True)
        self.button(button, False)


class KWin:
    """KDE Plasma's compositor (KWin 5), headless (its virtual backend), 1280 x 800, with its
    own runtime directory and the tests' session bus; input through its fake-input protocol,
    which it stamps itself, on the wall clock.

    Debian installs kwin_wayland with file capabilities, which a container may not grant
    (its exec then fails with EPERM): a copy without them is run, as a session without
    those privileges runs it."""

    def __init__(self, decorations=True):
        """decorations=False: KWin draws no title bars (as without a decoration plugin),
        and leaves them to its clients, whose toolkits draw their own."""
        self.dir = tempfile.mkdtemp(prefix="tempolino-kwin-")
        os.chmod(self.dir, 0o700)
        if not decorations:
            os.makedirs(os.path.join(self.dir, ".config"))
            with open(os.path.join(self.dir, ".config", "kwinrc"), "w") as config:
                config.write("[org.kde.kdecoration2]\nNoPlugin=true\n")
        program = os.path.join(self.dir, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", program)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir,
                   DBUS_SESSION_BUS_ADDRESS=Bus.address(),
                   KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", QT_QPA_PLATFORM="offscreen")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        self.log = open(os.path.join(tempfile.gettempdir(),
                                     os.path.basename(self.dir) + ".log"), "w+")
        self.kwin = subprocess.Popen(
            [program, "--virtual", "--no-lockscreen", "--no-global-shortcuts",
             "--socket", "wayland-tempolino", "--width", "1280", "--height", "800"],
            env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=subprocess.STDOUT)
        self.display = os.path.join(self.dir, "wayland-tempolino")
        end = time.monotonic() + 60
        while time.monotonic() < end and self.kwin.poll() is None:
            if os.path.exists(self.display) and self._on_the_bus():
                break
            time.sleep(0.05)
        else:
            self.log.seek(0)
            said = self.log.read()[-2000:]
            self.close()
            raise RuntimeError("KWin offered no Wayland socket and no scripting within 60 s: "
                               + said)
        self.env = {"WAYLAND_DISPLAY": self.display, "DISPLAY": None,
                    "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "KDE"}
        self.scripts = 0

    def _on_the_bus(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.KWin"],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=Bus.address()), capture_output=True,
            text=True).stdout
        return "true" in reply

    def surface(self, caption, timeout=30):
        """Where the surface of the window titled `caption` is, from a KWin script (its
        print() goes to KWin's log): x, y, width, height. With a title bar KWin draws, that
        is the client area; with one the client draws, the client area lies inside it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.scripts += 1
            mark = f"tempolino-{self.scripts}"
            path = os.path.join(self.dir, mark + ".js")
            with open(path, "w") as script:
                # KWin 6 lists windows with windowList(), 5.27 with clientList().
                script.write("const all = workspace.windowList ? workspace.windowList()"
                             " : workspace.clientList();\n"
                             "for (const c of all) {\n"
                             f"  if (c.caption == {json.dumps(caption)}) print("
                             f"'{mark} ' + c.bufferGeometry.x + ' ' + c.bufferGeometry.y"
                             " + ' ' + c.bufferGeometry.width + ' ' + c.bufferGeometry.height);\n"
                             "}\n")
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=Bus.address())
            number = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.kde.KWin",
                 "/Scripting", "org.kde.kwin.Scripting.loadScript", "string:" + path,
                 "string:" + mark], env=env, capture_output=True, text=True).stdout.split()
            if number:
                # Starts what was loaded; the script's own object is /N on KWin 5.27 and
                # /Scripting/ScriptN on KWin 6, this call the same on both.
                subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.kde.KWin", "/Scripting",
                                "org.kde.kwin.Scripting.start"], env=env, capture_output=True)
                deadline = time.monotonic() + 2
                while time.monotonic() < deadline:
                    self.log.seek(0)
                    for line in self.log:
                        if mark + " " in line:
                            return tuple(round(float(v))
                                         for v in line.split(mark + " ")[1].split()[:4])
                    time.sleep(0.05)
            time.sleep(0.2)
        raise RuntimeError(f"no window titled {caption} on KWin")

    def close(self):
        _end(self.kwin, 10, self.log, self.dir)


class FakeInput(WaylandClient):
    """KWin's fake input (org_kde_kwin_fake_input, version 4): moves the pointer to a point
    of the layout and presses buttons, as a remote-control program does. KWin stamps what
    it makes of it."""

    def __init__(self, kwin):
        super().__init__(kwin.display)
        self.input = self._bind("org_kde_kwin_fake_input", 4)
        self._send(self.input, 0, self._pack_string("tempolino tests") +  # authenticate
                   self._pack_string("pressing the clock"))
        self._wait()

    @staticmethod
    def _fixed(value):
        return struct.pack("<i", int(value * 256))

    def move(self, x, y):
        self._send(self.input, 9, self._fixed(x) + self._fixed(y))  # pointer_motion_absolute
        self._wait()

    def button(self, button, pressed):
        self._send(self.input, 2, struct.pack("<II", BUTTONS[button], int(pressed)))
        self._wait()

    def click(self, x, y, button):
        self.move(x, y)
        self.button(button, True)
        self.button(button, False)

    def touch_down(self, finger, x, y):
        self.touch_frame_down([(x, y)], first=finger)

    def touch_up(self, finger):
        self.touch_frame_up(1, first=finger)

    def touch_frame_down(self, points, first=0):
        """Fingers `first`, `first` + 1 ... down on `points` (layout pixels) in one frame of
        the touch screen, in that order."""
        for finger, (x, y) in enumerate(points, first):
            self._send(self.input, 4, struct.pack("<I", finger) + self._fixed(x) + self._fixed(y))
        self._send(self.input, 8, b"")  # touch_frame
        self._wait()

    def touch_frame_up(self, count, first=0):
        for finger in range(first, first + count):
            self._send(self.input, 6, struct.pack("<I", finger))
        self._send(self.input, 8, b"")
        self._wait()


def client_origin(surface, size):
    """Where the client area of `size` (as the program's own widgets have it) lies on a
    surface of x, y, width, height: the surface itself where the compositor draws the frame;
    where Qt draws its own, inside an even border with the title bar above."""
    x, y, width, height = surface
    side = (width - size[0]) // 2
    return x + side, y + height - size[1] - side


class KWinClock(Clock):
    """The program natively on KWin, pressed by fake input, its faces read over AT-SPI."""

    def __init__(self, program, kwin, fake_input):  # the window is KWin's, not sway's
        self.input = fake_input
        self._start(program, kwin.env)
        self.faces = AtspiFaces(self.program.pid)
        self.kwin = kwin
        self.measure()

    def measure(self):
        """The client area's size (as the widgets have it) and where it lies, read again;
        returns the size."""
        self.size = self.faces.window_size()
        self.surface = self.kwin.surface("Tempolino")
        self.origin = client_origin(self.surface, self.size)
        return self.size

    def press(self, place, button):
        x, y = point(place)
        self.input.click(self.origin[0] + x, self.origin[1] + y, button)

    def touch(self, *places):
        """A finger down on each place in turn, each while the ones before are down; then
        all lifted."""
        for finger, place in enumerate(places):
            x, y = point(place)
            self.input.touch_down(finger, self.origin[0] + x, self.origin[1] + y)
        for finger in range(len(places)):
            self.input.touch_up(finger)


class Mutter:
    """GNOME's compositor, headless, with its own runtime directory and a virtual monitor of
    1280 x 800, and its XWayland, as a GNOME session runs them; input through its own
    RemoteDesktop service on the tests' session bus, as a remote desktop client sends it."""

    def __init__(self):
        from gi.repository import Gio
        self.dir = tempfile.mkdtemp(prefix="tempolino-mutter-")
        os.chmod(self.dir, 0o700)
        bus = Bus.address()
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir,
                   DBUS_SESSION_BUS_ADDRESS=bus)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        self.log = open(os.path.join(tempfile.gettempdir(),
                                     os.path.basename(self.dir) + ".log"), "w+")
        self.mutter = subprocess.Popen(
            ["mutter", "--headless", "--wayland", "--wayland-display=wayland-tempolino",
             "--virtual-monitor", "1280x800"], env=env, cwd=self.dir,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        end = time.monotonic() + 60
        self.session = None
        while time.monotonic() < end and self.mutter.poll() is None:
            self.log.seek(0)
            public = [line.split("display ")[1].split(",")[0] for line in self.log
                      if "Using public X11 display" in line]
            auth = [n for n in os.listdir(self.dir) if n.startswith(".mutter-Xwaylandauth.")]
            if public and auth and os.path.exists(os.path.join(self.dir, "wayland-tempolino")):
                try:
                    self.session = self._remote_desktop("CreateSession")[0]
                    break
                except Exception:  # its services are not on the bus yet
                    pass
            time.sleep(0.05)
        if self.session is None:
            self.log.seek(0)
            said = self.log.read()[-2000:]
            self.close()
            raise RuntimeError("mutter did not offer a Wayland socket, an X display and its "
                               "RemoteDesktop service within 60 s: " + said)
        self._session("Start")
        # What a program on this desktop sees: the compositor and its XWayland.
        self.x_display = public[0]
        self.env = {"XDG_RUNTIME_DIR": self.dir, "WAYLAND_DISPLAY": "wayland-tempolino",
                    "DISPLAY": self.x_display, "XAUTHORITY": os.path.join(self.dir, auth[0]),
                    "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}

    def _call(self, path, interface, method, args=None):
        reply = self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                   args, None, 0, 5000, None)
        return reply.unpack() if reply else None

    def _remote_desktop(self, method):
        return self._call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                          method)

    def _session(self, method, args=None):
        from gi.repository import GLib
        return self._call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", method,
                          GLib.Variant(*args) if args else None)

    def move_to(self, x, y):
        """The pointer to (x, y) of the layout: to its corner, then as far as asked."""
        self._session("NotifyPointerMotionRelative", ("(dd)", (-5000.0, -5000.0)))
        self._session("NotifyPointerMotionRelative", ("(dd)", (float(x), float(y))))

    def press(self, button):
        for down in (True, False):
            self._session("NotifyPointerButton", ("(ib)", (BUTTONS[button], down)))

    def close(self):
        _end(self.mutter, 10, self.log, self.dir)
