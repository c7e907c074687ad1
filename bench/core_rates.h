// What the benchmark's core does per clock cycle, measured in the benchmark's own process: the
// clock itself, and how many multiplications per cycle its vector units sustain at best, the
// bound of a kernel whose every trial is one lane of a vector multiplication.
#pragma once

#include <optional>
#include <string>

#include "prime/kernels/kernel_choice.h"

namespace bench {

// The processor as its identification names it: its brand, vendor, family and model (CPUID, the
// extended fields added), e.g. "AMD EPYC 9B45 (AuthenticAMD, family 26, model 2)"; "unknown"
// off x86.
std::string ProcessorName();

// Clock cycles per second over about 3 ms, from a chain of additions that each wait for the one
// before: one cycle apiece on every x86 core of the last two decades, whatever its width, and
// hardly slowed by another thread on the same core, which cannot make a dependent chain wait
// for long. Nothing off x86.
std::optional<double> CyclesPerSecond();

// The vector multiplications of 32-bit lanes that `kernel`'s instruction set issues per cycle at
// best (vpmulld on ymm for AVX2, on zmm for AVX-512), from many independent chains timed
// against CyclesPerSecond(): the fastest of several short tries. Nothing for the kernels that do
// not multiply whole vectors of 32-bit lanes (portable, SSE2), or off x86.
// Precondition: prime::KernelSupported(kernel).
std::optional<double> VectorMultipliesPerCycle(prime::Kernel kernel);

// The host's state, read by a short probe (about 0.1 ms) of what `kernel`'s walk does: blocks of
// 128 divisors, as vector multiplies of the kernel's width (16 on ymm for AVX2, 8 on zmm for
// AVX-512) whose operands are loaded from a table in the first-level cache, their products in
// four chains of running minimums. Seconds a block, the median of a few tries; timed alone, so
// that the clock's own noise does not enter it. Where the core is shared and its other thread
// busy, this probe slows down with the kernels while the register-only multiplies of
// VectorMultipliesPerCycle and the clock hardly move; in the fast state its rate is the ceiling
// that a single candidate's block loop can reach. Nothing for the kernels that do not multiply
// whole vectors of 32-bit lanes, or off x86. Precondition: prime::KernelSupported(kernel).
std::optional<double> ProbeSecondsPerBlock(prime::Kernel kernel);

}  // namespace bench
