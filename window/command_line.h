// The program's command line, read before anything opens a window: --help and --version answer
// on stdout with status 0, with a display or without; Qt's own options (-style, -platform,
// -reverse, ...) are left for Qt to take; anything else is refused with one line on stderr and
// status 2, rather than being ignored.
#pragma once

#include <string>
#include <vector>

class CommandLine {
  public:
    enum class Request { Run, Help, Version, Refused };

    struct Reading {
        Request request_ = Request::Run;
        // The argument refused, for Request::Refused.
        std::string refused_;
    };

    // Reads the arguments after the program's name. The first of --help (or -h) and --version
    // that comes before anything refused decides; a Qt option's value is never read as one.
    static Reading read(const std::vector<std::string>& arguments);

    // Reads argv and, unless the program is to run, says what it was asked on stdout or what it
    // refused on stderr. Returns the exit status, or -1 when the program is to run.
    static int answer(int argc, char* argv[]);
};
