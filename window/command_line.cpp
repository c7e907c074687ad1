#include "window/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// Qt 6's options, as QGuiApplication, QApplication and the xcb platform take them (with "-" or
// "--"): those followed by a value, and those that stand alone.
constexpr std::array<std::string_view, 17> kWithValue = {"platform",        "platformpluginpath",
                                                         "platformtheme",   "plugin",
                                                         "qwindowgeometry", "qwindowicon",
                                                         "qwindowtitle",    "geometry",
                                                         "title",           "icon",
                                                         "display",         "name",
                                                         "visual",          "session",
                                                         "style",           "stylesheet",
                                                         "qmljsdebugger"};
constexpr std::array<std::string_view, 6> kAlone = {"reverse", "widgetcount", "testability",
                                                    "nograb",  "dograb",      "sync"};
// Those that may carry their value after '=' instead.
constexpr std::array<std::string_view, 3> kJoined = {"style", "stylesheet", "qmljsdebugger"};

bool among(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string programName(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

}  // namespace

CommandLine::Reading CommandLine::read(const std::vector<std::string>& arguments) {
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view argument = arguments[k];
        if (argument == "--help" || argument == "-h") {
            return {Request::Help, {}};
        }
        if (argument == "--version") {
            return {Request::Version, {}};
        }
        std::string_view name = argument;
        if (name.size() > 1 && name[0] == '-') {
            name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
        } else {
            return {Request::Refused, arguments[k]};
        }
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos && among(kJoined, name.substr(0, equals))) {
            continue;
        }
        if (among(kWithValue, name) && k + 1 < arguments.size()) {
            ++k;
            continue;
        }
        if (!among(kAlone, name)) {
            return {Request::Refused, arguments[k]};
        }
    }
    return {};
}

int CommandLine::answer(int argc, char* argv[]) {
    const std::string program = programName(argc > 0 ? argv[0] : "primes-in-range");
    const Reading reading = read(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                          : std::vector<std::string>{});
    switch (reading.request_) {
        case Request::Run:
            return -1;
        case Request::Help:
            std::printf(
                "Usage: %s [--help] [--version] [Qt's options]\n"
                "Opens a window that lists the prime numbers between two whole numbers.\n"
                "A second start brings the open window forward.\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n"
                "\n"
                "Qt's own options are taken, for example -style NAME, -platform NAME\n"
                "(xcb, wayland), -reverse; see the manual page, %s(1).\n",
                program.c_str(), program.c_str());
            return 0;
        case Request::Version:
            std::printf("%s %s\n", program.c_str(), PRIMES_VERSION);
            return 0;
        case Request::Refused:
            std::fprintf(
                stderr, "%s: %s '%s' (try '%s --help')\n", program.c_str(),
                reading.refused_.starts_with('-') ? "unknown option" : "unexpected argument",
                reading.refused_.c_str(), program.c_str());
            return 2;
    }
    return -1;
}
