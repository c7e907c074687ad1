// The preparation that the kernels share: the table of the divisibility tests' constants.

#include "prime/kernels/divisor_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "prime/root.h"

namespace prime::kernels {

std::uint32_t InverseOfOdd(std::uint32_t d) {
    // (3d) XOR 2 is the inverse of d to 5 bits (d*d = 1 mod 8 gives it, checked for every odd d
    // mod 32), and each Newton step doubles the bits that are right: 5, 10, 20, 40.
    std::uint32_t x = (3U * d) ^ 2U;
    for (int step = 0; step < 3; ++step) {
        x *= 2U - d * x;
    }
    return x;
}

namespace {

// The high bits that a quotient by a divisor j with floor(log2 j) = l never reaches below 2^31:
// every bit from 31 - l up.
std::uint32_t HighMask(int l) {
    return ~((1U << (31 - l)) - 1U);
}

}  // namespace

DivisorTable::DivisorTable(Bound end, Layout layout, BlockInverses fill)
    : layout_(layout),
      root_(RootOf(end)),
      block_words_(layout == Layout::kByMask4 ? 8 : kSortedWidth) {
    const bool by_mask = layout_ == Layout::kByMask4;
    const std::int64_t width = by_mask ? 4 : kSortedWidth;
    const std::int64_t blocks = root_ / width + 1;
    // kByMask4: the fillers below block 0; kByThreshold128: the masks of block 0.
    const std::int64_t before = by_mask ? kFillBlocks * block_words_ : kSortedWidth;
    // Fillers everywhere first, for j < 2 and above the root: inverse 1 and mask all ones,
    // which no candidate with trials (i >= 3) passes by mask: i * 1 & ~0 = i != 0. (The kernels
    // shut out the lanes above the root.) Then only the root's divisors take an inverse, so that
    // a short listing low down makes its table quickly. 16 more words than the blocks need, to
    // start block 0 on a 64-byte boundary.
    storage_.assign(static_cast<std::size_t>(before + blocks * block_words_ + 16), 1U);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(storage_.data()) % 64 / 4;
    base_ = storage_.data() + (16 - misalignment) % 16 + before;
    if (by_mask) {
        for (std::int64_t b = -kFillBlocks; b < blocks; ++b) {
            std::fill_n(base_ + b * block_words_ + 4, 4, ~0U);
        }
    } else {
        std::fill_n(base_ - kSortedWidth, kSortedWidth, ~0U);
    }
    // With a fill, the loop makes block 0 only.
    const bool filled = fill != nullptr && !by_mask;
    if (filled) {
        fill(base_, root_);
    }
    const std::int64_t last = filled ? std::min<std::int64_t>(root_, kSortedWidth - 1) : root_;
    for (std::int64_t j = 2; j <= last; ++j) {
        const auto divisor = static_cast<std::uint32_t>(j);
        const int s = std::countr_zero(divisor);
        const std::uint32_t odd = divisor >> s;
        base_[Index(j)] = InverseOfOdd(odd);
        // The mask of the test by mask: kByMask4's blocks and kByThreshold128's block 0.
        if (by_mask || j < kSortedWidth) {
            base_[Index(j) + (by_mask ? 4 : -kSortedWidth)] =
                ((1U << s) - 1U) | HighMask(static_cast<int>(std::bit_width(odd)) - 1);
        }
    }
}

std::int64_t DivisorTable::Index(std::int64_t j) const {
    if (layout_ == Layout::kByMask4) {
        const std::int64_t b = j >= 0 ? j / 4 : -((3 - j) / 4);
        return b * block_words_ + (j - 4 * b);
    }
    const std::int64_t c = j / kSortedWidth;
    const auto o = static_cast<unsigned>(j % kSortedWidth);
    if (c == 0) {
        return j;  // block 0 in the divisors' order
    }
    if (o == 0) {
        return c * block_words_ + kSortedStarts[7];
    }
    const int s = std::countr_zero(o);
    return c * block_words_ + kSortedStarts[static_cast<std::size_t>(s)] + (o >> (s + 1));
}

std::uint32_t DivisorTable::mask(std::int64_t j) const {
    return layout_ == Layout::kByMask4 ? base_[Index(j) + 4] : base_[Index(j) - kSortedWidth];
}

}  // namespace prime::kernels
