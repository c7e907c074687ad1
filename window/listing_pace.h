// The pace of a long piece of work that runs on the user-interface thread (a listing, a save):
// how often it hands the window system's events to the toolkit, and how often it shows its
// progress. The work runs inside a click or a menu choice, with no event loop of its own, so the
// window answers only when the work lets it: every few tens of milliseconds, and the clock is
// looked at only once every so many steps (a step is a line found or a line written).
#pragma once

#include <chrono>

class ListingPace {
  public:
    // How often the events are handled: often enough that a screen reader's call, the desktop's
    // ping and the close box are answered well within a tenth of a second.
    static constexpr std::chrono::milliseconds kEventInterval{20};

    // How often the progress and the lines found so far are shown: five times a second.
    static constexpr std::chrono::milliseconds kShowInterval{200};

    // Steps counted between two looks at the clock. A look at steady_clock costs about 30 ns and
    // a line about a microsecond near the start of the Bound range (AMD EPYC, Zen 5, through
    // `./benchmark --benchmark_filter=window/click`), so a look at every line would cost the
    // listing a few per cent; one in 256 costs nothing measurable. Primes are never far apart,
    // so 256 lines take a few milliseconds at most, anywhere in the range.
    static constexpr int kStepsPerClockCheck = 256;

    // At the start of the work: the first handling of events is one event interval away, the
    // first showing one show interval away.
    void start();

    // Counts one step; true when the events are due to be handled, the next handling then one
    // event interval away. showDue() then tells whether the progress is due as well.
    bool step() { return --stepsUntilClockCheck_ <= 0 && eventsDue(); }

    // Counts `count` steps at once, as step() counts one.
    bool steps(int count) {
        stepsUntilClockCheck_ -= count;
        return stepsUntilClockCheck_ <= 0 && eventsDue();
    }

    // Whether the progress is due to be shown, asked once step() has said true; the next showing
    // is then one show interval away.
    bool showDue();

  private:
    bool eventsDue();

    std::chrono::steady_clock::time_point now_;
    std::chrono::steady_clock::time_point nextEvents_;
    std::chrono::steady_clock::time_point nextShow_;
    int stepsUntilClockCheck_ = 0;
};
