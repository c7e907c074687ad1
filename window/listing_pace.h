// The pace at which a listing shows the lines found so far. The Process command lists inside the
// click handler, with no event loop, so the window draws only when the command has it draw: a
// few times a second, and the clock is looked at only once every so many lines.
#pragma once

#include <chrono>

class ListingPace {
  public:
    // How often the lines found so far are shown.
    static constexpr std::chrono::milliseconds kInterval{250};

    // Lines counted between two looks at the clock. A look at steady_clock costs about 30 ns and
    // a line about a microsecond near the start of the Bound range (AMD EPYC, Zen 5, through
    // `./benchmark --benchmark_filter=window/click`), so a look at every line would cost the
    // listing a few per cent; one in 256 costs nothing measurable. Primes are never far apart,
    // so 256 lines take a few milliseconds at most, anywhere in the range.
    static constexpr int kLinesPerClockCheck = 256;

    // At the start of a listing: the first showing is one interval away.
    void start();

    // Counts one line found; true when the lines found so far are due to be shown, and the
    // next showing is then one interval away.
    bool lineFound() { return --linesUntilClockCheck_ <= 0 && due(); }

  private:
    bool due();

    std::chrono::steady_clock::time_point next_;
    int linesUntilClockCheck_ = 0;
};
