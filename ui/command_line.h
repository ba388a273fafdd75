// SPDX-License-Identifier: MIT
#pragma once
// The program's command line: --help and --version answer and end the program; the
// toolkit's own options pass through to it; anything else is a mistake, said in one line.
#include <optional>
#include <span>
#include <string>

#include "platform/command_line.h"

namespace tempolino {

struct CommandLineAnswer {
    std::string text;
    platform::Stream stream;
    int exitCode;
};

// Nothing where the clock is to open; otherwise what to show and the status to end with.
std::optional<CommandLineAnswer> ReadCommandLine(
    std::span<char* const> arguments, std::string_view version,
    std::span<const platform::ToolkitOption> toolkitOptions = platform::ToolkitOptions());

}  // namespace tempolino
