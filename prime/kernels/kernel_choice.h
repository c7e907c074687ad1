// The listing's kernels, as the tests and the benchmark see them: which ones this build holds,
// which ones this processor runs, and a listing by any one of them. The program itself only
// calls ListPrimes (prime/listing.h), which runs the widest.
//
// Each instruction set has its own kernel, all compiled into one binary; how they work, and why
// they are exact, is in prime/kernels/README.md.
#pragma once

#include <string_view>
#include <vector>

#include "prime/line_sink.h"

namespace prime {

// The kernels, from the most portable to the widest.
enum class Kernel {
    kPortable,  // plain C++; the only kernel off x86
    kSse2,      // vectors of 4 lanes
    kAvx2,      // vectors of 8 lanes
    kAvx512,    // vectors of 16 lanes and mask registers (AVX-512F)
};

// Every kernel that this build contains, supported by this processor or not, in the order
// above.
std::vector<Kernel> AllKernels();

// Whether this build contains `kernel` and this processor can run it.
bool KernelSupported(Kernel kernel);

// The kernels for which KernelSupported holds, in the order above (kPortable always first).
std::vector<Kernel> SupportedKernels();

// The widest supported kernel: the last of SupportedKernels().
Kernel BestKernel();

// A short lower-case name: "portable", "sse2", "avx2", "avx512".
// Precondition: kernel is one of AllKernels().
std::string_view KernelName(Kernel kernel);

// The divisors that one vector of the kernel's trials tests: 1, 4, 8 or 16.
// Precondition: kernel is one of AllKernels().
int KernelLanes(Kernel kernel);

// Same contract as ListPrimes, run by the given kernel.
// Precondition: 0 <= start < end, and KernelSupported(kernel).
void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink);

}  // namespace prime
