#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the click costs the real program over a long game: its resident memory after 100
and after 2,000 presses (each a click); how often its threads wake up a second and the
processor time they use while a clock runs and nobody presses, and once the clocks are
reset (targets: at most 5 wake-ups a second running, none idle); and meanwhile the sound
server's own wake-ups and processor time, and whether its sink suspended.

Presses go straight to the X server through XTEST, alternating the left and right buttons
so that no two make a double click (and a clock runs all along).

Usage: click_cost.py PROGRAM [PRESSES]   (DISPLAY a private X server; PULSE_SERVER a
private sound server: PulseAudio, or PipeWire with pipewire-pulse)
"""
import glob
import os
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from window import XWindow, point  # noqa: E402

MEMORY_TARGET_KB = 100
SPACING = 0.015  # between presses: well apart for the program, a long game in a minute


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def wakeups(pid, kind="voluntary_ctxt_switches"):
    """Voluntary context switches of all the program's threads so far: each is a sleep, and
    the wake-up after it. (Involuntary ones, with kind "nonvoluntary_ctxt_switches", are a
    thread that was running and was preempted: what the machine's load adds, not a wake-up.)"""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(kind + ":"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def cpu_seconds(pid):
    """The processor time the program has used so far, in its own threads."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def server_pids():
    """The sound server's processes that tests/support's scripts started for this
    XDG_RUNTIME_DIR, from the pids they wrote down: no other process is looked at."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    pids = []
    for listing in ("pids", "pulse/pid"):  # PipeWire's servers; PulseAudio's own pid file
        try:
            with open(os.path.join(runtime, listing)) as written:
                pids += [int(line.split()[0]) for line in written if line.strip()]
        except (OSError, ValueError):
            pass
    return [pid for pid in pids if os.path.exists(f"/proc/{pid}")]


def sink_state():
    sinks = subprocess.run(["pactl", "list", "short", "sinks"], capture_output=True,
                           text=True).stdout
    for line in sinks.splitlines():
        fields = line.split("\t")
        if len(fields) > 4 and fields[1] == "tempolino_test":
            return fields[-1]
    return "unknown"


def quiet_spell(name, pid, seconds):
    """Prints the program's and the server's wake-ups and processor time over `seconds`."""
    servers = server_pids()
    before, cpu = wakeups(pid), cpu_seconds(pid)
    preempted = wakeups(pid, "nonvoluntary_ctxt_switches")
    server_before = sum(wakeups(p) for p in servers)
    server_cpu = sum(cpu_seconds(p) for p in servers)
    time.sleep(seconds)
    rate = (wakeups(pid) - before) / seconds
    preemptions = (wakeups(pid, "nonvoluntary_ctxt_switches") - preempted) / seconds
    share = (cpu_seconds(pid) - cpu) / seconds * 100
    server_rate = (sum(wakeups(p) for p in servers) - server_before) / seconds
    server_share = (sum(cpu_seconds(p) for p in servers) - server_cpu) / seconds * 100
    print(f"click_cost_{name}_wakeups_per_s {rate:.1f}")
    print(f"click_cost_{name}_preemptions_per_s {preemptions:.1f}")
    print(f"click_cost_{name}_cpu_percent {share:.2f}")
    print(f"click_cost_{name}_server_wakeups_per_s {server_rate:.1f}")
    print(f"click_cost_{name}_server_cpu_percent {server_share:.2f}")
    print(f"click_cost_{name}_sink_state {sink_state()}")


def main():
    program = sys.argv[1]
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    if "PipeWire" not in subprocess.run(["pactl", "info"], capture_output=True, text=True).stdout:
        # Suspended after 5 s of silence, as PipeWire's session manager does by default.
        subprocess.run(["pactl", "load-module", "module-suspend-on-idle", "timeout=5"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    clock = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        d = display.Display()
        window = XWindow.find(d, "Tempolino")
        window.move_to(*point("Message"))
        time.sleep(1)
        button = 1
        memory = {}
        for n in range(1, presses + 1):
            xtest.fake_input(d, X.ButtonPress, button)
            xtest.fake_input(d, X.ButtonRelease, button)
            d.sync()
            button = 4 - button
            time.sleep(SPACING)
            if n in (100, presses):
                time.sleep(1.0)  # the last click played out, its stream let go or held
                memory[n] = resident_kb(clock.pid)
        growth = memory[presses] - memory[100]
        print(f"click_cost_resident_after_100_kb {memory[100]}")
        print(f"click_cost_resident_after_{presses}_kb {memory[presses]}")
        print(f"click_cost_resident_growth_kb {growth} (target <= {MEMORY_TARGET_KB})")

        # The moments after a press, the sink still running until it suspends: what a
        # click leaves the server doing.
        time.sleep(0.5)
        xtest.fake_input(d, X.ButtonPress, button)
        xtest.fake_input(d, X.ButtonRelease, button)
        d.sync()
        time.sleep(0.5)
        quiet_spell("after_click", clock.pid, 3.0)

        # A clock runs and nobody presses (a long think): past the sink's 5 s to suspend.
        time.sleep(3.0)
        quiet_spell("running", clock.pid, 10.0)

        # Reset Clock: no clock runs, nothing is expected to sound.
        window.move_to(*point("Command1"))
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        window.move_to(*point("Message"))
        d.sync()
        time.sleep(3.0)
        quiet_spell("idle", clock.pid, 10.0)
    finally:
        clock.terminate()
        clock.wait()


if __name__ == "__main__":
    main()
