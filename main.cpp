// SPDX-License-Identifier: MIT
#include <span>

#include "platform/forms.h"
#include "platform/sound.h"
#include "ui/command_line.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    // Before the application: --help and --version answer without a display.
    if (const auto answer = tempolino::ReadCommandLine(std::span(argv, argc), TEMPOLINO_VERSION)) {
        platform::ShowText(answer->text, answer->stream);
        return answer->exitCode;
    }
    platform::Application app(argc, argv,
                              {"tempolino", TEMPOLINO_VERSION, "org.tempolino.tempolino"});
    // Closing the window hides it; it goes when the program ends, after its last window
    // has closed and no handler of it can be running any more.
    tempolino::ClockForm clock;
    clock.Show();
    // The click's output is made ready in the background, so that the game's first press
    // sounds as soon as any other.
    platform::PrepareSound();
    return app.Run();
}
