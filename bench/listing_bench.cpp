#include "bench/listing_bench.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/core_check.h"
#include "bench/trial_count.h"
#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernels.h"
#include "prime/plain_listing.h"

namespace bench {
namespace {

using prime::Bound;
using prime::Kernel;

constexpr Bound kMax = std::numeric_limits<Bound>::max();

struct Span {
    const char* label;
    Bound start;
    Bound end;
    // Whether one pass of a kernel takes a large part of a second, and the plain method tens of
    // seconds: then each pass is timed on its own.
    bool large;
};

constexpr Span kSpans[] = {
    {"[0,10^6]", 0, 1'000'000, false},
    {"[0,10^7]", 0, 10'000'000, true},
    {"[2^31-5*10^5,2^31-1]", kMax - 500'000 + 1, kMax, true},
};

// A variant: the plain method (no kernel) or one kernel.
using Variant = std::optional<Kernel>;

std::string VariantName(Variant variant) {
    return variant ? std::string(prime::KernelName(*variant)) : std::string("plain");
}

std::vector<Variant> Variants() {
    std::vector<Variant> variants = {std::nullopt};
    for (const Kernel kernel : prime::SupportedKernels()) {
        variants.emplace_back(kernel);
    }
    return variants;
}

// Lists [start, end] with the variant; returns the number of lines and a checksum of them so
// that nothing can be optimised away.
std::int64_t List(Variant variant, Bound start, Bound end) {
    std::int64_t sum = 0;
    const auto sink = [&sum](prime::ItemText line) { sum += line.value(); };
    if (variant) {
        prime::ListPrimesWith(*variant, start, end, sink);
    } else {
        prime::plain::ListPrimes(start, end, sink);
    }
    return sum;
}

double SecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double SecondsToList(Variant variant, Bound start, Bound end) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(List(variant, start, end));
    return SecondsSince(begin);
}

// A large range is timed pass by pass, each pass after a core check (untimed). The plain method
// takes tens of seconds a pass, and shared cores hardly slow it: one pass. A kernel takes under
// a second, and a thread of another program on the same core can slow it by up to half for
// seconds at a time (seen on a 15-vCPU AMD EPYC VM): its time is the fastest of its passes over
// kKernelSeconds, at least kLeastPasses of them, reported with the core check before it.
constexpr double kKernelSeconds = 10;
constexpr int kLeastPasses = 5;

void TimeLargeSpan(benchmark::State& state, Variant variant, const Span& span) {
    for (auto _ : state) {
        double fastest = std::numeric_limits<double>::infinity();
        double core_before_fastest = 0;
        int passes = 0;
        const auto begin = std::chrono::steady_clock::now();
        do {
            const double core = CoreVectorsPerCycle().value_or(0);
            const double seconds = SecondsToList(variant, span.start, span.end);
            if (seconds < fastest) {
                fastest = seconds;
                core_before_fastest = core;
            }
            ++passes;
        } while (variant && (passes < kLeastPasses || SecondsSince(begin) < kKernelSeconds));
        state.SetIterationTime(fastest);
        state.counters["passes"] = passes;
        if (core_before_fastest > 0) {
            state.counters["core"] = core_before_fastest;
        }
    }
}

void CheckTrialCounter() {
    for (const auto& [start, end] : {std::pair<Bound, Bound>{0, 30'000}, {kMax - 2000, kMax}}) {
        const std::int64_t counted = CountTrials(start, end);
        const std::int64_t walked = CountTrialsPlainly(start, end);
        if (counted != walked) {
            std::fprintf(stderr, "trial counter wrong on [%d, %d]: %lld, the plain loop %lld\n",
                         start, end, static_cast<long long>(counted),
                         static_cast<long long>(walked));
            std::exit(1);
        }
    }
}

}  // namespace

void RegisterListingBenchmarks() {
    CheckTrialCounter();
    for (const Span& span : kSpans) {
        const std::int64_t trials = CountTrials(span.start, span.end);
        for (const Variant variant : Variants()) {
            const std::string name =
                std::string("listing/") + span.label + "/" + VariantName(variant);
            auto* registered = benchmark::RegisterBenchmark(
                name.c_str(), [span, variant, trials](benchmark::State& state) {
                    if (span.large) {
                        TimeLargeSpan(state, variant, span);
                    } else {
                        for (auto _ : state) {
                            benchmark::DoNotOptimize(List(variant, span.start, span.end));
                        }
                    }
                    state.counters["trials"] = static_cast<double>(trials);
                    state.counters["trials/s"] = benchmark::Counter(
                        static_cast<double>(trials), benchmark::Counter::kIsIterationInvariantRate);
                });
            registered->Unit(benchmark::kMillisecond);
            if (span.large) {
                registered->Iterations(1)->UseManualTime();
            } else if (!variant) {
                registered->Iterations(1)->UseRealTime();
            } else {
                registered->MinTime(0.5)->UseRealTime();
            }
        }
    }
}

void PrintListingSummary(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
    struct Row {
        std::string variant;
        double seconds;
        double trials;
        double passes;  // on a large range; 0 on the others
        double core;    // CoreVectorsPerCycle() before the pass shown, 0 if not read
    };
    std::map<std::string, std::vector<Row>> rows;  // by range
    for (const auto& run : runs) {
        const std::string& name = run.run_name.function_name;
        if (name.rfind("listing/", 0) != 0 || run.error_occurred || run.iterations == 0 ||
            run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration) {
            continue;
        }
        const std::size_t slash = name.rfind('/');
        const std::string range = name.substr(8, slash - 8);
        const std::string variant = name.substr(slash + 1);
        const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto counter = [&run](const char* counter_name) {
            const auto found = run.counters.find(counter_name);
            return found == run.counters.end() ? 0.0 : found->second.value;
        };
        rows[range].push_back(
            {variant, seconds, counter("trials"), counter("passes"), counter("core")});
    }
    std::printf(
        "\nListing, side by side (trials counted exactly; ratio = plain time / time; on the large "
        "ranges a kernel's time is the fastest\nof its passes over %.0f s, and core the vectors "
        "per cycle of the core check just before that pass, bench/core_check.h,\nwhich is "
        "lower when another thread shares the core)\n",
        kKernelSeconds);
    std::printf("%-22s %-9s %12s %14s %9s %7s %6s\n", "range", "variant", "time [s]", "trials/s",
                "x plain", "passes", "core");
    for (const Span& span : kSpans) {
        const auto found = rows.find(span.label);
        if (found == rows.end()) {
            continue;
        }
        double plain = 0;
        for (const Row& row : found->second) {
            if (row.variant == "plain") {
                plain = row.seconds;
            }
        }
        for (const Row& row : found->second) {
            std::printf("%-22s %-9s %12.4f %14.4g %9.2f", span.label, row.variant.c_str(),
                        row.seconds, row.trials / row.seconds,
                        plain > 0 ? plain / row.seconds : 0.0);
            if (row.passes > 0) {
                std::printf(" %7.0f", row.passes);
            }
            if (row.core > 0) {
                std::printf(" %6.2f", row.core);
            }
            std::printf("\n");
        }
    }
}

void PrintWholeRangeEstimate() {
    // 64 strata of equal length; one sample in the middle of each, its time scaled up to the
    // stratum. The cost of a candidate grows smoothly with its root, so this tracks the whole
    // walk within a few percent. The kernels get longer samples, so that building their table
    // (a fraction of a millisecond at the top of the range, once per listing) weighs little.
    constexpr int kStrata = 64;
    constexpr std::int64_t kPlainSample = 1000;
    constexpr std::int64_t kKernelSample = 10'000;
    const std::int64_t stratum = (static_cast<std::int64_t>(kMax) + 1) / kStrata;
    const auto sample_start = [stratum](int k) {
        return static_cast<Bound>(k * stratum + stratum / 2);
    };
    std::int64_t sampled_trials = 0;
    for (int k = 0; k < kStrata; ++k) {
        sampled_trials +=
            CountTrials(sample_start(k), static_cast<Bound>(sample_start(k) + kKernelSample - 1));
    }
    std::printf(
        "\nWhole Bound range [0, 2147483647], estimated from %d samples of %lld candidates"
        " (%lld for plain)\n(about %.3g trials in all)\n",
        kStrata, static_cast<long long>(kKernelSample), static_cast<long long>(kPlainSample),
        static_cast<double>(sampled_trials) * static_cast<double>(stratum) / kKernelSample);
    std::printf("%-9s %14s %10s %9s\n", "variant", "estimate [s]", "[h]", "x plain");
    double plain = 0;
    for (const Variant variant : Variants()) {
        const std::int64_t length = variant ? kKernelSample : kPlainSample;
        double seconds = 0;
        for (int k = 0; k < kStrata; ++k) {
            seconds += SecondsToList(variant, sample_start(k),
                                     static_cast<Bound>(sample_start(k) + length - 1));
        }
        const double estimate =
            seconds * static_cast<double>(stratum) / static_cast<double>(length);
        if (!variant) {
            plain = estimate;
        }
        std::printf("%-9s %14.0f %10.2f %9.2f\n", VariantName(variant).c_str(), estimate,
                    estimate / 3600, plain / estimate);
    }
}

}  // namespace bench
