// The AVX2 kernel: vectors of 8 lanes, blocks of 128 divisors tested against one threshold.

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel.h"

// Everything from here to the end is compiled for AVX2, whatever the flags of the build: the
// walk and the trials alike, so that the walk inlines them (prime/kernels/walk.h).
#define PRIME_KERNEL_TARGET "avx2"
#include "prime/kernels/target_begin.h"

#include "prime/kernels/walk.h"

namespace prime::kernels {

namespace {

// A block of Layout::kSorted128 is 16 vectors of 8 slots: vectors 0-7 hold the odd divisors,
// 8-11 those with one factor 2, 12-13 two, 14 three, and vector 15 the rest, whose powers of
// two differ from lane to lane: 4, 4, 4, 4, 5, 5, 6 and, in lane 7, that of 128c.
constexpr int kVectors = 16;

[[gnu::always_inline]] inline __m256i Load(const void* words) {
    return _mm256_load_si256(static_cast<const __m256i*>(words));
}

// Vector v of the aligned stretch of words at `words`.
template <class Word>
[[gnu::always_inline]] inline __m256i LoadVector(const Word* words, int v) {
    return Load(words + std::ptrdiff_t{8} * v);
}

// The candidate rotated right by each vector's power of two (README.md: a divisor j = 2^s * d
// of the candidate i is found by the rotation of i by s and the inverse of d). The rotations by
// 0-3 are broadcast once per candidate; vector 15's, one per lane (kLastVectorShifts), once per
// candidate too, except for the candidates that 128 divides (kPerBlock), whose lane of 128c
// takes the exact power of two of each block.
template <bool kPerBlock>
class RotatedCandidate {
  public:
    explicit RotatedCandidate(std::uint32_t i)
        : candidate_(_mm256_set1_epi32(static_cast<int>(i))) {
        for (int s = 0; s < 4; ++s) {
            by_[s] = _mm256_set1_epi32(static_cast<int>(std::rotr(i, s)));
        }
        if constexpr (!kPerBlock) {
            mixed_ = Rotate(kLastVectorShifts<8>[1].data());
        }
    }

    // The multiplicand of vector v of block c.
    [[gnu::always_inline]] __m256i ForVector(int v, std::int64_t c) const {
        if (v < 8) {
            return by_[0];
        }
        if (v < 12) {
            return by_[1];
        }
        if (v < 14) {
            return by_[2];
        }
        if (v < 15) {
            return by_[3];
        }
        if constexpr (kPerBlock) {
            const int t = c == 0 ? 0 : 1 + std::countr_zero(static_cast<std::uint64_t>(c));
            return Rotate(kLastVectorShifts<8>[static_cast<std::size_t>(t)].data());
        } else {
            return mixed_;
        }
    }

  private:
    [[gnu::always_inline]] __m256i Rotate(const std::int32_t* shifts) const {
        const __m256i right = Load(shifts);
        const __m256i left = _mm256_sub_epi32(_mm256_set1_epi32(32), right);
        return _mm256_or_si256(_mm256_srlv_epi32(candidate_, right),
                               _mm256_sllv_epi32(candidate_, left));
    }

    __m256i candidate_;
    __m256i by_[4];
    __m256i mixed_;
};

// The products of the candidate with the inverses of block c, their smallest per lane, each
// product first passed through `mask` (block 0's masks, or NoMask).
template <class Rotated, class Mask>
[[gnu::always_inline]] inline __m256i SmallestProducts(const Rotated& x, const std::uint32_t* block,
                                                       std::int64_t c, Mask mask) {
    // Four running minimums: short chains of dependent minimums, and few registers.
    __m256i smallest[4];
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
        const __m256i product =
            mask(v, _mm256_mullo_epi32(x.ForVector(v, c), LoadVector(block, v)));
        smallest[v % 4] = v < 4 ? product : _mm256_min_epu32(smallest[v % 4], product);
    }
    return _mm256_min_epu32(_mm256_min_epu32(smallest[0], smallest[1]),
                            _mm256_min_epu32(smallest[2], smallest[3]));
}

[[gnu::always_inline]] inline bool AnyZero(__m256i values) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(values, _mm256_setzero_si256())) != 0;
}

// Leaves each product as it is: blocks c >= 1, tested against one threshold.
struct NoMask {
    [[gnu::always_inline]] __m256i operator()(int, __m256i product) const { return product; }
};

// The smallest and largest offset (kSlotOffsets) in each vector of a block.
constexpr auto kVectorOffsetRange = [] {
    std::array<std::array<std::int32_t, 2>, kVectors> range{};
    for (int v = 0; v < kVectors; ++v) {
        range[static_cast<std::size_t>(v)] = {1000, -1};
        for (int k = 8 * v; k < 8 * v + 8; ++k) {
            const std::int32_t offset = kSlotOffsets[static_cast<std::size_t>(k)];
            auto& [least, most] = range[static_cast<std::size_t>(v)];
            least = std::min(least, offset);
            most = std::max(most, offset);
        }
    }
    return range;
}();

// As SmallestProducts, for the divisors 128c .. 128c + limit only: a vector whose offsets all
// lie above limit is left out, and lanes above limit in the others get all ones, which neither
// test passes. How many vectors are left out changes only with r, so the branches are
// predicted.
template <class Rotated, class Mask>
[[gnu::always_inline]] inline __m256i SmallestProductsUpTo(const Rotated& x,
                                                           const std::uint32_t* block,
                                                           std::int64_t c, std::int64_t limit,
                                                           Mask mask) {
    const __m256i top = _mm256_set1_epi32(static_cast<int>(limit));
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i smallest[4] = {ones, ones, ones, ones};
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
        const auto& [lowest, highest] = kVectorOffsetRange[static_cast<std::size_t>(v)];
        if (lowest > limit) {
            continue;
        }
        __m256i product = mask(v, _mm256_mullo_epi32(x.ForVector(v, c), LoadVector(block, v)));
        if (highest > limit) {
            product = _mm256_or_si256(product,
                                      _mm256_cmpgt_epi32(LoadVector(kSlotOffsets.data(), v), top));
        }
        smallest[v % 4] = _mm256_min_epu32(smallest[v % 4], product);
    }
    return _mm256_min_epu32(_mm256_min_epu32(smallest[0], smallest[1]),
                            _mm256_min_epu32(smallest[2], smallest[3]));
}

// ~(2^(31 - L) - 1) for the divisors 128c .. 128c + 127 of block c >= 1, L = floor(log2 128c):
// a divisor of the block divides the candidate exactly when its product has none of these bits
// (is below 2^(31 - L)).
[[gnu::always_inline]] inline __m256i HighBitsOf(std::int64_t c) {
    const int l = 7 + static_cast<int>(std::bit_width(static_cast<std::uint64_t>(c))) - 1;
    return _mm256_set1_epi32(static_cast<int>(~((1U << (31 - l)) - 1U)));
}

// Per lane, zero when one of the lane's divisors divides the candidate, non-zero otherwise, so
// that the hits of blocks in different bands of floor(log2 j) combine by their minimum. Block 0,
// divisors 0 .. limit (limit <= 127): each slot with its own mask, as the floor(log2 j) of its
// divisors differ.
template <class Rotated>
[[gnu::always_inline]] inline __m256i ZeroBlockHits(const DivisorTable& table, const Rotated& x,
                                                    std::int64_t limit = 127) {
    const std::uint32_t* masks = table.first_block_masks();
    const auto masked = [masks](int v, __m256i product) {
        return _mm256_and_si256(product, LoadVector(masks, v));
    };
    if (limit >= 127) {
        return SmallestProducts(x, table.block(0), 0, masked);
    }
    return SmallestProductsUpTo(x, table.block(0), 0, limit, masked);
}

// As ZeroBlockHits, for the divisors 128c .. 128c + limit of block c >= 1: one mask,
// HighBitsOf(c), serves the smallest product of the block.
template <class Rotated>
[[gnu::always_inline]] inline __m256i BlockHits(const DivisorTable& table, const Rotated& x,
                                                std::int64_t c, std::int64_t limit = 127) {
    const __m256i smallest = limit >= 127
                                 ? SmallestProducts(x, table.block(c), c, NoMask{})
                                 : SmallestProductsUpTo(x, table.block(c), c, limit, NoMask{});
    return _mm256_and_si256(smallest, HighBitsOf(c));
}

// The steps: the block of r, its lanes above r shut out; then kShortSteps steps of one block,
// where most candidates that have a divisor below r meet it, so that little is tested past it;
// then steps of kLongStep blocks, so that the test and its branch weigh little, down to the
// last step, the blocks 3 or fewer .. 0. Which step a candidate takes at a block depends only
// on the block and its root, so that a walk cut at any block and resumed takes the same steps.
constexpr std::int64_t kShortSteps = 2;
constexpr std::int64_t kLongStep = 4;

// The tiles of the walk in groups: 32 blocks of 512 bytes, half of a first-level cache of 32 KB,
// so that the tile and the rest stay in it while the group's candidates walk it in turn.
constexpr std::int64_t kTileBlocks = 32;

class Avx2Trials {
  public:
    explicit Avx2Trials(const DivisorTable& table) : table_(table) {}

    // From here on a candidate's table, 72 blocks (36 KB) and more, outgrows a first-level cache
    // of 32 KB, and groups walk it in tiles (ListInTiles). Measured on an AMD EPYC (Zen 4 class),
    // tiles against single candidates: 0.91 at r = 4096 (16 KB), 0.97 at 8192 (32 KB), 1.02 at
    // 8800, 1.04 at 9216, 1.25-1.34 from 10^4 up to the top.
    static constexpr std::int64_t kTiledFromRoot = 128 * 72;

    // From the block that holds r down to block 0.
    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        std::int64_t c = root / 128;
        return Steps(static_cast<std::uint32_t>(i), root, c, 0);
    }

    // The candidates first .. first + count - 1 walk the table tile by tile from the top, each
    // tile by each candidate in turn, each candidate with exactly the steps of HasDivisor.
    std::uint64_t Survivors(std::int64_t first, const std::int64_t* roots, int count) const {
        std::int64_t next[64];  // the top block of each candidate's next step
        for (int k = 0; k < count; ++k) {
            next[k] = roots[k] / 128;
        }
        const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        std::uint64_t walking = all;
        std::uint64_t composite = 0;
        for (std::int64_t top = next[count - 1]; walking != 0; top -= kTileBlocks) {
            const std::int64_t low = std::max<std::int64_t>(top - (kTileBlocks - 1), 0);
            for (std::uint64_t left = walking; left != 0; left &= left - 1) {
                const int k = std::countr_zero(left);
                if (next[k] < low) {
                    continue;
                }
                const std::uint64_t bit = std::uint64_t{1} << k;
                if (Steps(static_cast<std::uint32_t>(first + k), roots[k], next[k], low)) {
                    composite |= bit;
                    walking &= ~bit;
                } else if (next[k] < 0) {
                    walking &= ~bit;
                }
            }
        }
        return all & ~composite;
    }

  private:
    // The steps of candidate i, of root `root`, from the one whose top block is c while c >= low
    // (the last may reach below low): true at the first that holds a divisor of i, else false
    // with c left at the top block of the next step, -1 after block 0.
    [[gnu::always_inline]] bool Steps(std::uint32_t i, std::int64_t root, std::int64_t& c,
                                      std::int64_t low) const {
        if (i % 128 != 0) {
            return Steps(RotatedCandidate<false>(i), root, c, low);
        }
        return Steps(RotatedCandidate<true>(i), root, c, low);
    }

    template <class Rotated>
    [[gnu::always_inline]] bool Steps(const Rotated& x, std::int64_t root, std::int64_t& c,
                                      std::int64_t low) const {
        const std::int64_t first = root / 128;
        if (c == first) {
            const std::int64_t limit = root - 128 * c;
            if (AnyZero(c == 0 ? ZeroBlockHits(table_, x, limit)
                               : BlockHits(table_, x, c, limit))) {
                return true;
            }
            --c;
        }
        for (; c > first - 1 - kShortSteps && c >= 0 && c >= low; --c) {
            if (AnyZero(c == 0 ? ZeroBlockHits(table_, x) : BlockHits(table_, x, c))) {
                return true;
            }
        }
        for (; c >= kLongStep && c >= low; c -= kLongStep) {
            __m256i hits = BlockHits(table_, x, c);
            for (std::int64_t k = 1; k < kLongStep; ++k) {
                hits = _mm256_min_epu32(hits, BlockHits(table_, x, c - k));
            }
            if (AnyZero(hits)) {
                return true;
            }
        }
        if (c >= 0 && c >= low) {
            // The last step: blocks c .. 0, c < kLongStep.
            __m256i hits = ZeroBlockHits(table_, x);
            for (std::int64_t b = 1; b <= c; ++b) {
                hits = _mm256_min_epu32(hits, BlockHits(table_, x, b));
            }
            c = -1;
            return AnyZero(hits);
        }
        return false;
    }

    const DivisorTable& table_;
};

}  // namespace

void ListAvx2(const DivisorTable& table, Bound start, Bound end, LineSink sink) {
    ListInTiles(Avx2Trials(table), start, end, sink);
}

}  // namespace prime::kernels

#include "prime/kernels/target_end.h"
