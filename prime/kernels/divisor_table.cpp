// The preparation that the kernels share: the first divisor of a candidate, and the table of
// the divisibility test's constants.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "prime/kernels/divisor_table.h"

namespace prime::kernels {

namespace {

// The inverse of an odd d modulo 2^32, by Newton's iteration: d is its own inverse to 3 bits
// (d*d = 1 mod 8), and each step doubles the bits that are right: 3, 6, 12, 24, 48.
std::uint32_t InverseOfOdd(std::uint32_t d) {
    std::uint32_t x = d;
    for (int step = 0; step < 4; ++step) {
        x *= 2U - d * x;
    }
    return x;
}

}  // namespace

std::int64_t RootOf(std::int64_t i) {
    // The smallest k with i <= k*k + k; it lies in [0, 46341] for every Bound.
    std::int64_t low = 0;
    std::int64_t high = 46341;
    while (low < high) {
        const std::int64_t middle = (low + high) / 2;
        if (i <= LastWithRoot(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

DivisorTable::DivisorTable(Bound end, int width)
    : width_(width), block_words_(width == kClassWidth ? kClassBlockWords : 2 * width) {
    const std::int64_t root = RootOf(end);
    const std::int64_t fill = width_ == kClassWidth ? 0 : kFillBlocks;
    const std::int64_t blocks = fill + root / width_ + 1;
    // 16 more words than the blocks need, to start block 0 on a 64-byte boundary.
    storage_.assign(static_cast<std::size_t>(blocks * block_words_ + 16), 0U);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(storage_.data()) % 64 / 4;
    base_ = storage_.data() + (16 - misalignment) % 16 + fill * block_words_;
    for (std::int64_t j = -fill * width_; j < (root / width_ + 1) * width_; ++j) {
        std::uint32_t inverse = 1U;
        std::uint32_t mask = ~0U;
        if (2 <= j && j <= root) {
            const auto divisor = static_cast<std::uint32_t>(j);
            const int s = std::countr_zero(divisor);
            const std::uint32_t odd = divisor >> s;
            const int m = static_cast<int>(std::bit_width(odd)) - 1;
            inverse = InverseOfOdd(odd);
            mask = ((1U << s) - 1U) | ~((1U << (31 - m)) - 1U);
        }
        base_[Index(j, 0)] = inverse;
        base_[Index(j, 1)] = mask;
    }
    if (width_ == kClassWidth) {
        // The masks shared by the odd divisors, those = 2 mod 4 and those = 4 mod 8 of a block:
        // those of its divisors 64c + 1, 64c + 2 and 64c + 4.
        for (std::int64_t c = 1; c <= root / width_; ++c) {
            std::uint32_t* shared = base_ + c * block_words_ + kClassMasks;
            for (int k = 0; k < 3; ++k) {
                shared[k] = base_[Index(64 * c + (1 << k), 1)];
            }
        }
    }
}

std::int64_t DivisorTable::Index(std::int64_t j, int which) const {
    if (width_ == kClassWidth) {
        const std::int64_t c = j / 64;
        const auto o = static_cast<int>(j % 64);
        const int s = o == 0 ? 3 : std::min(std::countr_zero(static_cast<unsigned>(o)), 3);
        // The slot of offset o: inverts ClassOffset.
        const int k = s == 0   ? (o - 1) / 2
                      : s == 1 ? 32 + (o - 2) / 4
                      : s == 2 ? 48 + (o - 4) / 8
                               : 56 + o / 8;
        return c * block_words_ + which * 64 + k;
    }
    const std::int64_t b = j >= 0 ? j / width_ : -((width_ - 1 - j) / width_);
    return b * block_words_ + which * width_ + (j - b * width_);
}

std::uint32_t DivisorTable::inverse(std::int64_t j) const {
    return base_[Index(j, 0)];
}

std::uint32_t DivisorTable::mask(std::int64_t j) const {
    return base_[Index(j, 1)];
}

}  // namespace prime::kernels
