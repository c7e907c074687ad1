#include "bench/listing_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/core_rates.h"
#include "bench/trial_count.h"
#include "prime/kernels/kernel_choice.h"
#include "prime/plain_listing.h"
#include "prime/root.h"
#include "support/measure.h"

namespace bench {
namespace {

using prime::Bound;
using prime::Kernel;
using prime::kMaxBound;
using prime::LastWithRoot;
using prime::RootOf;
using Chunk = ListingBenchmarks::Chunk;
using Measurement = ListingBenchmarks::Measurement;

// Chunks per measurement: enough for a median and quartiles that a few slow chunks leave alone.
constexpr int kChunks = 15;

// What one chunk of a root-size band costs the plain method: about 0.4 s on a 2.6 GHz Zen 4
// core, which makes a trial in about 1.7 ns.
constexpr std::int64_t kChunkTrials = 230'000'000;
constexpr double kChunkPlainSeconds = 0.4;

struct Span {
    const char* label;
    Bound start;
    Bound end;
};

constexpr Span kSpans[] = {
    {"[0,10^6]", 0, 1'000'000},
    {"[0,10^7]", 0, 10'000'000},
    {"[2^31-5*10^5,2^31-1]", kMaxBound - 500'000 + 1, kMaxBound},
};

// The bands of the root-size table: the exponent e of the roots' centre 2^e; the candidates lie
// near 2^(2e).
struct RootBand {
    const char* label;
    double exponent;
};

constexpr RootBand kRootBands[] = {
    {"2^4", 4},   {"2^6", 6},   {"2^8", 8},   {"2^9", 9},   {"2^10", 10},     {"2^11", 11},
    {"2^12", 12}, {"2^13", 13}, {"2^14", 14}, {"2^15", 15}, {"2^15.5", 15.5},
};

// Lists [start, end] by the kernel, or by the plain method for none; returns a checksum of the
// lines so that nothing can be optimised away.
std::int64_t List(std::optional<Kernel> kernel, Bound start, Bound end) {
    std::int64_t sum = 0;
    const auto sink = [&sum](prime::ItemText line) { sum += line.value(); };
    if (kernel) {
        prime::ListPrimesWith(*kernel, start, end, sink);
    } else {
        prime::plain::ListPrimes(start, end, sink);
    }
    return sum;
}

double SecondsToList(std::optional<Kernel> kernel, const Chunk& chunk) {
    const auto begin = std::chrono::steady_clock::now();
    for (int k = 0; k < chunk.repeats; ++k) {
        benchmark::DoNotOptimize(List(kernel, chunk.start, chunk.end));
    }
    return support::SecondsSince(begin);
}

// The middle, the quartiles and the ends of some figures.
struct Spread {
    double median;
    double lower_quartile;
    double upper_quartile;
    double least;
    double most;
};

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {0, 0, 0, 0, 0};
    }
    std::sort(values.begin(), values.end());
    const auto quantile = [&values](double q) {
        const double at = q * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(at);
        const std::size_t above = std::min(below + 1, values.size() - 1);
        const double part = at - static_cast<double>(below);
        return values[below] * (1 - part) + values[above] * part;
    };
    return {quantile(0.5), quantile(0.25), quantile(0.75), values.front(), values.back()};
}

// [start, end] cut into `parts` consecutive chunks of about equal trials, each listed once, each
// at least two candidates long (a listing's range has start < end).
std::vector<Chunk> SplitByTrials(Bound start, Bound end, int parts) {
    const std::vector<std::int32_t> each = TrialsOfEach(start, end);
    std::int64_t total = 0;
    for (const std::int32_t trials : each) {
        total += trials;
    }
    std::vector<Chunk> chunks;
    std::int64_t first = start;
    std::int64_t trials = 0;
    std::int64_t done = 0;
    for (std::int64_t i = start; i <= end; ++i) {
        trials += each[static_cast<std::size_t>(i - start)];
        const int made = static_cast<int>(chunks.size());
        const bool last_part = made == parts - 1;
        const bool full = (done + trials) * parts >= total * (made + 1);
        if (i == end || (!last_part && full && i > first && end - i >= 2)) {
            chunks.push_back({static_cast<Bound>(first), static_cast<Bound>(i), 1, trials});
            done += trials;
            trials = 0;
            first = i + 1;
        }
    }
    return chunks;
}

// How often to list `chunk` so that the plain method takes about kChunkPlainSeconds on it.
int RepeatsFor(const Chunk& chunk) {
    if (chunk.trials * 2 >= kChunkTrials) {
        return 1;
    }
    Chunk timed = chunk;
    double seconds = 0;
    for (timed.repeats = 1;; timed.repeats *= 2) {
        seconds = SecondsToList(std::nullopt, timed);
        if (seconds >= 0.01) {
            break;
        }
    }
    const double per_listing = seconds / timed.repeats;
    return std::max(1, static_cast<int>(std::lround(kChunkPlainSeconds / per_listing)));
}

// The chunks of a root-size band: the candidates whose roots lie within 2^(1/8) of 2^e, of
// which kChunks evenly spaced stretches around 2^(2e) (the top of the Bound range for e =
// 15.5), each with about kChunkTrials trials, or, where the band holds fewer, the whole band
// listed over and over.
std::vector<Chunk> RootBandChunks(double exponent) {
    const double centre_root = std::exp2(exponent);
    const std::int64_t least_root = std::max<std::int64_t>(
        2, static_cast<std::int64_t>(std::ceil(centre_root * std::exp2(-0.125))));
    const std::int64_t most_root = std::min<std::int64_t>(
        RootOf(kMaxBound), static_cast<std::int64_t>(std::floor(centre_root * std::exp2(0.125))));
    const std::int64_t lo = LastWithRoot(least_root - 1) + 1;
    const std::int64_t hi = std::min<std::int64_t>(kMaxBound, LastWithRoot(most_root));
    const std::int64_t width = hi - lo + 1;
    const std::int64_t centre =
        std::clamp<std::int64_t>(std::llround(centre_root * centre_root), lo, hi);

    // The trials of a candidate near the centre, on average.
    constexpr std::int64_t kSample = 4096;
    const std::int64_t sample_start = std::clamp(centre - kSample / 2, lo, hi - kSample + 1);
    const double average = std::max(
        1.0, static_cast<double>(CountTrials(static_cast<Bound>(sample_start),
                                             static_cast<Bound>(sample_start + kSample - 1))) /
                 kSample);

    const std::int64_t length = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(static_cast<double>(kChunkTrials) / average)), 2,
        width);
    const std::int64_t window = std::min(width, kChunks * length);
    const std::int64_t window_start = std::clamp(centre - window / 2, lo, hi - window + 1);
    std::vector<Chunk> chunks;
    for (int k = 0; k < kChunks; ++k) {
        const std::int64_t start = window_start + k * (window - length) / (kChunks - 1);
        const auto first = static_cast<Bound>(start);
        const auto last = static_cast<Bound>(start + length - 1);
        chunks.push_back({first, last, 1, CountTrials(first, last)});
    }
    const int repeats = RepeatsFor(chunks.front());
    for (Chunk& chunk : chunks) {
        chunk.repeats = repeats;
    }
    return chunks;
}

// On each chunk in turn: the clock, the probe of the host's state, the plain method, then every
// kernel, back to back.
Measurement MeasureChunkwise(std::string label, std::vector<Chunk> chunks) {
    Measurement measurement{std::move(label), std::move(chunks), 0, {}, {}, {}};
    for (const Kernel kernel : prime::SupportedKernels()) {
        measurement.kernels.push_back({kernel, 0, {}, {}, {}});
    }
    for (const Chunk& chunk : measurement.chunks) {
        const std::optional<double> cycles_per_second = CyclesPerSecond();
        bool host_probed = false;
        for (auto& figures : measurement.kernels) {
            if (const std::optional<double> probe = ProbeSecondsPerBlock(figures.kernel)) {
                figures.probe_seconds.push_back(*probe);
                if (!host_probed) {
                    measurement.probe_seconds.push_back(*probe);
                    host_probed = true;
                }
            }
        }
        const double plain = SecondsToList(std::nullopt, chunk);
        measurement.plain_seconds += plain;
        for (auto& figures : measurement.kernels) {
            const double seconds = SecondsToList(figures.kernel, chunk);
            figures.seconds += seconds;
            figures.ratios.push_back(plain / seconds);
            if (cycles_per_second) {
                figures.trials_per_cycle.push_back(static_cast<double>(chunk.trials) *
                                                   chunk.repeats / (seconds * *cycles_per_second));
            }
        }
        if (cycles_per_second) {
            measurement.cycles_per_second.push_back(*cycles_per_second);
        }
    }
    return measurement;
}

// Registers `name`, which measures the chunks that `make_chunks` gives (made when it runs, so
// that a filtered-out benchmark costs nothing) and adds the measurement to `into`.
void RegisterChunkwise(const std::string& name, std::function<std::vector<Chunk>()> make_chunks,
                       std::vector<Measurement>& into) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [name, make_chunks = std::move(make_chunks), &into](benchmark::State& state) {
            for (auto _ : state) {
                const auto begin = std::chrono::steady_clock::now();
                Measurement measurement = MeasureChunkwise(name, make_chunks());
                state.SetIterationTime(support::SecondsSince(begin));
                for (const auto& figures : measurement.kernels) {
                    state.counters[std::string(prime::KernelName(figures.kernel))] =
                        SpreadOf(figures.ratios).median;
                }
                into.push_back(std::move(measurement));
            }
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

void CheckTrialCounter() {
    for (const auto& [start, end] :
         {std::pair<Bound, Bound>{0, 30'000}, {kMaxBound - 2000, kMaxBound}}) {
        const std::int64_t counted = CountTrials(start, end);
        const PlainWalk walked = WalkPlainly(start, end);
        std::int64_t listed = 0;
        prime::plain::ListPrimes(start, end, [&listed](prime::ItemText line) {
            listed += line.value() == 2 ? 0 : 1;  // 2 is listed without a trial
        });
        if (counted != walked.trials || walked.survivors != listed) {
            std::fprintf(stderr,
                         "trial counter wrong on [%d, %d]: %lld trials, walked %lld; %lld "
                         "survivors walked, %lld listed\n",
                         start, end, static_cast<long long>(counted),
                         static_cast<long long>(walked.trials),
                         static_cast<long long>(walked.survivors), static_cast<long long>(listed));
            std::exit(1);
        }
    }
}

// The whole Bound range from 64 strata of equal length, one sample in the middle of each, its
// time scaled up to the stratum; on each sample the plain method and then every kernel, back to
// back. The cost of a candidate grows smoothly with its root, so this tracks the whole walk
// within a few percent. The kernels get longer samples, so that building their table (a
// fraction of a millisecond at the top of the range, once per listing) weighs little.
constexpr int kStrata = 64;
constexpr std::int64_t kPlainSample = 1000;
constexpr std::int64_t kKernelSample = 10'000;
constexpr std::int64_t kStratum = (static_cast<std::int64_t>(kMaxBound) + 1) / kStrata;

Chunk Sample(int stratum, std::int64_t length) {
    const std::int64_t start = stratum * kStratum + kStratum / 2;
    return {static_cast<Bound>(start), static_cast<Bound>(start + length - 1), 1, 0};
}

double Share(double part, double whole) {
    return whole > 0 ? part / whole : 0;
}

// A chunk counts as taken in the host's fast state when its probe ran within this factor of the
// run's best: the fastest twentieth of its probes, so that one odd probe cannot set it.
constexpr double kFastWithin = 1.15;
constexpr double kBestQuantile = 0.05;

// The figures of the chunks whose `fast` is `want`.
std::vector<double> Chosen(const std::vector<double>& figures, const std::vector<bool>& fast,
                           bool want) {
    std::vector<double> chosen;
    for (std::size_t k = 0; k < figures.size() && k < fast.size(); ++k) {
        if (fast[k] == want) {
            chosen.push_back(figures[k]);
        }
    }
    return chosen;
}

// The run's best of some probes: the fastest twentieth, so that one odd probe cannot set it.
double BestOf(std::vector<double> probes) {
    if (probes.empty()) {
        return 0;
    }
    std::sort(probes.begin(), probes.end());
    return probes[static_cast<std::size_t>(kBestQuantile * static_cast<double>(probes.size() - 1))];
}

}  // namespace

ListingBenchmarks::ListingBenchmarks() {
    CheckTrialCounter();
    for (const Kernel kernel : prime::SupportedKernels()) {
        multiplies_per_cycle_.push_back(VectorMultipliesPerCycle(kernel));
    }
    for (const Span& span : kSpans) {
        RegisterChunkwise(
            std::string("listing/") + span.label,
            [span] { return SplitByTrials(span.start, span.end, kChunks); }, ranges_);
    }
    for (const RootBand& band : kRootBands) {
        RegisterChunkwise(
            std::string("roots/") + band.label, [band] { return RootBandChunks(band.exponent); },
            root_sizes_);
    }
    benchmark::RegisterBenchmark(
        "listing/whole range",
        [this](benchmark::State& state) {
            for (auto _ : state) {
                const auto begin = std::chrono::steady_clock::now();
                whole_range_trials_ = 0;
                for (int k = 0; k < kStrata; ++k) {
                    const Chunk sample = Sample(k, kKernelSample);
                    whole_range_trials_ +=
                        static_cast<double>(CountTrials(sample.start, sample.end));
                }
                whole_range_trials_ *= static_cast<double>(kStratum) / kKernelSample;
                whole_range_ = {{"plain", 0}};
                for (const Kernel kernel : prime::SupportedKernels()) {
                    whole_range_.push_back({std::string(prime::KernelName(kernel)), 0});
                }
                for (int k = 0; k < kStrata; ++k) {
                    whole_range_[0].seconds += SecondsToList(std::nullopt, Sample(k, kPlainSample));
                    std::size_t at = 1;
                    for (const Kernel kernel : prime::SupportedKernels()) {
                        whole_range_[at++].seconds +=
                            SecondsToList(kernel, Sample(k, kKernelSample));
                    }
                }
                whole_range_[0].seconds *= static_cast<double>(kStratum) / kPlainSample;
                for (std::size_t at = 1; at < whole_range_.size(); ++at) {
                    whole_range_[at].seconds *= static_cast<double>(kStratum) / kKernelSample;
                }
                state.SetIterationTime(support::SecondsSince(begin));
            }
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

void ListingBenchmarks::Print() const {
    PrintRanges();
    PrintRootSizes();
    PrintHostStates();
    PrintWholeRange();
}

const std::vector<double>& ListingBenchmarks::ProbesOf(const Measurement& measurement,
                                                       std::size_t k) {
    const std::vector<double>& own = measurement.kernels[k].probe_seconds;
    return own.empty() ? measurement.probe_seconds : own;
}

void ListingBenchmarks::PrintHostStates() const {
    const std::vector<Kernel> kernels = prime::SupportedKernels();
    std::vector<double> best(kernels.size());         // seconds a block, per kernel
    std::vector<double> best_cycles(kernels.size());  // the same in cycles, at each chunk's clock
    bool any = false;
    for (std::size_t k = 0; k < kernels.size(); ++k) {
        std::vector<double> probes;
        std::vector<double> cycles;
        for (const auto* measurements : {&ranges_, &root_sizes_}) {
            for (const Measurement& measurement : *measurements) {
                const std::vector<double>& own = ProbesOf(measurement, k);
                probes.insert(probes.end(), own.begin(), own.end());
                for (std::size_t c = 0; c < own.size() && c < measurement.cycles_per_second.size();
                     ++c) {
                    cycles.push_back(own[c] * measurement.cycles_per_second[c]);
                }
            }
        }
        any = any || !probes.empty();
        best[k] = BestOf(probes);
        best_cycles[k] = BestOf(cycles);
    }
    if (!any) {
        return;
    }
    std::printf(
        "\nBy the host's state: before each chunk a probe of each vector kernel's width, blocks of "
        "128 divisors as multiplies by\noperands loaded from the first-level cache and their "
        "running minimums, as a block of the kernel's walk (the kernels\nwithout a probe sorted "
        "by the narrowest probe). fast: the chunks whose probe ran within %.0f%% of the run's best;"
        "\nother: the rest; n: their count. x plain and trials/cycle: medians over those chunks; "
        "of bound: the share of the\nmultiply bound (prime/kernels/README.md, \"Measuring on a "
        "shared host\").\n",
        100 * (kFastWithin - 1));
    for (std::size_t k = 0; k < kernels.size(); ++k) {
        bool own = false;
        for (const Measurement& measurement : ranges_.empty() ? root_sizes_ : ranges_) {
            own = own || !measurement.kernels[k].probe_seconds.empty();
        }
        const std::optional<double> multiplies = multiplies_per_cycle_[k];
        if (!own || best_cycles[k] <= 0 || !multiplies || std::round(*multiplies) <= 0) {
            continue;
        }
        const double bound = std::round(*multiplies) * prime::KernelLanes(kernels[k]);
        const double ceiling = 128 / best_cycles[k];
        std::printf(
            "Probe of %s: the run's best %.1f cycles a block of 128 divisors, %.1f trials a cycle, "
            "%.0f%% of its bound: the\nceiling of a single candidate's block loop\n",
            std::string(prime::KernelName(kernels[k])).c_str(), best_cycles[k], ceiling,
            100 * ceiling / bound);
    }
    std::printf("%-22s %-9s %3s %7s %8s %7s %6s   %3s %7s %8s %7s %6s\n", "range", "variant", "n",
                "probe", "x plain", "trials", "of", "n", "probe", "x plain", "trials", "of");
    std::printf("%-22s %-9s %3s %7s %8s %7s %6s   %3s %7s %8s %7s %6s\n", "", "", "fast", "[cyc]",
                "", "/cycle", "bound", "oth", "[cyc]", "", "/cycle", "bound");
    for (const auto* measurements : {&ranges_, &root_sizes_}) {
        for (const Measurement& measurement : *measurements) {
            // The ranges as the tables above name them; the bands keep "roots/".
            const std::string label = measurement.label.rfind("listing/", 0) == 0
                                          ? measurement.label.substr(8)
                                          : measurement.label;
            for (std::size_t k = 0; k < measurement.kernels.size(); ++k) {
                const auto& figures = measurement.kernels[k];
                const std::vector<double>& probes = ProbesOf(measurement, k);
                std::vector<bool> fast;
                std::vector<double> probe_cycles;
                for (std::size_t c = 0; c < probes.size(); ++c) {
                    fast.push_back(probes[c] <= kFastWithin * best[k]);
                    probe_cycles.push_back(c < measurement.cycles_per_second.size()
                                               ? probes[c] * measurement.cycles_per_second[c]
                                               : 0);
                }
                std::printf("%-22s %-9s", k == 0 ? label.c_str() : "",
                            std::string(prime::KernelName(figures.kernel)).c_str());
                for (const bool want : {true, false}) {
                    const std::vector<double> ratios = Chosen(figures.ratios, fast, want);
                    const std::vector<double> per_cycle =
                        Chosen(figures.trials_per_cycle, fast, want);
                    const std::vector<double> chosen_cycles = Chosen(probe_cycles, fast, want);
                    std::printf(" %3zu", ratios.size());
                    if (ratios.empty()) {
                        std::printf(" %7s %8s %7s %6s  ", "", "", "", "");
                        continue;
                    }
                    std::printf(" %7.1f %8.2f", SpreadOf(chosen_cycles).median,
                                SpreadOf(ratios).median);
                    const std::optional<double> multiplies = multiplies_per_cycle_[k];
                    if (!per_cycle.empty() && multiplies && std::round(*multiplies) > 0) {
                        const double median = SpreadOf(per_cycle).median;
                        const double bound =
                            std::round(*multiplies) * prime::KernelLanes(figures.kernel);
                        std::printf(" %7.2f %5.0f%%  ", median, 100 * median / bound);
                    } else {
                        std::printf(" %7s %6s  ", "", "");
                    }
                }
                std::printf("\n");
            }
        }
    }
}

void ListingBenchmarks::PrintRanges() const {
    if (ranges_.empty()) {
        return;
    }
    std::printf(
        "\nListing, chunk by chunk: each range cut into %d chunks of about equal trials; on each "
        "chunk the plain method, then\nevery kernel, back to back. x plain: the median of the "
        "chunk ratios (plain time / kernel time), with their quartiles\nand their least and "
        "most; time: the sum over the chunks. trials/cycle: the median over the chunks, the "
        "clock timed\nbefore each chunk by a chain of dependent additions; of bound: its share "
        "of the multiply bound.\n",
        kChunks);
    const std::vector<Kernel> kernels = prime::SupportedKernels();
    const std::string_view regimes = prime::ChosenProcessor();
    std::printf("Processor: %s; the dispatch's regimes: %s\n", ProcessorName().c_str(),
                regimes.empty() ? "the defaults" : std::string(regimes).c_str());
    for (std::size_t k = 0; k < kernels.size(); ++k) {
        if (const std::optional<double> multiplies = multiplies_per_cycle_[k]) {
            std::printf(
                "Multiply bound of %s: %.2f vector multiplications a cycle measured, so %.0f x "
                "%d lanes = %.0f trials a cycle\n",
                std::string(prime::KernelName(kernels[k])).c_str(), *multiplies,
                std::round(*multiplies), prime::KernelLanes(kernels[k]),
                std::round(*multiplies) * prime::KernelLanes(kernels[k]));
        }
    }
    std::printf("%-22s %-9s %9s %8s %15s %15s %7s %6s %6s\n", "range", "variant", "time [s]",
                "x plain", "quartiles", "least-most", "trials", "of", "clock");
    std::printf("%-22s %-9s %9s %8s %15s %15s %7s %6s %6s\n", "", "", "", "", "", "", "/cycle",
                "bound", "[GHz]");
    for (const Measurement& range : ranges_) {
        const std::string label = range.label.substr(range.label.find('/') + 1);
        const Spread clock = SpreadOf(range.cycles_per_second);
        std::printf("%-22s %-9s %9.3f %8s %15s %15s %7s %6s %6.2f\n", label.c_str(), "plain",
                    range.plain_seconds, "1", "", "", "", "", clock.median / 1e9);
        for (std::size_t k = 0; k < range.kernels.size(); ++k) {
            const auto& figures = range.kernels[k];
            const Spread ratio = SpreadOf(figures.ratios);
            const Spread per_cycle = SpreadOf(figures.trials_per_cycle);
            char quartiles[32];
            char ends[32];
            std::snprintf(quartiles, sizeof quartiles, "%.2f-%.2f", ratio.lower_quartile,
                          ratio.upper_quartile);
            std::snprintf(ends, sizeof ends, "%.2f-%.2f", ratio.least, ratio.most);
            std::printf("%-22s %-9s %9.3f %8.2f %15s %15s", "",
                        std::string(prime::KernelName(figures.kernel)).c_str(), figures.seconds,
                        ratio.median, quartiles, ends);
            if (!figures.trials_per_cycle.empty()) {
                std::printf(" %7.2f", per_cycle.median);
                const std::optional<double> multiplies = multiplies_per_cycle_[k];
                if (multiplies && std::round(*multiplies) > 0) {
                    const double bound =
                        std::round(*multiplies) * prime::KernelLanes(figures.kernel);
                    std::printf(" %5.0f%%", 100 * per_cycle.median / bound);
                }
            }
            std::printf("\n");
        }
    }
}

void ListingBenchmarks::PrintRootSizes() const {
    if (root_sizes_.empty()) {
        return;
    }
    std::printf(
        "\nRatio to the plain method by size of root: candidates whose roots lie within 2^(1/8) "
        "of the band's, %d stretches\nspread over them (each listed `reps` times in a row on "
        "both sides), measured chunk by chunk as above: the median\nof the chunk ratios and "
        "their quartiles.\n",
        kChunks);
    std::printf("%-7s %-12s %-24s %7s", "band", "roots", "candidates", "reps");
    for (const Kernel kernel : prime::SupportedKernels()) {
        std::printf(" %8s %-13s", std::string(prime::KernelName(kernel)).c_str(), "");
    }
    std::printf("\n");
    for (const Measurement& band : root_sizes_) {
        const Chunk& first = band.chunks.front();
        const Chunk& last = band.chunks.back();
        char roots[32];
        char candidates[32];
        std::snprintf(roots, sizeof roots, "%lld-%lld", static_cast<long long>(RootOf(first.start)),
                      static_cast<long long>(RootOf(last.end)));
        std::snprintf(candidates, sizeof candidates, "%d-%d", first.start, last.end);
        std::printf("%-7s %-12s %-24s %7d", band.label.substr(band.label.find('/') + 1).c_str(),
                    roots, candidates, first.repeats);
        for (const auto& figures : band.kernels) {
            const Spread ratio = SpreadOf(figures.ratios);
            char quartiles[32];
            std::snprintf(quartiles, sizeof quartiles, "[%.2f-%.2f]", ratio.lower_quartile,
                          ratio.upper_quartile);
            std::printf(" %8.2f %-13s", ratio.median, quartiles);
        }
        std::printf("\n");
    }
}

void ListingBenchmarks::PrintWholeRange() const {
    if (whole_range_.empty()) {
        return;
    }
    std::printf(
        "\nWhole Bound range [0, 2147483647], estimated from %d samples of %lld candidates"
        " (%lld for plain), all variants\nin turn on each sample (about %.3g trials in all)\n",
        kStrata, static_cast<long long>(kKernelSample), static_cast<long long>(kPlainSample),
        whole_range_trials_);
    std::printf("%-9s %14s %10s %9s\n", "variant", "estimate [s]", "[h]", "x plain");
    const double plain = whole_range_.front().seconds;
    for (const Estimate& estimate : whole_range_) {
        std::printf("%-9s %14.0f %10.2f %9.2f\n", estimate.variant.c_str(), estimate.seconds,
                    estimate.seconds / 3600, Share(plain, estimate.seconds));
    }
}

}  // namespace bench
