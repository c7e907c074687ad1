// A kernel as the dispatch sees it: one function that lists a whole range by the kernel's
// trials, reading a table of the kernel's layout. Each kernel's own file defines its function,
// ListRange in the kernel's own namespace (target_begin.h).
#pragma once

#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/step_roots.h"
#include "prime/line_sink.h"
#include "prime/types.h"

namespace prime::kernels {

// Same contract as ListPrimes, 2 included, with the trials of one kernel, in the regimes given
// (read by the kernels of Layout::kByThreshold128 only). Precondition: table was made for an end
// >= end, in the kernel's layout; regimes keeps the invariants of step_roots::Regimes.
using ListFn = void (*)(const DivisorTable& table, Bound start, Bound end, LineSink sink,
                        const step_roots::Regimes& regimes);

// The kernels, one file each (portable.cpp, sse2.cpp, ...), each a ListFn. The x86 ones are
// built only for x86 processors (prime/CMakeLists.txt). Layout::kByMask4 for the first two,
// Layout::kByThreshold128 for the others, which make their tables' inverses themselves, each
// with its FillInverses, a BlockInverses (divisor_table.h).
namespace portable {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes);
}  // namespace portable
namespace sse2 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes);
}  // namespace sse2
namespace avx2 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes);
void FillInverses(std::uint32_t* block_zero, std::int64_t root);
}  // namespace avx2
namespace avx512 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes);
void FillInverses(std::uint32_t* block_zero, std::int64_t root);
}  // namespace avx512

}  // namespace prime::kernels
