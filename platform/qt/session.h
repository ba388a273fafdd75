// SPDX-License-Identifier: MIT
// The program in the desktop session: its bus, and the session ending it.
#pragma once

namespace platform::qt {

// Before the application object exists: where no session bus is to be found, none is
// asked for (libdbus would otherwise launch one of its own, a dbus-launch and dbus-daemon
// that outlive the program); nor where the bus does not answer within a second (Qt would
// wait for it for good before showing a window). Without a bus the screen is kept awake by
// the window system's own ways, and screen readers do not see the program.
void KeepOffAbsentSessionBus();

// First of all, before the application object: SIGTERM, SIGINT and SIGHUP (the session
// logging out, Ctrl+C, a closed terminal) are taken from here on. Any number of them end the
// program once, with status 0; should its windows not close, it ends 2 s after the first.
void HandleEndingSignals();

// With the application object: those signals close every window through the event loop, as
// their close boxes would, so that what a window holds is let go.
void CloseWindowsOnSignals();

// Before the application object: what Qt says while it opens the display is not printed at
// the user; where it can open none (no X server or Wayland compositor answers), the program
// says so in one line and ends with status 1. DisplayOpened(), with the application object,
// ends that; from then on the display going away (its server or compositor ended or
// crashed) ends the program as an ending signal does: its windows closed, so that the
// screen may blank again, nothing said, status 0.
void WatchTheDisplay();
void DisplayOpened();

// After the event loop, with its status: the program ends with it within a second,
// whatever the toolkit does on its way down (Qt 6.4's Wayland display waits for an event
// thread that may sit in a read for good). Returns the status for a return from main.
int EndSurely(int status);

}  // namespace platform::qt
