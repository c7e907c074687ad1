// The constants of the kernels' divisibility tests, prepared once per listing, and the tables of
// the slots that the vector kernels' steps index. The tests and their proofs are in
// prime/kernels/README.md.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "prime/types.h"

namespace prime::kernels {

// The inverse of an odd d modulo 2^32.
std::uint32_t InverseOfOdd(std::uint32_t d);

// The two arrangements of the table, one per kind of kernel.
enum class Layout {
    // Blocks of 4 consecutive divisors 4b .. 4b + 3: their 4 inverses, then their 4 masks, for
    // the test by mask on the candidate itself. kFillBlocks blocks of fillers below block 0.
    // For the portable and the SSE2 kernels.
    kByMask4,
    // Blocks of 128 consecutive divisors 128c .. 128c + 127. From block 1 on, for the test by
    // threshold on the candidate rotated by each divisor's power of two: the 128 inverses of the
    // divisors' odd parts, in slots sorted by that power (SortedOffset), so that a vector of 8
    // or 16 slots needs one rotation of the candidate, except the last vector. Block 0, whose
    // divisors differ in floor(log2 j), is tested by mask on the candidate itself: the inverses
    // of divisors 0 .. 127 in that order, and before them their masks (first_block_masks). For
    // the AVX2 and the AVX-512 kernels.
    kByThreshold128,
};

// Fills in the inverses of blocks 1 .. root / 128 of a table of Layout::kByThreshold128 whose
// block 0 starts at block_zero and whose every word holds 1: the inverse of the odd part of
// each divisor 128c + kSlotOffsets[k] <= root in slot k of block c, as InverseOfOdd gives it;
// the words of the divisors above root stay 1. Each vector kernel has its own (FillInverses in
// entry_points.h), a vector of inverses at a time, which makes the table of a listing near the
// top of the range about nine times as fast as one by one (README.md, "Files").
using BlockInverses = void (*)(std::uint32_t* block_zero, std::int64_t root);

class DivisorTable {
  public:
    static constexpr std::int64_t kFillBlocks = 4;
    static constexpr int kSortedWidth = 128;

    // Precondition: 0 <= end. fill, for Layout::kByThreshold128 only, makes the inverses of
    // blocks 1 on; without it (nullptr) the constructor makes them one by one.
    DivisorTable(Bound end, Layout layout, BlockInverses fill = nullptr);
    DivisorTable(const DivisorTable&) = delete;
    DivisorTable& operator=(const DivisorTable&) = delete;

    Layout layout() const { return layout_; }

    // RootOf(end): the largest divisor that the table serves.
    std::int64_t root() const { return root_; }

    // Block b, aligned to 64 bytes. kByMask4: -kFillBlocks <= b <= root() / 4, 8 words.
    // kByThreshold128: 0 <= b <= root() / 128, 128 words.
    const std::uint32_t* block(std::int64_t b) const { return base_ + b * block_words_; }

    // kByThreshold128: the 128 masks of block 0, of divisors 0 .. 127 in that order, aligned to
    // 64 bytes.
    const std::uint32_t* first_block_masks() const { return base_ - kSortedWidth; }

    // The constants of divisor j as stored. Precondition: kByMask4: -4 * kFillBlocks <= j <
    // 4 * (root() / 4 + 1); kByThreshold128: 0 <= j < 128 * (root() / 128 + 1), and j < 128 for
    // mask().
    std::uint32_t inverse(std::int64_t j) const { return base_[Index(j)]; }
    std::uint32_t mask(std::int64_t j) const;

    // The offset from 128c of the divisor in slot 0 <= k < 128 of block c >= 1 of kByThreshold128:
    // slots 0-63 hold the offsets 2^0 * odd, 64-95 the 2^1 * odd, 96-111 the 2^2 * odd, and so
    // on, down to slot 126 (offset 64) and slot 127 (offset 0, the divisor 128c).
    static constexpr int SortedOffset(int k) {
        for (int s = 0; s < 7; ++s) {
            if (k < kSortedStarts[static_cast<std::size_t>(s) + 1]) {
                return (2 * (k - kSortedStarts[static_cast<std::size_t>(s)]) + 1) << s;
            }
        }
        return 0;
    }

    // The power of two in the divisor of slot k, 2^s with s = SortedShift(k), for k < 127;
    // for slot 127 it is 7 plus that of c (for c >= 1).
    static constexpr int SortedShift(int k) {
        int s = 0;
        while (s < 7 && k >= kSortedStarts[static_cast<std::size_t>(s) + 1]) {
            ++s;
        }
        return s;
    }

  private:
    // The first slot of each power of two 2^0 .. 2^6 in a block of kByThreshold128, and of 128c.
    static constexpr std::array<int, 8> kSortedStarts = {0, 64, 96, 112, 120, 124, 126, 127};

    // Where the inverse of divisor j lies, from base_.
    std::int64_t Index(std::int64_t j) const;

    Layout layout_;
    std::int64_t root_;
    std::int64_t block_words_;
    std::vector<std::uint32_t> storage_;
    std::uint32_t* base_;  // block 0, within storage_
};

// The offset from 128c of the divisor in each slot of a block of Layout::kByThreshold128, in
// slot order: a vector kernel compares a vector of it with r - 128c to shut out the lanes above
// r in the block of r.
alignas(64) inline constexpr std::array<std::int32_t, 128> kSlotOffsets = [] {
    std::array<std::int32_t, 128> offsets{};
    for (int k = 0; k < 128; ++k) {
        offsets[static_cast<std::size_t>(k)] = DivisorTable::SortedOffset(k);
    }
    return offsets;
}();

// The power of two in the divisor of each slot of a block of Layout::kByThreshold128, in slot
// order (SortedShift), and 7 for slot 127, whose divisor 128c holds 2^7 times the powers of two
// of c besides.
alignas(64) inline constexpr std::array<std::uint32_t, 128> kSlotShifts = [] {
    std::array<std::uint32_t, 128> shifts{};
    for (int k = 0; k < 128; ++k) {
        shifts[static_cast<std::size_t>(k)] =
            static_cast<std::uint32_t>(k < 127 ? DivisorTable::SortedShift(k) : 7);
    }
    return shifts;
}();

// The smallest and largest offset (kSlotOffsets) in each vector of kLanes slots of a block, so
// that a kernel can leave out the vectors of the block of r that lie wholly above r.
template <std::size_t kLanes>
inline constexpr auto kVectorOffsetRange = [] {
    std::array<std::array<std::int32_t, 2>, 128 / kLanes> range{};
    for (std::size_t v = 0; v < 128 / kLanes; ++v) {
        range[v] = {1000, -1};
        for (std::size_t k = kLanes * v; k < kLanes * (v + 1); ++k) {
            range[v][0] = std::min(range[v][0], kSlotOffsets[k]);
            range[v][1] = std::max(range[v][1], kSlotOffsets[k]);
        }
    }
    return range;
}();

// The vectors of kLanes slots of a block from 1 on in the order of their smallest offsets, so
// that the vectors of the block of r that reach r are the first VectorsReaching(r - 128c) of
// them.
template <std::size_t kLanes>
inline constexpr auto kVectorsByLowest = [] {
    std::array<int, 128 / kLanes> order{};
    for (std::size_t v = 0; v < order.size(); ++v) {
        order[v] = static_cast<int>(v);
    }
    const auto lowest = [](int v) {
        return kVectorOffsetRange<kLanes>[static_cast<std::size_t>(v)][0];
    };
    for (std::size_t k = 1; k < order.size(); ++k) {  // insertion sort, stable
        for (std::size_t j = k; j > 0 && lowest(order[j]) < lowest(order[j - 1]); --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    return order;
}();

// How many vectors of kLanes slots of a block from 1 on hold an offset of at most limit.
template <std::size_t kLanes>
constexpr int VectorsReaching(std::int64_t limit) {
    int count = 0;
    for (const auto& [lowest, highest] : kVectorOffsetRange<kLanes>) {
        count += lowest <= limit ? 1 : 0;
    }
    return count;
}

// The bits that no product of a divisor of block c >= 1 of Layout::kByThreshold128 reaches when
// the divisor divides the candidate, by bit_width(c) (1 .. 9 for every block of a table): the
// divisors 128c .. 128c + 127 share L = floor(log2 128c) = 6 + bit_width(c), and a divisor
// divides exactly when its product is below 2^(31 - L), so has none of the bits ~(2^(31 - L) - 1)
// (README.md).
inline constexpr auto kBlockHighBits = [] {
    std::array<std::uint32_t, 10> bits{};
    for (int w = 1; w < 10; ++w) {
        bits[static_cast<std::size_t>(w)] = ~((1U << (31 - (6 + w))) - 1U);
    }
    return bits;
}();

// kBlockHighBits of block c. Precondition: 1 <= c < 512.
constexpr std::uint32_t BlockHighBits(std::int64_t c) {
    return kBlockHighBits[static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(c)))];
}

// The largest product that passes the test of block c >= 1, 2^(31 - L) - 1 = ~kBlockHighBits,
// by bit_width(c) as kBlockHighBits: a divisor of the block divides exactly when its product is
// at most this.
inline constexpr auto kBlockLargestPassing = [] {
    std::array<std::uint32_t, kBlockHighBits.size()> largest{};
    for (std::size_t w = 1; w < largest.size(); ++w) {
        largest[w] = ~kBlockHighBits[w];
    }
    return largest;
}();

// How far each lane of the last vector of kLanes slots of a block c >= 1 (slots 128 - kLanes ..
// 127) rotates the candidate, the one vector whose lanes differ in their power of two: row t
// for the blocks c with t = countr_zero(c) <= 8, whose slot 127 holds 128c = 2^(7 + t) * odd.
// Every other vector of kLanes slots (8 or 16) holds one power of two throughout.
inline constexpr int kLastVectorRows = 9;
template <std::size_t kLanes>
alignas(64) inline constexpr auto kLastVectorShifts = [] {
    std::array<std::array<std::int32_t, kLanes>, kLastVectorRows> shifts{};
    for (int t = 0; t < kLastVectorRows; ++t) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const int slot = static_cast<int>(128 - kLanes + k);
            shifts[static_cast<std::size_t>(t)][k] =
                slot < 127 ? DivisorTable::SortedShift(slot) : 7 + t;
        }
    }
    return shifts;
}();

// Block 1's divisors 128 .. 255 in their own order, one a lane: the inverse of each one's odd
// part, and its power of two, by which its lane rotates the candidate (README.md, "Block 1 in
// consecutive divisors"). All lie between 2^7 and 2^8, so one threshold
// serves them.
struct alignas(64) ConsecutiveDivisors {
    std::array<std::uint32_t, 128> inverses;
    std::array<std::uint32_t, 128> shifts;
};

inline constexpr ConsecutiveDivisors kBlockOneInOrder = [] {
    ConsecutiveDivisors divisors{};
    for (std::size_t k = 0; k < divisors.inverses.size(); ++k) {
        const auto j = static_cast<std::uint32_t>(128 + k);
        const auto s = static_cast<std::uint32_t>(std::countr_zero(j));
        const std::uint32_t d = j >> s;
        std::uint32_t inverse = d;  // right in its low 3 bits: d * d = 1 mod 8 for an odd d
        for (int step = 0; step < 4; ++step) {
            inverse *= 2U - d * inverse;  // each Newton step doubles the bits that are right
        }
        divisors.inverses[k] = inverse;
        divisors.shifts[k] = s;
    }
    return divisors;
}();

}  // namespace prime::kernels
