// The listing's trial division with the cost of one trial cut down: a divisibility test by
// multiplication instead of a hardware division, on several consecutive divisors per vector
// step. The method itself is unchanged: candidates one at a time in ascending order, divisors
// j = r, r-1, ..., 2 in descending order (a step tests a block of consecutive divisors, and the
// trials of a candidate end with the first block that holds a divisor of it), no divisor or
// candidate skipped, nothing kept between calls.
//
// Each instruction set has its own kernel, all compiled into one binary; the listing picks the
// best one that the processor supports when it is called. Tests and benchmarks can run every
// kernel explicitly through ListPrimesWith.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "prime/types.h"

namespace prime {

// The kernels, from the most portable to the widest.
enum class Kernel {
    kPortable,  // plain C++, one trial at a time; the only kernel off x86-64
    kSse2,      // 4 divisors per vector step
    kAvx2,      // 8 divisors per vector step
    kAvx512,    // 16 divisors per vector step (AVX-512F)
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
std::string_view KernelName(Kernel kernel);

namespace fast {

// The divisor that the trials of candidate i start from, found with integers only: the k with
// k*k - k < i <= k*k + k, which is the nearest whole number to the square root of i (the root
// of a whole number is never an exact half). 0 for i = 0. Precondition: 0 <= i.
std::int64_t RootOf(std::int64_t i);

// The last candidate whose trials start from k: k*k + k. The first divisor steps from k to
// k + 1 exactly when the candidate passes this value. Precondition: 0 <= k <= 46341.
constexpr std::int64_t LastWithRoot(std::int64_t k) {
    return k * k + k;
}

// Where a walk stands: the next candidate to try, its first divisor, and the last candidate
// with that first divisor.
struct Cursor {
    std::int64_t next;
    std::int64_t root;
    std::int64_t last;
};

// The constants of the divisibility test for every divisor 2..RootOf(end), prepared once per
// listing. For a divisor j = 2^s * d with d odd, inverse(j) is the inverse of d modulo 2^32 and
// mask(j) = (2^s - 1) | (2^32 - 2^(31 - floor(log2 d))); then, for 0 <= i < 2^31,
//     j divides i  exactly when  (i * inverse(j) mod 2^32) & mask(j) == 0.
// The proof is beside the kernels (fast_listing.cpp). Below j = 2 the arrays hold fillers
// (inverse 1, mask all ones) so that a vector step may reach under 2 and still never report a
// divisor there: for every candidate that has trials (i >= 3) the filler gives i & ~0 != 0.
class DivisorTable {
  public:
    // Fillers below divisor 2: enough for the widest block of any kernel.
    static constexpr std::int64_t kFill = 64;

    // Precondition: 0 <= end.
    explicit DivisorTable(Bound end);

    // Pointers at divisor 0: inverses()[j] and masks()[j] for -kFill <= j <= RootOf(end).
    const std::uint32_t* inverses() const { return inverses_.data() + kFill; }
    const std::uint32_t* masks() const { return masks_.data() + kFill; }

  private:
    std::vector<std::uint32_t> inverses_;
    std::vector<std::uint32_t> masks_;
};

// A kernel: walks the candidates from cursor.next up to end, both included, and returns the
// first one that survives its trials, or end + 1 when none does; the cursor is left at the
// candidate after the returned value. Precondition: table was made for an end >= end, and
// cursor.root, cursor.last describe cursor.next (root = RootOf(next), last = LastWithRoot(root)).
using FindFn = std::int64_t (*)(const DivisorTable& table, Cursor& cursor, std::int64_t end);

// The kernel's function. Precondition: KernelSupported(kernel).
FindFn Finder(Kernel kernel);

}  // namespace fast

// Same contract as ListPrimes (prime/listing.h), run by the given kernel.
// Precondition: 0 <= start < end, and KernelSupported(kernel).
template <class Sink>
void ListPrimesWith(Kernel kernel, Bound start, Bound end, Sink&& sink) {
    // The walk never lists 2 (its root rounds to 1), so it is listed here, first.
    if (start <= 2 && 2 <= end) {
        sink(ItemText(2));
    }
    const fast::DivisorTable table(end);
    const fast::FindFn find = fast::Finder(kernel);
    const std::int64_t root = fast::RootOf(start);
    fast::Cursor cursor{start, root, fast::LastWithRoot(root)};
    // 64-bit candidates: stepping past the largest Bound cannot wrap.
    for (std::int64_t found = find(table, cursor, end); found <= end;
         found = find(table, cursor, end)) {
        sink(ItemText(static_cast<Bound>(found)));
    }
}

}  // namespace prime
