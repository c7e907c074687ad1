// Which kernels there are and which one runs: one table of the kernels of this build, the
// processor asked once, and a listing by any kernel over a table made for the call.

#include <string_view>
#include <vector>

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
    kernels::Layout layout;  // of the table that list reads
    bool (*supported)();     // whether this processor runs it
};

// The kernels of this build, in the order of Kernel, one row each. The x86 ones are compiled for
// x86 targets only (PRIMES_X86, which the top CMakeLists.txt decides), each run where the
// processor has its instructions.
constexpr KernelEntry kKernels[] = {
    {Kernel::kPortable, "portable", 1, kernels::portable::ListRange, kernels::Layout::kByMask4,
     [] { return true; }},
#if PRIMES_X86
    {Kernel::kSse2, "sse2", 4, kernels::sse2::ListRange, kernels::Layout::kByMask4,
     [] { return __builtin_cpu_supports("sse2") != 0; }},
    {Kernel::kAvx2, "avx2", 8, kernels::avx2::ListRange, kernels::Layout::kByThreshold128,
     [] { return __builtin_cpu_supports("avx2") != 0; }},
    {Kernel::kAvx512, "avx512", 16, kernels::avx512::ListRange, kernels::Layout::kByThreshold128,
     [] { return __builtin_cpu_supports("avx512f") != 0; }},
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

}  // namespace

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

void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink) {
    const KernelEntry& entry = EntryOf(kernel);
    entry.list(kernels::DivisorTable(end, entry.layout), start, end, sink);
}

}  // namespace prime
