// A kernel as the dispatch sees it: one function that lists a whole range by the kernel's
// trials, reading a table of the kernel's layout. Each kernel's own file defines its function,
// ListRange in the kernel's own namespace (target_begin.h).
#pragma once

#include "prime/kernels/divisor_table.h"
#include "prime/line_sink.h"
#include "prime/types.h"

namespace prime::kernels {

// Same contract as ListPrimes, 2 included, with the trials of one kernel. Precondition: table
// was made for an end >= end, in the kernel's layout.
using ListFn = void (*)(const DivisorTable& table, Bound start, Bound end, LineSink sink);

// The kernels, one file each (portable.cpp, sse2.cpp, ...), each a ListFn. The x86 ones are
// built only for x86 processors (prime/CMakeLists.txt). Layout::kByMask4 for the first two,
// Layout::kByThreshold128 for the others.
namespace portable {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink);
}  // namespace portable
namespace sse2 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink);
}  // namespace sse2
namespace avx2 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink);
}  // namespace avx2
namespace avx512 {
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink);
}  // namespace avx512

}  // namespace prime::kernels
