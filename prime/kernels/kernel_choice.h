// The listing's kernels, as the tests and the benchmark see them: which ones this build holds,
// which ones this processor runs, and a listing by any one of them. The program itself only
// calls ListPrimes (prime/listing.h), which runs the widest.
//
// Each instruction set has its own kernel, all compiled into one binary; how they work, and why
// they are exact, is in prime/kernels/README.md.
#pragma once

#include <string_view>
#include <vector>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/step_roots.h"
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

// The table that the kernel's listings up to end read, made as they make it: in the kernel's
// layout, its inverses by the kernel's own BlockInverses where it has one.
// Precondition: 0 <= end, and KernelSupported(kernel).
kernels::DivisorTable TableFor(Kernel kernel, Bound end);

// Same contract as ListPrimes, run by the given kernel in the regimes that the dispatch chose
// for it on this processor (ChosenRegimes).
// Precondition: 0 <= start < end, and KernelSupported(kernel).
void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink);

// As above, in the regimes given, whatever the processor: so that the tests run every
// processor's choice here. Precondition: regimes keeps the invariants of step_roots::Regimes.
void ListPrimesWith(Kernel kernel, Bound start, Bound end, LineSink sink,
                    const kernels::step_roots::Regimes& regimes);

// A kernel's regimes (step_roots::Regimes) on one processor, where they differ from the defaults.
struct ProcessorRegimes {
    std::string_view processor;  // "zen5", ...
    Kernel kernel;
    kernels::step_roots::Regimes regimes;
};

// Every processor's own regimes that the dispatch knows; any other processor and kernel takes the
// defaults.
std::vector<ProcessorRegimes> KnownRegimes();

// The processor of KnownRegimes that this one is, asked once: "zen5", or "" for a processor that
// takes the defaults.
std::string_view ChosenProcessor();

// The regimes of `kernel` on this processor, as the dispatch chose them, the processor asked
// once. Precondition: kernel is one of AllKernels().
const kernels::step_roots::Regimes& ChosenRegimes(Kernel kernel);

}  // namespace prime
