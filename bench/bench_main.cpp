// Runs every benchmark group, then prints the summaries that compare their variants. A further
// group (a new *_bench.cpp) registers its benchmarks here and may add a summary of its own.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/listing_bench.h"
#include "bench/window_bench.h"

namespace {

// Shows each run as usual and keeps it for the summaries.
class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    KeepingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        kept_.insert(kept_.end(), runs.begin(), runs.end());
    }

    const std::vector<Run>& Kept() const { return kept_; }

  private:
    std::vector<Run> kept_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::ListingBenchmarks listing;
    const bench::WindowBenchmarks window(argc, argv);

    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    listing.Print();
    bench::PrintWindowSummary(reporter.Kept());
    return 0;
}
