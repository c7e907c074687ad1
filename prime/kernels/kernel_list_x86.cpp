// The kernels of an x86 build: all four, each run where the processor has its instructions.

#include <span>

#include "prime/kernels/kernel_list.h"

namespace prime::kernels {

std::span<const BuiltKernel> BuiltKernels() {
    static constexpr BuiltKernel kBuilt[] = {
        {Kernel::kPortable, {FindPortable, Layout::kRuns4}, [] { return true; }},
        {Kernel::kSse2,
         {FindSse2, Layout::kRuns4},
         [] { return __builtin_cpu_supports("sse2") != 0; }},
        {Kernel::kAvx2,
         {FindAvx2, Layout::kSorted128},
         [] { return __builtin_cpu_supports("avx2") != 0; }},
        {Kernel::kAvx512,
         {FindAvx512, Layout::kSorted128},
         [] { return __builtin_cpu_supports("avx512f") != 0; }},
    };
    return kBuilt;
}

}  // namespace prime::kernels
