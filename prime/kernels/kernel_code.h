// What a kernel is made of, for the dispatch and the tests: the function that walks the
// candidates, and the table layout it reads. Each kernel's own file defines its function.
#pragma once

#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernels.h"
#include "prime/listing.h"

namespace prime::kernels {

// Where a walk stands: the next candidate to try, its first divisor, and the last candidate
// with that first divisor.
struct Cursor {
    std::int64_t next;
    std::int64_t root;
    std::int64_t last;
};

// A kernel: walks the candidates from cursor.next up to end, both included, and returns the
// first one that survives its trials, or end + 1 when none does; the cursor is left at the
// candidate after the returned value. Precondition: table was made for an end >= end, in the
// kernel's layout, and cursor.root, cursor.last describe cursor.next (root = RootOf(next),
// last = LastWithRoot(root)).
using FindFn = std::int64_t (*)(const DivisorTable& table, Cursor& cursor, std::int64_t end);

struct KernelCode {
    FindFn find;
    Layout layout;  // of the DivisorTable that find reads
};

// The code of a kernel of this build. Precondition: kernel is one of AllKernels().
KernelCode CodeOf(Kernel kernel);

// Same contract as ListPrimes, run by the given code on a table it makes for the call.
void ListPrimesWith(KernelCode code, Bound start, Bound end, LineSink sink);

// The kernels, one file each (portable.cpp, sse2.cpp, ...). The x86 ones are built only for
// x86 processors (prime/CMakeLists.txt).
std::int64_t FindPortable(const DivisorTable& table, Cursor& cursor, std::int64_t end);
std::int64_t FindSse2(const DivisorTable& table, Cursor& cursor, std::int64_t end);
std::int64_t FindAvx2(const DivisorTable& table, Cursor& cursor, std::int64_t end);
std::int64_t FindAvx512(const DivisorTable& table, Cursor& cursor, std::int64_t end);

// The AVX-512 kernel compiled a second time against SIMDe's portable AVX-512, in the tests
// only, so that its logic is tested on every processor (tests/CMakeLists.txt).
std::int64_t FindAvx512Simde(const DivisorTable& table, Cursor& cursor, std::int64_t end);

}  // namespace prime::kernels
