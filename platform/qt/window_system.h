// SPDX-License-Identifier: MIT
// Which of the desktop's window systems the program runs on.
#pragma once

namespace platform::qt {

// Before the application object exists. Qt runs natively on Wayland wherever a compositor
// is found, and where the compositor leaves title bars to its clients (mutter: GNOME), Qt
// draws one of its own: not the desktop's, with minimize and maximize buttons besides the
// close box, and a maximize that moves the fixed window. There, where the desktop also
// offers an X display (XWayland), the program runs on that instead: the window manager
// draws its own title bar, with the buttons the window asks for. Where the compositor
// draws title bars itself (KWin, sway), or a platform is named (QT_QPA_PLATFORM,
// -platform), nothing changes.
void ChooseWindowSystem(int argc, char** argv);

}  // namespace platform::qt
