// The kernels that this build holds. One of kernel_list_x86.cpp and kernel_list_other.cpp
// defines BuiltKernels, chosen by the target processor in prime/CMakeLists.txt.
#pragma once

#include <span>

#include "prime/kernels/kernel_code.h"
#include "prime/kernels/kernels.h"

namespace prime::kernels {

struct BuiltKernel {
    Kernel kernel;
    KernelCode code;
    bool (*supported)();  // whether this processor runs it
};

// In the order of Kernel, kPortable first.
std::span<const BuiltKernel> BuiltKernels();

}  // namespace prime::kernels
