// SPDX-License-Identifier: MIT
#include "platform/forms.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    platform::Application app(argc, argv, {"tempolino", TEMPOLINO_VERSION, "org.tempolino.tempolino"});
    // Closing the window hides it; it goes when the program ends, after its last window
    // has closed and no handler of it can be running any more.
    tempolino::ClockForm clock;
    clock.Show();
    return app.Run();
}
