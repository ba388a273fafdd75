// SPDX-License-Identifier: MIT
#pragma once
// What the toolkit itself reads from the program's command line, and where a program started
// from a shell shows text.
#include <span>
#include <string_view>

namespace platform {

struct ToolkitOption {
    std::string_view name;  // without its dash: "platform"
    bool takesValue;        // the next argument is its value ("-platform xcb")
    bool takesJoinedValue;  // or joined by "=" ("-style=fusion")
};

// The toolkit's own options, which the program lets through to it; any other option is a
// mistake. Each may be written with one dash or two.
std::span<const ToolkitOption> ToolkitOptions();

enum class Stream { Output, Error };
// Shows text as a program run from a shell does: on its standard output or error; on
// Windows, where a program with windows may have neither, on the console it was started
// from, or else in a message box.
void ShowText(std::string_view text, Stream stream);

}  // namespace platform
