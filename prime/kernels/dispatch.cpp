// Which kernels there are and which one runs: one table of the kernels of this build, the
// processor asked once, and a listing by any kernel over a table made for the call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#if PRIMES_X86
#include <cpuid.h>
#endif

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/entry_points.h"
#include "prime/kernels/kernel_choice.h"

namespace prime {

namespace {

struct KernelEntry {
    Kernel kernel;
    std::string_view name;  // KernelName
    int lanes;              // KernelLanes
    kernels::ListFn list;
    kernels::Layout layout;       // of the table that list reads
    kernels::BlockInverses fill;  // the table's inverses, or nullptr for the table's own
    bool (*supported)();          // whether this processor runs it
};

// The kernels of this build, in the order of Kernel, one row each. The x86 ones are compiled for
// x86 targets only (PRIMES_X86, which the top CMakeLists.txt decides), each run where the
// processor has its instructions.
constexpr KernelEntry kKernels[] = {
    {Kernel::kPortable, "portable", 1, kernels::portable::ListRange, kernels::Layout::kByMask4,
     nullptr, [] { return true; }},
#if PRIMES_X86
    {Kernel::kSse2, "sse2", 4, kernels::sse2::ListRange, kernels::Layout::kByMask4, nullptr,
     [] { return __builtin_cpu_supports("sse2") != 0; }},
    {Kernel::kAvx2, "avx2", 8, kernels::avx2::ListRange, kernels::Layout::kByThreshold128,
     kernels::avx2::FillInverses, [] { return __builtin_cpu_supports("avx2") != 0; }},
    {Kernel::kAvx512, "avx512", 16, kernels::avx512::ListRange, kernels::Layout::kByThreshold128,
     kernels::avx512::FillInverses, [] { return __builtin_cpu_supports("avx512f") != 0; }},
#endif
};

// The entry of kernel. Precondition: kernel is one of AllKernels().
const KernelEntry& EntryOf(Kernel kernel) {
    for (const KernelEntry& entry : kKernels) {
        if (entry.kernel == kernel) {
            return entry;
        }
    }
    return kKernels[0];
}

// The kernels of the enum Kernel, of this build or not.
constexpr std::size_t kKernelCount = static_cast<std::size_t>(Kernel::kAvx512) + 1;

// The divisors of a block of Layout::kByThreshold128.
constexpr std::int64_t kBlock = 128;

// The regimes by processor and kernel (step_roots::Regimes), where they differ from the defaults
// of step_roots.h, which were measured on Zen 4 and serve every processor not named here
// (MEASUREMENTS.md, "Zen 5: the regimes' roots per processor" and the entries above it). On Zen 5
// the groups' first step pays split at its middle block from 4 blocks (AVX2) or 6 (AVX-512), the
// groups so split stay ahead of the walk alone up to 40 blocks (AVX2) and all the way to the
// tiles (AVX-512, which so never walks alone), its first-level cache of 48 KB holds a table of
// 96 blocks before the tiles pay, both kernels take block 1 of the roots 128-255 in vectors of
// consecutive divisors, and AVX-512's pairs test each power of two's blocks with one comparison,
// in the groups from 12 blocks (below, their minimums and comparisons cost as much as the ANDs
// they save, or more; MEASUREMENTS.md, "Zen 5: one comparison a power of two in the groups'
// pairs").
constexpr ProcessorRegimes kRegimes[] = {
    {"zen5",
     Kernel::kAvx2,
     {.consecutive_below = kBlock * 2,
      .split_from = kBlock * 4,
      .alone = kBlock * 40,
      .tiled = kBlock * 96}},
    {"zen5",
     Kernel::kAvx512,
     {.consecutive_below = kBlock * 2,
      .split_from = kBlock * 6,
      .alone = kBlock * 96,
      .tiled = kBlock * 96,
      .one_comparison_a_step = true,
      .one_comparison_from = kBlock * 12}},
};

// The processor's family and model as its identification reports them (CPUID leaf 1, the
// extended fields added), or {0, 0} where it has none.
struct FamilyModel {
    unsigned family = 0;
    unsigned model = 0;
};

FamilyModel ProcessorFamilyModel() {
#if PRIMES_X86
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return {};
    }
    const unsigned base_family = (eax >> 8U) & 0xFU;
    const unsigned base_model = (eax >> 4U) & 0xFU;
    if (base_family != 0xFU) {
        return {base_family, base_model};
    }
    return {base_family + ((eax >> 20U) & 0xFFU), base_model | (((eax >> 16U) & 0xFU) << 4U)};
#else
    return {};
#endif
}

// The processor named in the rows of kRegimes that this processor is, or "" for any other.
std::string_view RegimesProcessor() {
#if PRIMES_X86
    char vendor[13] = {};
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0) {
        std::memcpy(vendor, &ebx, 4);
        std::memcpy(vendor + 4, &edx, 4);
        std::memcpy(vendor + 8, &ecx, 4);
    }
    // AMD's family 26 (1Ah): Zen 5.
    if (std::string_view(vendor) == "AuthenticAMD" && ProcessorFamilyModel().family == 0x1AU) {
        return "zen5";
    }
#endif
    return "";
}

}  // namespace

std::vector<ProcessorRegimes> KnownRegimes() {
    return {std::begin(kRegimes), std::end(kRegimes)};
}

std::string_view ChosenProcessor() {
    static const std::string_view kProcessor = RegimesProcessor();
    return kProcessor;
}

const kernels::step_roots::Regimes& ChosenRegimes(Kernel kernel) {
    // Found once for every kernel, so that a short listing pays no search.
    static const std::array<kernels::step_roots::Regimes, kKernelCount> kChosen = [] {
        std::array<kernels::step_roots::Regimes, kKernelCount> chosen{};
        const std::string_view processor = ChosenProcessor();
        for (const ProcessorRegimes& row : kRegimes) {
            if (row.processor == processor) {
                chosen[static_cast<std::size_t>(row.kernel)] = row.regimes;
            }
        }
        return chosen;
    }();
    return kChosen[static_cast<std::size_t>(kernel)];
}

std::vector<Kernel> AllKernels() {
    std::vector<Kernel> all;
    for (const KernelEntry& entry : kKernels) {
        all.push_back(entry.kernel);
    }
    return all;
}

bool KernelSupported(Kernel kernel) {
    for (const KernelEntry& entry : kKernels) {
        if (entry.kernel == kernel) {
            return entry.supported();
        }
    }
    return false;
}

std::vector<Kernel> SupportedKernels() {
    std::vector<Kernel> supported;
    for (const KernelEntry& entry : kKernels) {
        if (entry.supported()) {
            supported.push_back(entry.kernel);
        }
    }
    return supported;
}

Kernel BestKernel() {
    // The processor does not change while the program runs: ask it once, not on every listing.
    static const Kernel kBest = SupportedKernels().back();
    return kBest;
}

std::string_view KernelName(Kernel kernel) {
    return EntryOf(kernel).name;
}

int KernelLanes(Kernel kernel) {
    return EntryOf(kernel).lanes;
}

kernels::DivisorTable TableFor(Kernel kernel, Bound end) {
    const KernelEntry& entry = EntryOf(kernel);
    return {end, entry.layout, entry.fill};
}

void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink) {
    ListPrimesWith(kernel, start, end, sink, ChosenRegimes(kernel));
}

void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink,
                    const kernels::step_roots::Regimes& regimes) {
    EntryOf(kernel).list(TableFor(kernel, end), start, end, sink, regimes);
}

}  // namespace prime
