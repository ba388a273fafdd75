# SPDX-License-Identifier: MIT
"""The clock window as the tests and benchmarks drive it, on every desktop they use: its
places (from clock_window.tsv), the program behind it with what it printed, and the window
found, pressed, read and closed on an X server (the Qt build, or the Win32 build under
Wine) or on a Wayland compositor (sway, with a virtual pointer).

Faces are read the way a screen reader or an accessibility tool reads them: over AT-SPI
for the Qt build, through the controls themselves (wininspect) for the Win32 build; both
find the faces by their names, LeftTime1 and righttime1."""
import os
import signal
import subprocess
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

HERE = os.path.dirname(os.path.abspath(__file__))
LEFT, MIDDLE, RIGHT = 1, 2, 3  # X's button numbers
BUTTONS = {"left": LEFT, "middle": MIDDLE, "right": RIGHT}
FACES = ("LeftTime1", "righttime1")
SIDES = ("left", "right")


def _read_places():
    places = {}
    with open(os.path.join(HERE, "clock_window.tsv")) as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                name, *box = line.rstrip("\n").split("\t")
                places[name] = tuple(int(v) for v in box)
    return places


PLACES = _read_places()  # name: (left, top, width, height) in twips


def box(name, dpi=96):
    """The box of a control or place, in pixels at `dpi`: left, top, width, height."""
    return tuple(round(v * dpi / 1440) for v in PLACES[name])


def point(name, dpi=96, across=0.5):
    """The middle of a control or place, in client pixels at `dpi`; or the point `across`
    of the way over its width, halfway down."""
    left, top, width, height = PLACES[name]
    return int((left + width * across) * dpi / 1440), int((top + height / 2) * dpi / 1440)


def seconds(text):
    """A face's text as a count of seconds."""
    minutes, colon, secs = text.partition(":")
    if not colon:
        raise ValueError(f"not a face's text: {text!r}")
    return int(minutes) * 60 + int(secs)


def running_side(faces):
    """Which clock runs: "left" or "right" for the face that moves on within 1.25 s, else
    "none". `faces` reads both faces."""
    before = faces()
    time.sleep(1.25)
    after = faces()
    return ("left" if after[0] != before[0] else "right" if after[1] != before[1]
            else "none")


def wait_until(what, timeout, description):
    """`what()`'s first true value within `timeout` s; says what it waited for if none."""
    end = time.monotonic() + timeout
    while True:
        found = what()
        if found:
            return found
        if time.monotonic() > end:
            raise RuntimeError(f"{description} within {timeout} s")
        time.sleep(0.05)


class Checks:
    """A test's rows: each printed as ok or FAIL with what was got; `failures` counts the
    FAILs."""

    def __init__(self):
        self.failures = 0

    def __call__(self, what, got, wanted):
        ok = got == wanted
        self.failures += not ok
        print(f"{'ok' if ok else 'FAIL'}: {what}: {got}" + ("" if ok else f", wanted {wanted}"),
              flush=True)
        return ok


def settled(read, quiet=0.6, timeout=60):
    """`read()`'s value once it has not changed for `quiet` s (within `timeout` s): what a
    count of clicks is once the last one, still on its way on a busy machine, is in."""
    end = time.monotonic() + timeout
    value, since = read(), time.monotonic()
    while time.monotonic() - since < quiet and time.monotonic() < end:
        time.sleep(0.1)
        now = read()
        if now != value:
            value, since = now, time.monotonic()
    return value


class Program:
    """The program under test, started with `env` as `extra_env` changes it (None removes a
    variable), everything it prints kept in `directory`/out."""

    def __init__(self, argv, env, directory, extra_env=None):
        env = dict(env)
        # The test's reader is told the accessibility bus outright (desktop.Bus); a Qt
        # program told so connects but never registers with the bus's registry, so it finds
        # the bus through the session bus, as on a desktop.
        env.pop("AT_SPI_BUS_ADDRESS", None)
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.out = open(os.path.join(directory, "out"), "w+")
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.out, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def said(self):
        """Everything the program has printed so far."""
        self.out.flush()
        self.out.seek(0)
        return self.out.read()

    def said_nothing(self):
        """Whether the program has printed nothing, as it must; says what it printed."""
        said = self.said()
        if said:
            print("the program said:", said)
        return not said

    def exit_status(self, timeout=5):
        """The exit status once the program has ended, or "still running" after `timeout` s."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return "still running"

    def running(self):
        return self.process.poll() is None

    def signal(self, number):
        self.process.send_signal(number)

    def stop(self):
        self.signal(signal.SIGSTOP)

    def resume(self):
        self.signal(signal.SIGCONT)

    def kill(self):
        if self.running():
            self.process.send_signal(signal.SIGCONT)
            self.process.kill()
            self.process.wait()


class Stalls:
    """Stalls of a program whose faces can be read while a clock runs, with a press made
    inside them: for a class with `program` (a Program), `faces()` and
    `press(place, button)`."""

    def wait_for_tick(self, side, timeout=5):
        """Waits for the face of `side` (0 left, 1 right) to change; returns the monotonic
        time at which the change was first seen (at most a read's delay after the tick fell
        due) and the new count. `tick_window` is then how long before that the tick may
        have fallen: back to the start of the last read that still saw the old count."""
        before = self.faces()[side]
        end = time.monotonic() + timeout
        read_started = time.monotonic()
        while time.monotonic() < end:
            started = time.monotonic()
            now = self.faces()[side]
            if now != before:
                seen = time.monotonic()
                self.tick_window = seen - read_started
                return seen, now
            read_started = started
            time.sleep(0.002)
        raise RuntimeError(f"no tick within {timeout} s")

    def tick_phase(self, side, ticks=4):
        """The moment of a tick of `side`'s timer: of several ticks seen, the one seen
        soonest after it fell due. Each is seen late by a read's delay, which a busy
        machine makes long; the least late of several is close to the truth. A tick shown
        far later than the rest (the game's first, where the toolkit took long to hand the
        press over: Qt 6.8 over a slow link) says nothing of the phase and is left out:
        the ticks taken are those within a quarter second of the median phase. The tick
        fell at most `phase_error` seconds before the moment returned."""
        seen = []
        for _ in range(ticks):
            at = self.wait_for_tick(side)[0]
            seen.append((at, self.tick_window))
        last = seen[-1][0]
        offsets = sorted(((t - last + 0.5) % 1.0 - 0.5, window) for t, window in seen)
        median = offsets[len(offsets) // 2][0]
        offset, self.phase_error = min(o for o in offsets if abs(o[0] - median) < 0.25)
        return last + offset

    @staticmethod
    def next_tick(tick, after):
        """The first tick due at least `after` seconds from now, on the phase of `tick`."""
        return tick + (int((time.monotonic() + after - tick) // 1.0) + 1) * 1.0

    def stall(self, running, stop_at, press_at, resume_at, before_press=None):
        """Stops the program at `stop_at` (monotonic seconds), has the running side's player
        (0 left, 1 right) press on their own face at `press_at` (after `before_press()`, if
        given), resumes it at `resume_at`: returns the faces just before the stop. Returns
        None, the trial void, where this machine could not keep that schedule within 30 ms
        (the verdict would then say more about the machine than about the program); the
        program runs on either way."""
        slack = 0.03
        time.sleep(max(0.0, stop_at - 0.05 - time.monotonic()))
        before = self.faces()

        def press():
            if before_press:
                before_press()
            self.press(FACES[running], LEFT if running == 0 else RIGHT)
        late = []
        for name, at, act in (("stop", stop_at, self.program.stop), ("press", press_at, press),
                              ("resume", resume_at, self.program.resume)):
            time.sleep(max(0.0, at - time.monotonic()))
            if time.monotonic() - at >= slack:
                late.append(f"{name} {(time.monotonic() - at) * 1000:.0f} ms late")
            act()
        if late:
            print("void: " + ", ".join(late), flush=True)
        return None if late else before

    def stall_trial(self, running, tick, schedule, before_press=None):
        """One stall (see `stall`) around the next tick at least 1 s away on the phase of
        `tick`: `schedule(due)` gives its stop, press and resume. A try this machine could
        not keep to is made again, five times at most. Returns the faces before the stall
        (None where every try was void) and the side that ran until the press."""
        for _ in range(5):
            before = self.stall(running, *schedule(self.next_tick(tick, 1.0)), before_press)
            time.sleep(0.3)
            if before is not None:
                return before, running
            running = 1 - running  # the press was made all the same
        return None, 1 - running


def short_stalls(clock, rounds=6, started=False):
    """The short stall: the program stops for half a second while a clock runs; the
    running side's player presses 200 ms before it goes on, and a tick of the running side
    falls due between the press and the resume, 10, 50 or 90 ms before the resume. That
    tick is the other side's, and only theirs: between the faces read before the stall and
    after it, the running side's stays and both together are one second more. Each case on
    each side `rounds` times, on `clock` (Stalls). Prints a row each; returns the failures.

    The press comes 110 ms or more before the tick, many times what a read of the faces
    (which gives the timers' phase) can be late by on a busy machine. `started`: the left
    clock runs already (the game's first press was made in a stall, say); else a press
    starts it."""
    if not started:
        clock.press("righttime1", RIGHT)  # the left clock runs
    tick = clock.tick_phase(0)
    running, failures = 0, 0
    for lateness in (0.010, 0.050, 0.090) * rounds:
        before, ran = clock.stall_trial(
            running, tick, lambda due: (due + lateness - 0.5, due + lateness - 0.2,
                                        due + lateness))
        running = 1 - ran
        if before is None:
            print(f"tick {lateness * 1000:.0f} ms before the resume: void five times")
            failures += 1
            continue
        after = clock.faces()
        got = (after[ran] - before[ran], after[1 - ran] - before[1 - ran])
        ok = got == (0, 1)
        failures += not ok
        print(f"{SIDES[ran]} ran, tick {lateness * 1000:.0f} ms before the "
              f"resume: faces {before} -> {after}, seconds to the runner and the other {got}: "
              f"{'ok' if ok else 'FAIL'}", flush=True)
    return failures


def first_press_in_stall(clock, presser, delay=0.0):
    """The first press a freshly started program gets, made while it is stopped, starts the
    clock from the press, not from when the program came to read it: the program has seen
    no stamp yet to learn the window system's clock from. Stopped 1.5 s, the press (by
    `presser`, 0 left, 1 right) 0.2 s in, 1.3 s before the resume, so one tick or two of
    the started clock fall between them. The timers' phase is learnt after, from that
    clock; halfway between two ticks, its face must show exactly the ticks since the press
    and the other 0. Prints a row; returns whether it held, None where the trial was void
    (the schedule not kept, or a tick within 50 ms of the press). `delay` puts the stall
    off: a program started afresh takes the same time to start each time, so its timers'
    phase falls at the same place of a schedule that starts as soon as it is up, and a
    trial void for a tick there would be void every time."""
    runs = 1 - presser
    stop_at = time.monotonic() + 0.3 + delay
    pressed, resumed = stop_at + 0.2, stop_at + 1.5
    before = clock.stall(presser, stop_at, pressed, resumed)
    if before is None:
        return None
    tick = clock.tick_phase(runs)
    # From the last tick before the press to the press, as far as the reads can say: the
    # tick fell up to phase_error before the moment seen, so since is as much longer.
    since = (pressed - tick) % 1.0
    if since < 0.05 or since + clock.phase_error > 0.95:
        print(f"void: a tick {since * 1000:.0f} to {(since + clock.phase_error) * 1000:.0f} ms "
              "before the press, within 50 ms of it", flush=True)
        return None
    read_at = clock.next_tick(tick, 0.5) - 0.5

    def ticks_after(moment):  # of the phase, from `moment` to `read_at`
        return int((read_at - (moment + 1.0 - (moment - tick) % 1.0)) // 1.0) + 1
    time.sleep(max(0.0, read_at - time.monotonic()))
    after = clock.faces()
    due = ticks_after(pressed)
    ok = before == (0, 0) and after == tuple(due if side == runs else 0 for side in (0, 1))
    print(f"first press, by the {SIDES[presser]} player, {resumed - pressed:.1f} s before the "
          f"resume: faces {before} -> {after}, {due} ticks due since the press "
          f"({ticks_after(resumed)} since the resume): {'ok' if ok else 'FAIL'}", flush=True)
    return ok


def retry_delay(attempt):
    """How long the stall of a first press is put off on its `attempt`th try (0 first): a
    fifth of a second apart on the timers' phase, so that no two tries put the press near
    the same place of it."""
    return (attempt * 0.4) % 1.0


def first_presses_in_stalls(start, rounds=2):
    """first_press_in_stall by each side `rounds` times, each on a program that `start()`
    gives afresh (a Stalls with close()); a void trial is made again, five times at most.
    Returns the failures, a program that printed anything among them."""
    failures = 0
    for presser in (1, 0) * rounds:
        for attempt in range(5):
            clock = start()
            try:
                held = first_press_in_stall(clock, presser, retry_delay(attempt))
                failures += not clock.program.said_nothing()
            finally:
                clock.close()
            if held is not None:
                break
        if held is None:
            print(f"first press, by the {SIDES[presser]} player: void five times")
        failures += not held
    return failures


# --- reading the faces ----------------------------------------------------------------------

class AtspiFaces:
    """The faces of a Qt program as a screen reader sees them (AT-SPI, on the session bus
    the caller's environment names): by their names where Qt passes its object names on
    (AccessibleId, Qt 6.5 on), else the first two labels, the order the window makes them."""

    def __init__(self, pid, timeout=60):
        try:
            self.labels = wait_until(lambda: self._find(pid), timeout,
                                     "the faces were not to be seen over AT-SPI")
        except RuntimeError as error:
            raise RuntimeError(f"{error}: {self._seen(pid)}") from None

    @staticmethod
    def _seen(pid):
        """What there was to see instead, for a test that gives up."""
        import pyatspi
        apps = []
        for app in pyatspi.Registry.getDesktop(0):
            try:
                apps.append(f"{app.name or '?'} (pid {app.get_process_id()}, "
                            f"{app.childCount} children)")
            except Exception as error:
                apps.append(f"one not to be read ({error})")
        state = "runs" if os.path.exists(f"/proc/{pid}") else "has ended"
        return (f"the program (pid {pid}) {state}; applications on the accessibility bus: {', '.join(apps) or 'none'}")

    @staticmethod
    def _find(pid):
        import pyatspi  # once the bus address is set
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            labels = []

            def walk(node):
                for child in node:
                    if child.getRoleName() == "label":
                        labels.append(child)
                    walk(child)
            walk(app)
            named = {getattr(label, "accessibleId", None): label for label in labels}
            if all(name in named for name in FACES):
                return [named[name] for name in FACES]
            if len(labels) >= len(FACES):
                return labels[:len(FACES)]
        return None

    def window_size(self):
        """The width and height of the window the faces are in, as its widgets have it."""
        import pyatspi
        node = self.labels[0]  # up to the top-level widget, whose parent is the application
        while node.parent is not None and node.parent.getRoleName() != "application":
            node = node.parent
        extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        return extents.width, extents.height

    def __call__(self):
        """Both faces as counts of seconds, left and right."""
        return tuple(seconds(label.name) for label in self.labels)


class WineInspector:
    """The windows of a Win32 program under Wine, read through the controls themselves."""

    def __init__(self, wine_run, inspector, env):
        self.wine_run, self.inspector, self.env = wine_run, inspector, env

    def window(self, title):
        """The window titled `title`: ({"count", "width", "height", "minimizebox",
        "maximizebox", "sizable"}, {control name: {"class", "box", "focus", "text"}}), or
        None where no such window is shown."""
        result = subprocess.run([self.wine_run, self.inspector, title], env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            return None
        window, controls = None, {}
        for line in result.stdout.splitlines():
            fields = line.rstrip("\r").split("\t")
            if fields[0] == "window":
                window = dict(zip(("count", "width", "height", "minimizebox", "maximizebox",
                                   "sizable"), fields[1:]))
            elif fields[0] == "control":
                kind, name, *numbers = fields[1:7]
                controls[name] = {"class": kind, "box": tuple(int(v) for v in numbers),
                                  "focus": fields[7] == "focus", "text": fields[8]}
        return window, controls

    def faces(self):
        """Both faces of the clock window as counts of seconds, left and right. The window
        is there all along: a reading that finds none (the inspector under Wine has once
        failed so on a loaded machine) is taken again, and a program that has gone stays
        gone through the retries."""
        for _ in range(3):
            found = self.window("Tempolino")
            if found:
                return tuple(seconds(found[1][name]["text"]) for name in FACES)
            time.sleep(0.5)
        raise RuntimeError("no window Tempolino")


# --- on an X server -----------------------------------------------------------------------

def _title(d, w):
    for atom in ("_NET_WM_NAME", "WM_NAME"):
        try:
            prop = w.get_full_property(d.intern_atom(atom), X.AnyPropertyType)
        except Exception:
            prop = None
        if prop and prop.value:
            v = prop.value
            return v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)
    return None


def find_x_window(d, title, timeout=30):
    """The mapped window titled `title` on the display `d`, or None after `timeout` s.
    The innermost such window: mutter 48 draws title bars in a client of its own whose frame
    window carries the title too, and holds the program's window inside it."""
    end = time.monotonic() + timeout
    while True:
        found, stack = None, [(d.screen().root, 0)]
        while stack:
            w, depth = stack.pop()
            try:
                if (_title(d, w) == title and w.get_attributes().map_state == X.IsViewable
                        and (found is None or depth > found[1])):
                    found = (w, depth)
                stack.extend((child, depth + 1) for child in w.query_tree().children)
            except Exception:
                pass
        if found is not None:
            return found[0]
        if time.monotonic() > end:
            return None
        time.sleep(0.05)


class XWindow:
    """A window on an X server, driven the way a person and a window manager would: real
    input through the XTEST extension, closing through WM_DELETE_WINDOW."""

    def __init__(self, d, window_id):
        self.x = d
        self.id = window_id
        self.window = d.create_resource_object("window", window_id)

    @classmethod
    def find(cls, d, title, timeout=30):
        """The window titled `title`; raises where none is shown within `timeout` s."""
        found = find_x_window(d, title, timeout)
        if found is None:
            raise RuntimeError(f"no window {title} within {timeout} s")
        return cls(d, found.id)

    def origin(self):
        """Where the client area's top left corner is on the screen."""
        t = self.window.translate_coords(self.x.screen().root, 0, 0)
        return -t.x, -t.y

    def geometry(self):
        """The client area: x, y, width, height on the screen."""
        g = self.window.get_geometry()
        return self.origin() + (g.width, g.height)

    def move_to(self, x, y):
        """The pointer to client point x, y."""
        ox, oy = self.origin()
        xtest.fake_input(self.x, X.MotionNotify, x=ox + x, y=oy + y)
        self.x.sync()

    def click_at(self, x, y, button):
        """Presses and releases `button` at client point x, y."""
        ox, oy = self.origin()
        xtest.fake_input(self.x, X.MotionNotify, x=ox + x, y=oy + y)
        xtest.fake_input(self.x, X.ButtonPress, button)
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def press(self, place, button):
        """Presses and releases `button` (1 left, 2 middle, 3 right) at a named place."""
        self.click_at(*point(place), button)

    def focus(self):
        """The keyboard to this window, as a window manager gives it on a click (Xvfb has
        none)."""
        self.x.set_input_focus(self.window, X.RevertToParent, X.CurrentTime)
        self.x.sync()

    def key(self, name):
        """Presses and releases the key of keysym `name` in the focused window."""
        self.key_down(name)
        self.key_up(name)

    def key_down(self, name):
        """Presses the key of keysym `name` and holds it down."""
        self._key(X.KeyPress, name)

    def key_up(self, name):
        self._key(X.KeyRelease, name)

    def _key(self, kind, name):
        xtest.fake_input(self.x, kind, self.x.keysym_to_keycode(XK.string_to_keysym(name)))
        self.x.sync()

    def close(self):
        """Asks the window to close, as a window manager does."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        self.window.send_event(protocol.event.ClientMessage(
            window=self.window, client_type=protocols,
            data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        self.x.sync()


def open_display(name=None):
    return display.Display(name)


# --- on a Wayland compositor --------------------------------------------------------------

class SwayWindow:
    """A window on the tests' sway, pressed with its virtual pointer, closed by sway."""

    def __init__(self, sway, pointer, title="Tempolino", timeout=30):
        self.sway, self.pointer, self.title = sway, pointer, title
        self.node = sway.wait_for_window(timeout, title=title)

    def origin(self):
        node = self.sway.window(title=self.title)
        return (node["rect"]["x"] + node["window_rect"]["x"],
                node["rect"]["y"] + node["window_rect"]["y"])

    def press(self, place, button):
        x, y = self.origin()
        px, py = point(place)
        self.pointer.click(x + px, y + py, button)

    def close(self):
        self.sway.msg(f'[title="^{self.title}$"]', "kill")
