// Benchmarks of what the window adds to a listing: appending lines to the result list, and a
// whole click of the Process button against the listing alone. They run on Qt's offscreen
// platform, so they need no display.
#pragma once

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

class QApplication;

namespace bench {

// Registers "window/append/10^7", "window/click/[0,10^7]" (the click against the listing
// alone), the paint of List1's viewport and the reading of its lines through its accessible,
// and holds the offscreen application they run in: keep one alive while the benchmarks
// run. argc and argv go to Qt and must outlive it.
class WindowBenchmarks {
  public:
    WindowBenchmarks(int& argc, char** argv);
    ~WindowBenchmarks();

    WindowBenchmarks(const WindowBenchmarks&) = delete;
    WindowBenchmarks& operator=(const WindowBenchmarks&) = delete;

  private:
    std::unique_ptr<QApplication> application_;
};

// Prints nanoseconds and resident bytes per appended line, and the click's time as a ratio to
// the listing alone.
void PrintWindowSummary(const std::vector<benchmark::BenchmarkReporter::Run>& runs);

}  // namespace bench
