// A kernel as the dispatch sees it: one function that lists a whole range by the kernel's
// trials, reading a table of the kernel's layout. Each kernel's own file defines its function.
#pragma once

#include "prime/kernels/divisor_table.h"
#include "prime/listing.h"
#include "prime/types.h"

namespace prime::kernels {

// Same contract as ListPrimes, 2 included, with the trials of one kernel. Precondition: table
// was made for an end >= end, in the kernel's layout.
using ListFn = void (*)(const DivisorTable& table, Bound start, Bound end, LineSink sink);

// The kernels, one file each (portable.cpp, sse2.cpp, ...). The x86 ones are built only for
// x86 processors (prime/CMakeLists.txt). Layout::kByMask4 for the first two,
// Layout::kByThreshold128 for the others.
void ListPortable(const DivisorTable& table, Bound start, Bound end, LineSink sink);
void ListSse2(const DivisorTable& table, Bound start, Bound end, LineSink sink);
void ListAvx2(const DivisorTable& table, Bound start, Bound end, LineSink sink);
void ListAvx512(const DivisorTable& table, Bound start, Bound end, LineSink sink);

}  // namespace prime::kernels
