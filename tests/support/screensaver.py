#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A recording org.freedesktop.ScreenSaver service on the session bus: answers Inhibit with
a cookie, and writes each call as a line to standard output ("Inhibit 42", "UnInhibit 42").
Usage: screensaver.py [DELAY_MS]   (answers each Inhibit that much later; default at once)"""
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="u" direction="out"/></method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
</interface></node>"""
cookie = [41]


def call(connection, sender, path, interface, method, args, invocation):
    if method == "Inhibit":
        cookie[0] += 1
        print("Inhibit", cookie[0], flush=True)
        answer = GLib.Variant("(u)", (cookie[0],))
        delay = int(sys.argv[1]) if len(sys.argv) > 1 else 0
        if delay:
            GLib.timeout_add(delay, lambda: invocation.return_value(answer) and False)
        else:
            invocation.return_value(answer)
    else:
        print("UnInhibit", args[0], flush=True)
        invocation.return_value(None)


def acquired(connection, name):
    print("ready", flush=True)


def bus_acquired(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/org/freedesktop/ScreenSaver", info, call, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.ScreenSaver",
                 Gio.BusNameOwnerFlags.NONE, bus_acquired, acquired, None)
GLib.MainLoop().run()
sys.exit(0)
