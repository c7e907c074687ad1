// The kernels of a build for any other processor: the portable one.

#include <span>

#include "prime/kernels/kernel_list.h"

namespace prime::kernels {

std::span<const BuiltKernel> BuiltKernels() {
    static constexpr BuiltKernel kBuilt[] = {
        {Kernel::kPortable, {FindPortable, Layout::kRuns4}, [] { return true; }},
    };
    return kBuilt;
}

}  // namespace prime::kernels
