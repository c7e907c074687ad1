// Which kernels there are and which one runs: the processor is asked once, and a listing runs
// the chosen kernel's walk over a table made for the call.

#include <cstdint>
#include <string_view>
#include <vector>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_code.h"
#include "prime/kernels/kernel_list.h"
#include "prime/kernels/kernels.h"

namespace prime {

std::vector<Kernel> AllKernels() {
    std::vector<Kernel> all;
    for (const kernels::BuiltKernel& built : kernels::BuiltKernels()) {
        all.push_back(built.kernel);
    }
    return all;
}

bool KernelSupported(Kernel kernel) {
    for (const kernels::BuiltKernel& built : kernels::BuiltKernels()) {
        if (built.kernel == kernel) {
            return built.supported();
        }
    }
    return false;
}

std::vector<Kernel> SupportedKernels() {
    std::vector<Kernel> supported;
    for (const kernels::BuiltKernel& built : kernels::BuiltKernels()) {
        if (built.supported()) {
            supported.push_back(built.kernel);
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
    switch (kernel) {
        case Kernel::kPortable:
            return "portable";
        case Kernel::kSse2:
            return "sse2";
        case Kernel::kAvx2:
            return "avx2";
        case Kernel::kAvx512:
            return "avx512";
    }
    return "unknown";
}

void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink) {
    kernels::ListPrimesWith(kernels::CodeOf(kernel), start, end, sink);
}

namespace kernels {

KernelCode CodeOf(Kernel kernel) {
    for (const BuiltKernel& built : BuiltKernels()) {
        if (built.kernel == kernel) {
            return built.code;
        }
    }
    return BuiltKernels().front().code;
}

void ListPrimesWith(KernelCode code, Bound start, Bound end, LineSink sink) {
    // The walk never lists 2 (its root rounds to 1), so it is listed here, first.
    if (start <= 2 && 2 <= end) {
        sink(ItemText(2));
    }
    const DivisorTable table(end, code.layout);
    const std::int64_t root = RootOf(start);
    Cursor cursor{start, root, LastWithRoot(root)};
    // 64-bit candidates: stepping past the largest Bound cannot wrap.
    for (std::int64_t found = code.find(table, cursor, end); found <= end;
         found = code.find(table, cursor, end)) {
        sink(ItemText(static_cast<Bound>(found)));
    }
}

}  // namespace kernels

}  // namespace prime
