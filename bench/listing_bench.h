// Benchmarks of the listing alone: the plain method and every kernel this processor runs, side
// by side on the same ranges, in trials per second and as a ratio to the plain method.
#pragma once

#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Registers one benchmark per range and variant, named "listing/<range>/<variant>", each with
// the counter "trials/s". Checks the trial counter against the plain loop first.
void RegisterListingBenchmarks();

// Prints, for every range among runs, each variant's time, trials per second and ratio to plain.
void PrintListingSummary(const std::vector<benchmark::BenchmarkReporter::Run>& runs);

// Times every variant on sub-ranges sampled evenly over [0, 2147483647] and prints the estimated
// time to list the whole Bound range.
void PrintWholeRangeEstimate();

}  // namespace bench
