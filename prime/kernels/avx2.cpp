// The AVX2 kernel: vectors of 8 lanes, blocks of 128 divisors tested against one threshold.

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/entry_points.h"
#include "prime/kernels/step_roots.h"
#include "prime/line_sink.h"
#include "prime/root.h"

// Everything from here to the end is compiled for AVX2, whatever the flags of the build: the
// walk and the trials alike, so that the walk inlines them (prime/kernels/walk.h).
#define PRIME_KERNEL_NAMESPACE avx2
#define PRIME_KERNEL_TARGET "avx2"
#include "prime/kernels/target_begin.h"

#include "prime/kernels/block_inverses.h"
#include "prime/kernels/eight_lanes.h"
#include "prime/kernels/threshold_steps.h"
#include "prime/kernels/walk.h"

namespace {

// A block c >= 1 of Layout::kByThreshold128 is 16 vectors of 8 slots: vectors 0-7 hold the odd
// divisors, 8-11 those with one factor 2, 12-13 two, 14 three, and vector 15 the rest, whose
// powers of two differ from lane to lane: 4, 4, 4, 4, 5, 5, 6 and, in lane 7, that of 128c.
// Block 0 is 16 vectors of 8 consecutive divisors.
constexpr int kLanes = 8;
constexpr int kVectors = 16;

struct Avx2Blocks;
using Eight = EightLanes<Avx2Blocks>;

// The candidate, and the candidate rotated right by each vector's power of two for the blocks
// from 1 on (README.md: a divisor j = 2^s * d of the candidate i is found by the rotation of i
// by s and the inverse of d). The rotations by 0-3 are broadcast once per candidate; vector
// 15's, one per lane (kLastVectorShifts), once per candidate too, except for the candidates
// that 128 divides (kPerBlock), whose lane of 128c takes the exact power of two of each block.
template <bool kPerBlock>
class RotatedCandidate {
  public:
    explicit RotatedCandidate(std::uint32_t i)
        : candidate_(_mm256_set1_epi32(static_cast<int>(i))) {
        by_[0] = candidate_;
        for (int s = 1; s < 4; ++s) {
            by_[s] = _mm256_set1_epi32(static_cast<int>(std::rotr(i, s)));
        }
        if constexpr (!kPerBlock) {
            mixed_ = Rotate(kLastVectorShifts<kLanes>[0].data());
        }
    }

    // The candidate in every lane, as block 0 tests it.
    PRIME_KERNEL_INLINE __m256i Unrotated() const { return candidate_; }

    // The multiplicand of vector v of block c >= 1.
    PRIME_KERNEL_INLINE __m256i ForVector(int v, std::int64_t c) const {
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
            const int t = std::countr_zero(static_cast<std::uint64_t>(c));
            return Rotate(kLastVectorShifts<kLanes>[static_cast<std::size_t>(t)].data());
        } else {
            return mixed_;
        }
    }

  private:
    PRIME_KERNEL_INLINE __m256i Rotate(const std::int32_t* shifts) const {
        const __m256i right = Eight::Load(shifts);
        const __m256i left = _mm256_sub_epi32(_mm256_set1_epi32(32), right);
        return _mm256_or_si256(_mm256_srlv_epi32(candidate_, right),
                               _mm256_sllv_epi32(candidate_, left));
    }

    __m256i candidate_;
    __m256i by_[4];
    __m256i mixed_;
};

// The products of the candidate with the inverses of block c >= 1, their smallest per lane.
template <class Rotated>
PRIME_KERNEL_INLINE inline __m256i SmallestProducts(const Rotated& x, const std::uint32_t* block,
                                                    std::int64_t c) {
    return Eight::SmallestOfEach<kVectors>(
        [&](int v) { return _mm256_mullo_epi32(x.ForVector(v, c), Eight::LoadVector(block, v)); });
}

// As SmallestProducts, for the divisors 128c .. 128c + limit only: a vector whose offsets all
// lie above limit is left out, and lanes above limit in the others get all ones, which the
// test does not pass. How many vectors are left out changes only with r, so the branches are
// predicted.
template <class Rotated>
PRIME_KERNEL_INLINE inline __m256i SmallestProductsUpTo(const Rotated& x,
                                                        const std::uint32_t* block, std::int64_t c,
                                                        std::int64_t limit) {
    const __m256i top = _mm256_set1_epi32(static_cast<int>(limit));
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i smallest[4] = {ones, ones, ones, ones};
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
        const auto& [lowest, highest] = kVectorOffsetRange<kLanes>[static_cast<std::size_t>(v)];
        if (lowest > limit) {
            continue;
        }
        __m256i product = _mm256_mullo_epi32(x.ForVector(v, c), Eight::LoadVector(block, v));
        if (highest > limit) {
            product = _mm256_or_si256(
                product, _mm256_cmpgt_epi32(Eight::LoadVector(kSlotOffsets.data(), v), top));
        }
        smallest[v % 4] = _mm256_min_epu32(smallest[v % 4], product);
    }
    return Eight::SmallestOf(smallest);
}

// kBlockHighBits of block c >= 1, broadcast: read from memory, the broadcast is a load alone.
PRIME_KERNEL_INLINE inline __m256i HighBitsOf(std::int64_t c) {
    return _mm256_set1_epi32(static_cast<int>(BlockHighBits(c)));
}

// The blocks as ThresholdSteps (threshold_steps.h) tests them; block 0 and the vectors
// themselves as EightLanes (eight_lanes.h) has them.
struct Avx2Blocks : Eight {
    template <bool kPerBlock>
    using Rotated = RotatedCandidate<kPerBlock>;
    // The roots below 128 take the vectors of eight lanes of block 0 anyway.
    using Narrow = Avx2Blocks;
    static constexpr std::int64_t kNarrowBelow = 0;

    // Steps of 4 blocks: 512 divisors per test and branch. Long steps of 2 or 8 blocks measured
    // no faster (MEASUREMENTS.md, "Short and long steps, inlining, prefetching").
    static constexpr std::int64_t kLongStep = 4;
    // From the regimes' split_from, the groups' first step ends at the middle block f / 2
    // (MEASUREMENTS.md, "Zen 5: the regimes' roots per processor").
    static constexpr std::int64_t kSplitNum = 1;
    static constexpr std::int64_t kSplitDen = 2;

    // The candidates go one by one: in pairs, the two candidates' rotations and minimums
    // outgrow the 16 registers, and the walk alone was slower (MEASUREMENTS.md, "Pairs, forced
    // inlining, and the host's other thread").
    static constexpr bool kPairs = false;

    // Block 1's divisors 128 .. r in vectors of 8 consecutive divisors (kBlockOneInOrder), where
    // the regimes say so, each lane rotating the candidate by its own power of two.
    static constexpr bool kConsecutiveBlockOne = true;

    // The divisors 128 .. 128 + limit in kCount vectors of consecutive divisors, 8 (kCount - 1) <=
    // limit < 8 kCount.
    template <int kCount>
    class ConsecutiveBlockOne {
      public:
        explicit ConsecutiveBlockOne(std::int64_t limit)
            : last_above_(_mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(static_cast<int>(
                                                 limit - std::int64_t{kLanes} * (kCount - 1))))) {}

        // The residues of those divisors for `candidate`, in every lane, each lane rotating it by
        // its own divisor's power of two.
        PRIME_KERNEL_INLINE __m256i Residues(__m256i candidate) const {
            const __m256i smallest = Eight::SmallestOfEach<kCount>([&](int v) {
                const __m256i right = Eight::LoadVector(kBlockOneInOrder.shifts.data(), v);
                const __m256i left = _mm256_sub_epi32(_mm256_set1_epi32(32), right);
                const __m256i rotated = _mm256_or_si256(_mm256_srlv_epi32(candidate, right),
                                                        _mm256_sllv_epi32(candidate, left));
                const __m256i product = _mm256_mullo_epi32(
                    rotated, Eight::LoadVector(kBlockOneInOrder.inverses.data(), v));
                return v == kCount - 1 ? _mm256_or_si256(product, last_above_) : product;
            });
            return _mm256_and_si256(smallest, HighBitsOf(1));
        }

      private:
        __m256i last_above_;
    };

    // The vectors of block c >= 1 that reach 128c + limit, the first kCount in
    // kVectorsByLowest's order, made ready once for a run of candidates of one root. In each
    // vector of one power of two, a lane whose divisor lies above the limit takes the inverse of
    // the vector's lane 0, the lowest, so that it repeats that lane's trial instead of needing an
    // OR a candidate to shut it out; the last vector, whose lanes differ in their powers of two,
    // keeps the OR.
    template <int kCount>
    class FirstBlock {
      public:
        FirstBlock(const DivisorTable& table, std::int64_t c, std::int64_t limit) : c_(c) {
            const std::uint32_t* block = table.block(c);
            const __m256i top = _mm256_set1_epi32(static_cast<int>(limit));
            for (int k = 0; k < kCount; ++k) {
                const int v = Vector(k);
                const __m256i above =
                    _mm256_cmpgt_epi32(Eight::LoadVector(kSlotOffsets.data(), v), top);
                const __m256i inverses = Eight::LoadVector(block, v);
                if (v == kVectors - 1) {
                    inverses_[k] = inverses;
                    last_above_ = above;
                } else {
                    const __m256i lowest =
                        _mm256_set1_epi32(static_cast<int>(block[std::ptrdiff_t{kLanes} * v]));
                    inverses_[k] = _mm256_blendv_epi8(inverses, lowest, above);
                }
            }
        }

        // As Residues, for these vectors.
        template <class X>
        PRIME_KERNEL_INLINE __m256i Residues(const X& x) const {
            const __m256i smallest = Eight::SmallestOfEach<kCount>([&](int k) {
                const int v = Vector(k);
                const __m256i product = _mm256_mullo_epi32(x.ForVector(v, c_), inverses_[k]);
                return v == kVectors - 1 ? _mm256_or_si256(product, last_above_) : product;
            });
            return _mm256_and_si256(smallest, HighBitsOf(c_));
        }

      private:
        static constexpr int Vector(int k) {
            return kVectorsByLowest<static_cast<std::size_t>(kLanes)>[static_cast<std::size_t>(k)];
        }

        __m256i inverses_[static_cast<std::size_t>(kCount)];
        __m256i last_above_ = _mm256_setzero_si256();
        std::int64_t c_;
    };

    // Block c >= 1: one mask, HighBitsOf(c), serves the smallest product of the block.
    template <class X>
    PRIME_KERNEL_INLINE static __m256i Residues(const DivisorTable& table, const X& x,
                                                std::int64_t c, std::int64_t limit) {
        const __m256i smallest = limit >= 127 ? SmallestProducts(x, table.block(c), c)
                                              : SmallestProductsUpTo(x, table.block(c), c, limit);
        return _mm256_and_si256(smallest, HighBitsOf(c));
    }
};

}  // namespace

void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes) {
    ListInGroups(ThresholdSteps<Avx2Blocks>(table, regimes), start, end, sink);
}

void FillInverses(std::uint32_t* block_zero, std::int64_t root) {
    using Lanes = std::uint32_t __attribute__((vector_size(32)));
    FillBlockInverses<Lanes>(block_zero, root);
}

#include "prime/kernels/target_end.h"
