// SPDX-License-Identifier: MIT
#include "ui/command_line.h"

#include <algorithm>

namespace tempolino {
namespace {

// Keep the options listed here in step with the comparisons in ReadCommandLine; nothing ties the
// two together.
constexpr std::string_view kUsage =
    "Usage: tempolino [OPTION]...\n"
    "A two-player game clock. A press of the left mouse button in its window means the left\n"
    "player has moved, a press of the right button the right player; Reset Clock sets both\n"
    "clocks back to 00:00.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

constexpr std::string_view kToolkitUsage =
    "\n"
    "Qt's own options (-platform, -display, -style and the others in Qt's documentation)\n"
    "are passed on to Qt.\n";

// The argument is quoted whole, with its dashes and any "=value", and the status is 2.
CommandLineAnswer Mistake(std::string_view what, std::string_view argument) {
    return {"tempolino: " + std::string(what) + " '" + std::string(argument) +
                "'; try 'tempolino --help'\n",
            platform::Stream::Error, 2};
}

}  // namespace

// Starts at 1 because the first entry is the program's own name. Toolkit options are only checked
// here, not acted on or removed.
std::optional<CommandLineAnswer> ReadCommandLine(
    std::span<char* const> arguments, std::string_view version,
    std::span<const platform::ToolkitOption> toolkitOptions) {
    // Read in order, as getopt does: the first of help, version or a mistake answers.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            std::string text(kUsage);
            if (!toolkitOptions.empty()) text += kToolkitUsage;
            return CommandLineAnswer{std::move(text), platform::Stream::Output, 0};
        }
        if (argument == "-V" || argument == "--version") {
            return CommandLineAnswer{"tempolino " + std::string(version) + "\n",
                                     platform::Stream::Output, 0};
        }
        // The size test comes first, so an empty argument is never indexed and argument[1] exists
        // below. A lone "-" is refused here.
        if (argument.size() < 2 || argument[0] != '-')
            return Mistake("unexpected argument", argument);
        // One dash or two are alike: "-style" and "--style" both look up "style".
        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool joined = equals != std::string_view::npos;
        // Without "=", equals is npos and substr keeps the whole name.
        name = name.substr(0, equals);
        const auto option = std::ranges::find(toolkitOptions, name, &platform::ToolkitOption::name);
        // Refuses an unknown name, "name=value" where no joined value is taken, and a bare name
        // whose value can only be joined.
        if (option == toolkitOptions.end() || (joined && !option->takesJoinedValue) ||
            (!joined && !option->takesValue && option->takesJoinedValue)) {
            return Mistake("unknown option", argument);
        }
        // The separate value is skipped unread, so in "-style --help", if style takes a value,
        // "--help" is that value and shows no help.
        if (!joined && option->takesValue) {
            if (i + 1 == arguments.size()) return Mistake("a value is missing after", argument);
            ++i;  // the value, whatever it looks like
        }
    }
    return std::nullopt;
}

}  // namespace tempolino
