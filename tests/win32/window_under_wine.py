#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Windows program under Wine, black-box, as it opens: its window and controls read
through the controls themselves (wininspect), each control found by its name and checked
against the window's table of places (clock_window.tsv); then the About and Help window.
What the window does when pressed is the behaviour table's (tests/behaviour), which runs
against this build too.

Usage: window_under_wine.py TEMPOLINO.EXE WININSPECT.EXE   (with $TEMPOLINO_WINE_DIR)"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import Desktop  # noqa: E402
from window import LEFT, Checks, Program, WineInspector, box, running_side  # noqa: E402

QUOTATIONS = (
    "Love your neighbour as yourself.  (Mark 12:31)",
    "Life is more than food, and the body is more than clothes. Consider the raven: They do "
    "not sow or reap, they have no storeroom or barn; yet God feeds them. (Luke 12:23-24)",
    "If your brother sins, rebuke him, and if he repents, forgive him.  If he sins against you "
    "seven times in a day, and seven times comes back to you and says, 'I repent,' forgive "
    "him. (Luke 17:3-4)",
    "The kingdom of God does not come with your careful observation, nor will people say ,'Here "
    "it is,' or 'There it is,' because the kingdom of God is within you.  (Luke 17:20-21)",
)
# Each control: its class, whether it has the focus as the window opens, its text (None:
# checked apart).
CONTROLS = {"LeftTime1": ("Static", False, "00:00"), "righttime1": ("Static", False, "00:00"),
            "Command1": ("Button", True, "Reset Clock"), "Command2": ("Button", False, "Help"),
            "Message": ("Static", False, None)}

check = Checks()


def main(program, inspector):
    with Desktop() as desktop:
        wine_run = os.path.join(HERE, "..", "support", "wine_run.sh")
        env = dict(desktop.env)
        env.pop("TEMPOLINO_X_DIR", None)
        inspect = WineInspector(wine_run, inspector, env)
        started = time.monotonic()
        desktop.program = Program([wine_run, program], env, desktop.dir)
        desktop.window = desktop.find_window("Tempolino")
        print(f"the window appeared {(time.monotonic() - started) * 1000:.0f} ms after wine "
              "started")

        check("client area on the X server", desktop.window.geometry()[2:], box("ClockForm")[2:])
        window, controls = inspect.window("Tempolino")
        check("one window titled Tempolino, its client area, fixed, close box only",
              window, {"count": "1", "width": str(box("ClockForm")[2]),
                       "height": str(box("ClockForm")[3]), "minimizebox": "-",
                       "maximizebox": "-", "sizable": "-"})
        for name, (kind, focus, text) in CONTROLS.items():
            control = controls.get(name)
            if control is None:
                check(f"a control named {name}", None, name)
                continue
            check(f"{name}: class, box, focus", (control["class"], control["box"],
                                                 control["focus"]), (kind, box(name), focus))
            if text is not None:
                check(f"{name}: text", control["text"], text)
        check("the message is one of the four quotations",
              controls.get("Message", {}).get("text") in QUOTATIONS, True)
        check("nothing runs at start", running_side(inspect.faces), "none")

        # Help twice: one About and Help window.
        desktop.press("Command2", LEFT)
        time.sleep(1)
        desktop.press("Command2", LEFT)
        time.sleep(0.5)
        about = inspect.window("About and Help")
        check("Help, twice: one About and Help window, 394 x 459, fixed",
              about and about[0], {"count": "1", "width": "394", "height": "459",
                                   "minimizebox": "-", "maximizebox": "-", "sizable": "-"})
        check("it printed nothing", desktop.program.said(), "")
    print(f"{check.failures} failures")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
