// The constants of the kernels' divisibility test, prepared once per listing, and the first
// divisor of a candidate found with integers only.
#pragma once

#include <cstdint>
#include <vector>

#include "prime/types.h"

namespace prime::kernels {

// The divisor that the trials of candidate i start from, found with integers only: the k with
// k*k - k < i <= k*k + k, which is the nearest whole number to the square root of i (the root
// of a whole number is never an exact half). 0 for i = 0. Precondition: 0 <= i.
std::int64_t RootOf(std::int64_t i);

// The last candidate whose trials start from k: k*k + k. The first divisor steps from k to
// k + 1 exactly when the candidate passes this value. Precondition: 0 <= k <= 46341.
constexpr std::int64_t LastWithRoot(std::int64_t k) {
    return k * k + k;
}

// The constants of the divisibility test for every divisor 2..RootOf(end), prepared once per
// listing. For a divisor j = 2^s * d with d odd, inverse(j) is the inverse of d modulo 2^32 and
// mask(j) = (2^s - 1) | (2^32 - 2^(31 - floor(log2 d))); then, for 0 <= i < 2^31,
//     j divides i  exactly when  (i * inverse(j) mod 2^32) & mask(j) == 0.
// The proof is in prime/kernels/README.md.
//
// Two arrangements serve the kernels, chosen by `width`:
//  - width 1, 4 or 16: blocks of `width` consecutive divisors, block b holding the inverses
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

    // Precondition: 0 <= end; width is 1, 4, 16 or kClassWidth.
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

}  // namespace prime::kernels
