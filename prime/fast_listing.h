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
    kPortable,  // plain C++, 4 divisors per step; the only kernel off x86-64
    kSse2,      // vectors of 4 lanes, 16 divisors per step
    kAvx2,      // vectors of 8 lanes, 128 divisors per step
    kAvx512,    // vectors of 16 lanes (AVX-512F), 64 divisors per step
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
// The proof is beside the kernels (fast_listing.cpp).
//
// Two arrangements serve the kernels, chosen by `width`:
//  - width 1, 4, 8 or 16: blocks of `width` consecutive divisors, block b holding the inverses
//    of the divisors width*b .. width*b + width - 1 and then their masks, so that a vector step
//    reads one aligned stretch of memory. kFillBlocks whole blocks below block 0 hold fillers.
//  - width kClassWidth (64): blocks of 64 consecutive divisors 64c .. 64c + 63, each laid out
//    as 8 vectors of 8 lanes sorted by the power of two in the divisor (ClassOffset gives the
//    divisor of each slot): vectors 0-3 the odd divisors, 4-5 those = 2 mod 4, 6 those = 4 mod
//    8, 7 those = 0 mod 8. Then come the 64 masks in the same order, then, at kClassMasks, the
//    one mask that all divisors of each of the first three classes share when c >= 1 (their
//    floor(log2 j) is the same throughout a block of 64 from 64 on). A step thus loads the
//    inverses, the masks of vector 7, and three broadcast words.
// Divisors 0 and 1 and those above RootOf(end) in the last block hold fillers too (inverse 1,
// mask all ones), which no candidate with trials (i >= 3) passes: i * 1 & ~0 = i != 0.
class DivisorTable {
  public:
    static constexpr std::int64_t kFillBlocks = 4;
    static constexpr int kClassWidth = 64;
    static constexpr int kClassMasks = 128;  // in a block of the class arrangement
    static constexpr int kClassBlockWords = 144;

    // Precondition: 0 <= end; width is 1, 4, 8, 16 or kClassWidth.
    DivisorTable(Bound end, int width);
    DivisorTable(const DivisorTable&) = delete;
    DivisorTable& operator=(const DivisorTable&) = delete;

    int width() const { return width_; }

    // Block b, aligned to 64 bytes or (for widths under 8) to 8 * width bytes: width inverses
    // then width masks, or a block of the class arrangement.
    // Precondition: -kFillBlocks <= b <= RootOf(end) / width, and 0 <= b for kClassWidth.
    const std::uint32_t* block(std::int64_t b) const { return base_ + b * block_words_; }

    // The constants of divisor j. Precondition: -kFillBlocks * width <= j <= RootOf(end), and
    // 0 <= j for kClassWidth.
    std::uint32_t inverse(std::int64_t j) const;
    std::uint32_t mask(std::int64_t j) const;

    // The offset from 64c of the divisor in slot 0 <= k < 64 of a block of the class
    // arrangement (vector k / 8, lane k % 8).
    static constexpr int ClassOffset(int k) {
        const int v = k / 8;
        const int l = k % 8;
        return v < 4    ? 16 * v + 2 * l + 1
               : v < 6  ? 32 * (v - 4) + 4 * l + 2
               : v == 6 ? 8 * l + 4
                        : 8 * l;
    }

  private:
    // Where the inverse (which = 0) or the mask (which = 1) of divisor j lies, from base_.
    std::int64_t Index(std::int64_t j, int which) const;

    int width_;
    std::int64_t block_words_;
    std::vector<std::uint32_t> storage_;
    std::uint32_t* base_;  // block 0, within storage_
};

// The width of the table that a kernel reads: 1 (portable), 4 (SSE2), kClassWidth (AVX2),
// 16 (AVX-512).
int BlockWidth(Kernel kernel);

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
    const fast::DivisorTable table(end, fast::BlockWidth(kernel));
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
