#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The session ends the program: SIGTERM (logging out), SIGINT (Ctrl+C in a terminal) and
SIGHUP (a closed terminal) while a clock runs and the screen is kept awake. The program lets
the screen blank again, says nothing and ends with status 0 within a second; any number of
such signals back to back end it once, with status 0.
Then a session bus that never answers: the window appears all the same and SIGTERM ends the
program. And a desktop with no session bus at all: the program starts no bus of its own.

Usage: session_end.py PROGRAM"""
import ctypes
import os
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from desktop import Desktop  # noqa: E402
from window import RIGHT  # noqa: E402

SUPPORT = os.path.join(os.path.dirname(__file__), "..", "support")


def wait_for_line(recorder, want, timeout):
    end = time.monotonic() + timeout
    lines = []
    os.set_blocking(recorder.stdout.fileno(), False)
    while time.monotonic() < end:
        line = recorder.stdout.readline()
        if line:
            lines.append(line.strip())
            if line.startswith(want):
                return lines
        else:
            time.sleep(0.01)
    return lines


def ending_signals(program):
    failures = 0
    # The last row's service answers Inhibit 150 ms late: the signal comes before the
    # answer, and the program must still give back what the answer holds.
    for number, answer_ms in ((signal.SIGTERM, 0), (signal.SIGINT, 0), (signal.SIGHUP, 0),
                              (signal.SIGTERM, 150)):
        desktop = Desktop()
        recorder = subprocess.Popen([os.path.join(SUPPORT, "screensaver.py"), str(answer_ms)],
                                    env=desktop.env, stdout=subprocess.PIPE, text=True)
        try:
            if "ready" not in wait_for_line(recorder, "ready", 30):
                raise RuntimeError("the recording service did not start")
            desktop.start(program)
            desktop.press("righttime1", RIGHT)  # the left clock runs
            calls = wait_for_line(recorder, "Inhibit", 5)
            desktop.program.signal(number)
            sent = time.monotonic()
            status = desktop.program.exit_status(5)
            took = time.monotonic() - sent
            calls += wait_for_line(recorder, "UnInhibit", 2)
            said = desktop.program.said()
            ok = (status == 0 and took < 1.0 and not said and
                  any(c.startswith("Inhibit") for c in calls) and
                  any(c.startswith("UnInhibit") for c in calls))
            failures += not ok
            print(f"{signal.Signals(number).name}, Inhibit answered after {answer_ms} ms: "
                  f"status {status} after {took * 1000:.0f} ms, "
                  f"the service saw {calls}, the program said {said!r}: "
                  f"{'ok' if ok else 'FAIL'}")
        finally:
            recorder.terminate()
            recorder.wait()
            desktop.close()
    return failures


def repeated_signals(program):
    """Ending signals back to back, of one kind or of several, end the program once, with
    status 0: a terminal that closes sends SIGHUP to all it started, a session SIGTERM."""
    failures = 0
    rows = (("SIGHUP twice", [signal.SIGHUP] * 2), ("SIGTERM twice", [signal.SIGTERM] * 2),
            ("SIGINT, SIGHUP, SIGTERM", [signal.SIGINT, signal.SIGHUP, signal.SIGTERM]),
            ("200 SIGHUPs", [signal.SIGHUP] * 200))
    for name, numbers in rows:
        desktop = Desktop()
        try:
            desktop.start(program, faces=False)
            desktop.press("righttime1", RIGHT)
            for number in numbers:
                desktop.program.signal(number)
            status = desktop.program.exit_status(5)
            ok = status == 0 and not desktop.program.said()
            failures += not ok
            print(f"{name}: status {status}: {'ok' if ok else 'FAIL'}")
        finally:
            desktop.close()
    return failures


def silent_bus(program):
    """A session bus that takes the connection and never answers (a stopped or wedged bus):
    the window still appears, without the bus, and SIGTERM still ends the program."""
    desktop = Desktop()
    path = os.path.join(desktop.dir, "silent-bus")
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(16)
    held = []

    def accept():
        while True:
            try:
                held.append(server.accept()[0])
            except OSError:
                return
    threading.Thread(target=accept, daemon=True).start()
    try:
        started = time.monotonic()
        try:
            desktop.start(program, extra_env={"DBUS_SESSION_BUS_ADDRESS": f"unix:path={path}"},
                          faces=False)
            shown = time.monotonic() - started
        except RuntimeError:
            shown = None
        desktop.program.signal(signal.SIGTERM)
        status = desktop.program.exit_status(5)
        ok = shown is not None and status == 0 and not desktop.program.said()
        print(f"a bus that never answers: window after "
              f"{'never' if shown is None else f'{shown:.1f} s'}, SIGTERM: status {status}: "
              f"{'ok' if ok else 'FAIL'}")
        return 0 if ok else 1
    finally:
        server.close()
        for connection in held:
            connection.close()
        desktop.close()


def become_subreaper():
    """Makes this test the parent of every orphan below it, so that a bus the program
    launched stays in the test's own tree however it detaches (dbus-launch forks twice)."""
    pr_set_child_subreaper = 36
    if ctypes.CDLL(None, use_errno=True).prctl(pr_set_child_subreaper, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def own_bus_processes():
    """The dbus-launch and dbus-daemon processes below this test: it looks at no other."""
    found, waiting = set(), [str(os.getpid())]
    while waiting:
        pid = waiting.pop()
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/children") as f:
                    waiting.extend(f.read().split())
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) in (b"dbus-launch", b"dbus-daemon"):
            found.add((pid, b" ".join(argv).decode(errors="replace")))
    return found


def no_bus(program):
    desktop = Desktop()
    try:
        become_subreaper()
        before = own_bus_processes()
        env = {"DBUS_SESSION_BUS_ADDRESS": None}
        desktop.start(program, extra_env=env, faces=False)
        desktop.press("righttime1", RIGHT)
        time.sleep(1.5)
        desktop.close_window()
        status = desktop.program.exit_status(5)
        new = own_bus_processes() - before
        ok = status == 0 and not new and not desktop.program.said()
        print(f"no session bus: status {status}, new bus processes {sorted(new)}: "
              f"{'ok' if ok else 'FAIL'}")
        for pid, _ in new:
            os.kill(int(pid), signal.SIGTERM)
        return 0 if ok else 1
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(1 if ending_signals(sys.argv[1]) + repeated_signals(sys.argv[1]) +
             silent_bus(sys.argv[1]) + no_bus(sys.argv[1]) else 0)
