// How much of its core the benchmark gets at a given moment, so that a run's figures can be read
// on a shared or virtual machine.
//
// The kernels are bound by the core's vector units and its first-level cache, which a thread of
// another program on the same physical core (its other hardware thread) competes for; the plain
// method is bound by the divider, which such a thread hardly ever uses. So on a shared core the
// kernels slow down and the plain method does not, and the ratios between them shrink. On a
// 15-vCPU AMD EPYC VM (Zen 5 class) the same AVX2 pass over [0, 10^7] took 0.53 s in one minute
// and 0.88 s in the next, with the plain method steady within 3%; this check read 1.5-1.6 with
// the fast passes and about 1.0 with the slow ones.
#pragma once

#include <optional>

namespace bench {

// The vectors of 8 multiplications per clock cycle that a loop shaped like the AVX2 kernel's
// long steps sustains for about a millisecond: 8 inverses loaded from a 12 KB table in the
// first-level cache, multiplied by the candidate, a running minimum kept in 4 registers. The
// clock is timed for about 10 ms before and after, by a chain of dependent additions of one
// cycle each. Nothing when the processor lacks AVX2 or is not x86.
std::optional<double> CoreVectorsPerCycle();

}  // namespace bench
