// SPDX-License-Identifier: MIT
// Keeping an X server's own screen saver and display power management from blanking the
// screen (the MIT-SCREEN-SAVER extension's suspend, as SDL does it): what holds on an X
// session with no desktop services at all. The server lets go by itself should the program
// end without a word.
#pragma once

#include <QObject>

struct xcb_connection_t;

namespace platform::qt {

// The functions of libxcb-screensaver, found at run time.
struct ScreenSaverApi;

class X11ScreenSaver : public QObject {
  public:
    explicit X11ScreenSaver(QObject* parent);
    ~X11ScreenSaver() override;

    // Whether the program runs on an X server. Whether that server can suspend its screen
    // saver is asked the first time it is to, and until the answer is in it is not.
    bool Offered() const { return connection_ != nullptr; }
    // Only changes are sent, and no press waits for the server.
    void SetSuspended(bool on);

  private:
    void Ask();
    void Apply();

    xcb_connection_t* connection_ = nullptr;
    const ScreenSaverApi* api_ = nullptr;
    bool asked_ = false;
    bool suspends_ = false;  // as the server answered
    bool wanted_ = false;
    bool suspended_ = false;
};

}  // namespace platform::qt
