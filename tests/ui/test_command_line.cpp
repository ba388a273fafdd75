// SPDX-License-Identifier: MIT
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A toolkit with one option of each kind.
constexpr std::array<platform::ToolkitOption, 3> kToolkit{
    {{"platform", true, false}, {"style", true, true}, {"reverse", false, false}}};

struct Case {
    std::vector<std::string> arguments;
    int exitCode;  // -1: the clock opens
    // A part of the answer where the exit code is 0, the whole of it where it is above 0, and
    // unused where the clock opens.
    std::string text;
};

class ReadCommandLine : public testing::TestWithParam<Case> {};

TEST_P(ReadCommandLine, AnswersOrOpensTheClock) {
    std::vector<std::string> strings{"tempolino"};
    strings.insert(strings.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once the vector is complete, since adding strings could move them
    // and leave the pointers dangling.
    for (auto& s : strings) argv.push_back(s.data());
    const auto answer = tempolino::ReadCommandLine(argv, "9.8.7", kToolkit);
    if (GetParam().exitCode < 0) {
        // The text after << is evaluated only on failure, which is just when there is an answer to
        // read.
        EXPECT_FALSE(answer) << answer->text;
        return;
    }
    // ASSERT leaves the test here, so the lines below never read an empty answer.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->exitCode, GetParam().exitCode);
    EXPECT_EQ(answer->stream,
              answer->exitCode == 0 ? platform::Stream::Output : platform::Stream::Error);
    if (answer->exitCode == 0) {
        EXPECT_NE(answer->text.find(GetParam().text), std::string::npos) << answer->text;
    } else {
        EXPECT_EQ(answer->text, GetParam().text);  // one line, all of it
    }
}

const std::string kTry = "; try 'tempolino --help'\n";

// An option's value is skipped whatever it looks like: after "-platform", "--version" is a value
// and the clock opens, but after "-platform xcb" it is an option and is answered. Only "style",
// whose second flag in kToolkit is true, takes a value joined by "=", so "-style=fusion" passes
// and "-platform=xcb" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCommandLine,
    testing::Values(
        Case{{}, -1, ""}, Case{{"--version"}, 0, "tempolino 9.8.7\n"},
        Case{{"-V"}, 0, "tempolino 9.8.7\n"}, Case{{"--help"}, 0, "  -V, --version"},
        Case{{"-h"}, 0, "Usage: tempolino [OPTION]..."},
        // The toolkit's options, with one dash or two, take their values with them.
        Case{{"-platform", "--version"}, -1, ""},
        Case{{"--platform", "xcb", "-reverse", "-style=fusion", "-style", "-weird"}, -1, ""},
        Case{{"-platform", "xcb", "--version"}, 0, "tempolino 9.8.7\n"},
        // The first that answers wins, as with getopt.
        Case{{"--help", "--bogus"}, 0, "Usage:"},
        Case{{"--bogus", "--help"}, 2, "tempolino: unknown option '--bogus'" + kTry},
        Case{{"-x"}, 2, "tempolino: unknown option '-x'" + kTry},
        Case{{"--"}, 2, "tempolino: unknown option '--'" + kTry},
        Case{{"--help=me"}, 2, "tempolino: unknown option '--help=me'" + kTry},
        Case{{"-platform=xcb"}, 2, "tempolino: unknown option '-platform=xcb'" + kTry},
        Case{{"-reverse=yes"}, 2, "tempolino: unknown option '-reverse=yes'" + kTry},
        Case{{"-platform"}, 2, "tempolino: a value is missing after '-platform'" + kTry},
        Case{{"game.pgn"}, 2, "tempolino: unexpected argument 'game.pgn'" + kTry},
        Case{{"-"}, 2, "tempolino: unexpected argument '-'" + kTry}));

TEST(ReadCommandLine, HelpMentionsTheToolkitOnlyWhereItHasOptions) {
    // Named strings, because argv needs writable characters that outlive both calls.
    std::string name = "tempolino", help = "--help";
    std::array<char*, 2> argv{name.data(), help.data()};
    EXPECT_NE(tempolino::ReadCommandLine(argv, "1", kToolkit)->text.find("Qt's own options"),
              std::string::npos);
    // With an empty toolkit table, the help may not contain "Qt" anywhere.
    EXPECT_EQ(tempolino::ReadCommandLine(argv, "1", {})->text.find("Qt"), std::string::npos);
}

}  // namespace
