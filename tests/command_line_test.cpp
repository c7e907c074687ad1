// What the program takes on its command line before the window opens: its own --help and
// --version, Qt's options (with their values, never read as the program's), and what it refuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/command_line.h"

namespace {

using Request = CommandLine::Request;

struct Case {
    std::vector<std::string> arguments;
    Request request;
    std::string refused;
};

class CommandLineRead : public testing::TestWithParam<Case> {};

TEST_P(CommandLineRead, DecidesAsAUserExpects) {
    const Case& c = GetParam();
    const CommandLine::Reading reading = CommandLine::read(c.arguments);
    EXPECT_EQ(reading.request_, c.request);
    EXPECT_EQ(reading.refused_, c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRead,
    testing::Values(
        Case{{}, Request::Run, ""}, Case{{"-style", "Fusion", "-reverse"}, Request::Run, ""},
        Case{{"--style=Fusion", "--platform", "xcb", "-qwindowgeometry", "+10+10"},
             Request::Run,
             ""},
        // A Qt option's value is Qt's, even one that reads like the program's own option.
        Case{{"-qwindowtitle", "--help"}, Request::Run, ""},
        Case{{"-reverse", "--help"}, Request::Help, ""}, Case{{"-h"}, Request::Help, ""},
        Case{{"--version", "--help"}, Request::Version, ""},
        Case{{"--bogus", "--help"}, Request::Refused, "--bogus"},
        Case{{"--help", "--bogus"}, Request::Help, ""},
        Case{{"file.txt"}, Request::Refused, "file.txt"}, Case{{"-"}, Request::Refused, "-"},
        Case{{"--"}, Request::Refused, "--"},
        // An option that needs a value and has none is not taken for Qt's.
        Case{{"-style"}, Request::Refused, "-style"},
        Case{{"-version"}, Request::Refused, "-version"}));

}  // namespace
