// Benchmarks of the listing alone: every kernel this processor runs against the plain method,
// measured chunk by chunk. Each range is cut into chunks, and on each chunk the plain method and
// then every kernel run back to back; a kernel's figure is the median of its ratios to the plain
// method over the chunks, with their spread. A slow stretch of a shared host, which lasts
// seconds to minutes, then spoils a few chunks and not the median, and the spread shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prime/kernels/kernel_choice.h"
#include "prime/types.h"

namespace bench {

// Registers the listing's benchmarks with Google Benchmark and keeps their figures for Print():
//  - "listing/<range>": [0,10^6], [0,10^7] and [2^31-5*10^5,2^31-1], each in chunks of equal
//    trials, with the trials per clock cycle and the share of the multiply bound;
//  - "roots/2^<e>": ranges whose roots lie near 2^4, 2^6, 2^8 .. 2^15 and 2^15.5;
//  - "listing/whole range": the time to list [0, 2147483647], from sampled sub-ranges.
// Before each chunk a short probe of each vector kernel's width reads the host's state
// (ProbeSecondsPerBlock), and Print() gives each figure for the chunks taken in the fast state
// apart from the others, and each probe's best as the ceiling of a kernel's block loop.
// Checks the trial counter against the plain method first, and exits if it is wrong.
class ListingBenchmarks {
  public:
    ListingBenchmarks();

    ListingBenchmarks(const ListingBenchmarks&) = delete;
    ListingBenchmarks& operator=(const ListingBenchmarks&) = delete;

    // Prints the tables of whatever benchmarks ran.
    void Print() const;

    // One stretch of candidates that both sides list `repeats` times in a row.
    struct Chunk {
        prime::Bound start;
        prime::Bound end;
        int repeats;
        std::int64_t trials;  // of one listing
    };

    // One kernel's figures over the chunks of a measurement, chunk by chunk.
    struct KernelFigures {
        prime::Kernel kernel;
        double seconds;                        // all chunks, all repeats
        std::vector<double> ratios;            // plain time / kernel time
        std::vector<double> trials_per_cycle;  // empty when the clock is not measured
        // ProbeSecondsPerBlock(kernel) before each chunk; empty for a kernel without a probe.
        std::vector<double> probe_seconds;
    };

    // One range measured chunk by chunk.
    struct Measurement {
        std::string label;
        std::vector<Chunk> chunks;
        double plain_seconds;
        std::vector<double> cycles_per_second;  // per chunk; empty when not measured
        // The host's state before each chunk, the probe of the narrowest kernel that has one
        // (AVX2's), by which the kernels without a probe of their own are sorted; empty when not
        // measured.
        std::vector<double> probe_seconds;
        std::vector<KernelFigures> kernels;
    };

    // The whole-range estimate: seconds per variant ("plain" first).
    struct Estimate {
        std::string variant;
        double seconds;
    };

  private:
    // The probes by which kernel k's chunks of `measurement` are sorted: its own, or the host's.
    static const std::vector<double>& ProbesOf(const Measurement& measurement, std::size_t k);

    void PrintRanges() const;
    void PrintRootSizes() const;
    void PrintHostStates() const;
    void PrintWholeRange() const;

    std::vector<Measurement> ranges_;
    std::vector<Measurement> root_sizes_;
    std::vector<Estimate> whole_range_;
    double whole_range_trials_ = 0;
    // VectorMultipliesPerCycle of each kernel, in the order of prime::SupportedKernels().
    std::vector<std::optional<double>> multiplies_per_cycle_;
};

}  // namespace bench
