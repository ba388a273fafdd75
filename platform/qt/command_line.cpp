// SPDX-License-Identifier: MIT
// Qt's own command-line options, as QGuiApplication, QApplication and the xcb platform read
// them (Qt 6.4).
#include "platform/command_line.h"

#include <array>
#include <cstdio>

namespace platform {

std::span<const ToolkitOption> ToolkitOptions() {
    // Static, so the returned span stays valid after the call. Keep the size in step with the
    // list: too many entries fail to compile, but too few leave empty options at the end.
    static constexpr std::array<ToolkitOption, 22> options{{
        {"platform", true, false},
        {"platformpluginpath", true, false},
        {"platformtheme", true, false},
        {"plugin", true, false},
        {"qwindowgeometry", true, false},
        {"geometry", true, false},
        {"qwindowtitle", true, false},
        {"title", true, false},
        {"qwindowicon", true, false},
        {"icon", true, false},
        {"reverse", false, false},
        {"session", true, false},
        {"testability", false, false},
        {"display", true, false},
        {"name", true, false},
        {"visual", true, false},
        {"nograb", false, false},
        {"dograb", false, false},
        {"style", true, true},
        {"stylesheet", true, true},
        {"widgetcount", false, false},
        {"qmljsdebugger", false, true},
    }};
    return options;
}

// Writes exactly the bytes given, with no newline added; any stream but Output means stderr.
void ShowText(std::string_view text, Stream stream) {
    std::FILE* to = stream == Stream::Output ? stdout : stderr;
    // Written by length, since a string_view need not end in a null.
    std::fwrite(text.data(), 1, text.size(), to);
    // Flushed at once, so the text doesn't wait in the buffer when stdout is a pipe or file.
    std::fflush(to);
}

}  // namespace platform
