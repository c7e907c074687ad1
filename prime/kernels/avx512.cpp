// The AVX-512 kernel: vectors of 16 lanes, blocks of 128 divisors tested against one threshold,
// the lanes shut out and the result read through mask registers.
//
// This file is compiled twice. In the library, natively, for processors with AVX-512F (the
// dispatch asks the processor). In the tests, a second time with PRIME_AVX512_SIMDE defined,
// against SIMDe's portable implementation of the same intrinsics, as avx512_simde::ListRange
// (tests/kernels_test.cpp): so that its logic is tested on every processor, including those
// that could never run it natively. Use only intrinsics that SIMDe implements (the tests'
// build fails otherwise).

#if defined(PRIME_AVX512_SIMDE)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#else
#include <immintrin.h>
#endif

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

// Everything from here to the end is compiled for AVX-512F, whatever the flags of the build:
// the walk and the trials alike, so that the walk inlines them (prime/kernels/walk.h). The
// SIMDe build needs no target: it runs on any processor. Each build has a namespace of its own.
#if defined(PRIME_AVX512_SIMDE)
#define PRIME_KERNEL_NAMESPACE avx512_simde
#else
#define PRIME_KERNEL_NAMESPACE avx512
#define PRIME_KERNEL_TARGET "avx512f"
#endif
#include "prime/kernels/target_begin.h"

#include "prime/kernels/block_inverses.h"
#include "prime/kernels/eight_lanes.h"
#include "prime/kernels/threshold_steps.h"
#include "prime/kernels/walk.h"

namespace {

// A mask register's 16 lanes.
using ZmmLanes = std::uint16_t;

// A block c >= 1 of Layout::kByThreshold128 is 8 vectors of 16 slots: vectors 0-3 hold the odd
// divisors, 4-5 those with one factor 2, 6 two, and vector 7 the rest, whose powers of two
// differ from lane to lane: 3 (8 lanes), 4 (4), 5 (2), 6 and, in lane 15, that of 128c. Block 0
// is 8 vectors of 16 consecutive divisors.
constexpr int kZmmLanes = 16;
constexpr int kVectors = 8;

PRIME_KERNEL_INLINE inline __m512i Load(const void* words) {
    return _mm512_load_si512(words);
}

// Vector v of the aligned stretch of words at `words`.
template <class Word>
PRIME_KERNEL_INLINE inline __m512i LoadVector(const Word* words, int v) {
    return Load(words + std::ptrdiff_t{kZmmLanes} * v);
}

// The candidate, and the candidate rotated right by each vector's power of two for the blocks
// from 1 on (README.md: a divisor j = 2^s * d of the candidate i is found by the rotation of i
// by s and the inverse of d). The rotations by 0-2 are broadcast once per candidate; vector 7's,
// one per lane (kLastVectorShifts), with one vprorvd once per candidate too, except for the
// candidates that 128 divides (kPerBlock), whose lane of 128c takes the exact power of two of
// each block.
template <bool kPerBlock>
class RotatedCandidate {
  public:
    explicit RotatedCandidate(std::uint32_t i)
        : candidate_(_mm512_set1_epi32(static_cast<int>(i))) {
        by_[0] = candidate_;
        for (int s = 1; s < 3; ++s) {
            by_[s] = _mm512_set1_epi32(static_cast<int>(std::rotr(i, s)));
        }
        if constexpr (!kPerBlock) {
            mixed_ = _mm512_rorv_epi32(candidate_, Load(kLastVectorShifts<kZmmLanes>[0].data()));
        }
    }

    // The candidate in every lane, as block 0 tests it.
    PRIME_KERNEL_INLINE __m512i Unrotated() const { return candidate_; }

    // The multiplicand of vector v of block c >= 1.
    PRIME_KERNEL_INLINE __m512i ForVector(int v, std::int64_t c) const {
        if (v < 4) {
            return by_[0];
        }
        if (v < 6) {
            return by_[1];
        }
        if (v < 7) {
            return by_[2];
        }
        if constexpr (kPerBlock) {
            const int t = std::countr_zero(static_cast<std::uint64_t>(c));
            return _mm512_rorv_epi32(
                candidate_, Load(kLastVectorShifts<kZmmLanes>[static_cast<std::size_t>(t)].data()));
        } else {
            return mixed_;
        }
    }

  private:
    __m512i candidate_;
    __m512i by_[3];
    __m512i mixed_;
};

// The smallest per lane of product(0) .. product(kCount - 1), in up to two chains of minimums,
// each started by its first product rather than by all ones, which would cost a minimum a chain.
template <int kCount, class Product>
PRIME_KERNEL_INLINE inline __m512i SmallestOfEach(const Product& product) {
    static_assert(kCount >= 1);
    if constexpr (kCount == 1) {
        return product(0);
    } else {
        __m512i smallest[2];
#pragma GCC unroll 16
        for (int k = 0; k < kCount; ++k) {
            const __m512i p = product(k);
            smallest[k % 2] = k < 2 ? p : _mm512_min_epu32(smallest[k % 2], p);
        }
        return _mm512_min_epu32(smallest[0], smallest[1]);
    }
}

// A vector that the compiler must keep in a register, so that the two multiplies that share it
// share its one load rather than each folding the load into itself.
PRIME_KERNEL_INLINE inline __m512i Held(__m512i value) {
#if !defined(PRIME_AVX512_SIMDE)  // SIMDe's vectors are no registers to hold
    asm("" : "+v"(value));
#endif
    return value;
}

// As SmallestOfEach, for two candidates at once: product(k, shared(k), side) for side 0 and 1
// into smallest[side], where shared(k) holds what the two products share (Held, so that it is
// loaded once for both).
template <int kCount, class Shared, class Product>
PRIME_KERNEL_INLINE inline void SmallestOfEachOfPair(const Shared& shared, const Product& product,
                                                     __m512i (&smallest)[2]) {
    static_assert(kCount >= 1);
    constexpr int kChains = std::min(kCount, 2);
    __m512i a[static_cast<std::size_t>(kChains)];
    __m512i b[static_cast<std::size_t>(kChains)];
#pragma GCC unroll 16
    for (int k = 0; k < kCount; ++k) {
        const auto operand = shared(k);
        const __m512i pa = product(k, operand, 0);
        const __m512i pb = product(k, operand, 1);
        a[k % kChains] = k < kChains ? pa : _mm512_min_epu32(a[k % kChains], pa);
        b[k % kChains] = k < kChains ? pb : _mm512_min_epu32(b[k % kChains], pb);
    }
    smallest[0] = a[0];
    smallest[1] = b[0];
    if constexpr (kChains == 2) {
        smallest[0] = _mm512_min_epu32(a[0], a[1]);
        smallest[1] = _mm512_min_epu32(b[0], b[1]);
    }
}

// The products of the candidate with the inverses of block c >= 1, their smallest per lane.
template <class Rotated>
PRIME_KERNEL_INLINE inline __m512i SmallestProducts(const Rotated& x, const std::uint32_t* block,
                                                    std::int64_t c) {
    return SmallestOfEach<kVectors>(
        [&](int v) { return _mm512_mullo_epi32(x.ForVector(v, c), LoadVector(block, v)); });
}

// As SmallestProducts, for the divisors 128c .. 128c + limit only: a vector whose offsets all
// lie above limit is left out, and lanes above limit in the others get all ones, which the
// test does not pass. How many vectors are left out changes only with r, so the branches are
// predicted.
template <class Rotated>
PRIME_KERNEL_INLINE inline __m512i SmallestProductsUpTo(const Rotated& x,
                                                        const std::uint32_t* block, std::int64_t c,
                                                        std::int64_t limit) {
    const __m512i top = _mm512_set1_epi32(static_cast<int>(limit));
    const __m512i ones = _mm512_set1_epi32(-1);
    __m512i smallest[2] = {ones, ones};
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
        const auto& [lowest, highest] = kVectorOffsetRange<kZmmLanes>[static_cast<std::size_t>(v)];
        if (lowest > limit) {
            continue;
        }
        const ZmmLanes within = highest > limit ? static_cast<ZmmLanes>(_mm512_cmple_epu32_mask(
                                                      LoadVector(kSlotOffsets.data(), v), top))
                                                : static_cast<ZmmLanes>(0xFFFF);
        smallest[v % 2] = _mm512_min_epu32(
            smallest[v % 2],
            _mm512_mask_mullo_epi32(ones, within, x.ForVector(v, c), LoadVector(block, v)));
    }
    return _mm512_min_epu32(smallest[0], smallest[1]);
}

// BlockHighBits(c) of block c >= 1, broadcast, computed from c: read from kBlockHighBits and
// broadcast from memory, as the AVX2 kernel does, it was slower (MEASUREMENTS.md, "Tiles, steps
// across powers of two, long steps, the blocks' high bits").
PRIME_KERNEL_INLINE inline __m512i HighBitsOf(std::int64_t c) {
    const int l = 6 + static_cast<int>(std::bit_width(static_cast<std::uint64_t>(c)));
    return _mm512_set1_epi32(static_cast<int>(~((1U << (31 - l)) - 1U)));
}

// kBlockLargestPassing of block c >= 1, broadcast: read from memory, the broadcast is a load
// alone, and no vector instruction is spent on making it.
PRIME_KERNEL_INLINE inline __m512i LargestPassingOf(std::int64_t c) {
    return _mm512_set1_epi32(static_cast<int>(kBlockLargestPassing[static_cast<std::size_t>(
        std::bit_width(static_cast<std::uint64_t>(c)))]));
}

// The blocks as ThresholdSteps (threshold_steps.h) tests them.
struct Avx512Blocks {
    using Vector = __m512i;
    template <bool kPerBlock>
    using Rotated = RotatedCandidate<kPerBlock>;
    // Lanes of a vector of block 0 shut out, as a mask register.
    using Lanes = ZmmLanes;

    static constexpr int kLanes = kZmmLanes;
    // Below r = 32, block 0 in vectors of eight: r < 16 takes one vector of 16 or two of eight
    // alike, and 16 <= r < 24 three of eight in place of two of 16, which the multiplies of
    // half the width run twice as many of a cycle.
    using Narrow = EightLanes<Avx512Blocks>;
    static constexpr std::int64_t kNarrowBelow = step_roots::kNarrowBelow;
    // Steps of 4 blocks: 512 divisors, 32 vectors, per test and branch; faster than steps of 2
    // (MEASUREMENTS.md, "Tiles, steps across powers of two, long steps, the blocks' high bits").
    static constexpr std::int64_t kLongStep = 4;
    // From the regimes' split_from, the groups' first step ends at block 2f / 3: its blocks f ..
    // 2f / 3 for every candidate of a run, the rest for those it left. Faster than at f / 2 on
    // Zen 5 by 0.4-2.5% at every first block from 6 to 95 (MEASUREMENTS.md, "Zen 5: the groups'
    // first step of AVX-512 to two thirds").
    static constexpr std::int64_t kSplitNum = 2;
    static constexpr std::int64_t kSplitDen = 3;

    // Candidates in pairs, each vector of the table loaded once for both: faster than one by one
    // in the groups' two steps, the walk alone and the tiles (MEASUREMENTS.md, "Pairs, forced
    // inlining, and the host's other thread").
    static constexpr bool kPairs = true;

    // Block 1's divisors 128 .. r in vectors of 16 consecutive divisors (kBlockOneInOrder), each
    // lane rotating the candidate by its own power of two: (r - 128) / 16 + 1 multiplies in place
    // of the vectors of the sorted block that reach r (4 of 8 already from r = 136).
    static constexpr bool kConsecutiveBlockOne = true;

    // The divisors 128 .. 128 + limit in kCount vectors of consecutive divisors, 16 (kCount - 1) <=
    // limit < 16 kCount.
    template <int kCount>
    class ConsecutiveBlockOne {
      public:
        explicit ConsecutiveBlockOne(std::int64_t limit)
            : last_within_(static_cast<Lanes>(
                  (1U << static_cast<unsigned>(limit - std::int64_t{kLanes} * (kCount - 1) + 1)) -
                  1U)) {}

        // The residues of those divisors for `candidate`, in every lane, each lane rotating it by
        // its own divisor's power of two.
        PRIME_KERNEL_INLINE __m512i Residues(__m512i candidate) const {
            const __m512i smallest = SmallestOfEach<kCount>([&](int v) {
                const __m512i rotated =
                    _mm512_rorv_epi32(candidate, LoadVector(kBlockOneInOrder.shifts.data(), v));
                const __m512i inverses = LoadVector(kBlockOneInOrder.inverses.data(), v);
                return v == kCount - 1 ? _mm512_mask_mullo_epi32(_mm512_set1_epi32(-1),
                                                                 last_within_, rotated, inverses)
                                       : _mm512_mullo_epi32(rotated, inverses);
            });
            return _mm512_and_si512(smallest, HighBitsOf(1));
        }

      private:
        Lanes last_within_;
    };

    // The lanes of vector v of block 0 whose divisors 16v .. 16v + 15 lie above limit.
    PRIME_KERNEL_INLINE static Lanes LanesAbove(int v, std::int64_t limit) {
        return static_cast<Lanes>(_mm512_cmpgt_epi32_mask(
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
            _mm512_set1_epi32(static_cast<int>(limit - std::int64_t{kLanes} * v))));
    }

    PRIME_KERNEL_INLINE static __m512i Broadcast(std::uint32_t i) {
        return _mm512_set1_epi32(static_cast<int>(i));
    }

    // Vectors kFrom .. kTo - 1 of block 0, tested by mask on the candidate, with the lanes
    // `above` of the last shut out if kShutLast.
    template <int kFrom, int kTo, bool kShutLast>
    PRIME_KERNEL_INLINE static __m512i ZeroResidues(const DivisorTable& table, __m512i candidate,
                                                    Lanes above = Lanes()) {
        const std::uint32_t* block = table.block(0);
        const std::uint32_t* masks = table.first_block_masks();
        return SmallestOfEach<kTo - kFrom>([&](int k) {
            const int v = kFrom + k;
            const __m512i product = _mm512_and_si512(
                _mm512_mullo_epi32(candidate, LoadVector(block, v)), LoadVector(masks, v));
            return kShutLast && v == kTo - 1
                       ? _mm512_mask_mov_epi32(product, above, _mm512_set1_epi32(-1))
                       : product;
        });
    }

    // As ZeroResidues<kFrom, kTo, false>, for the two candidates of a pair at once, sharing each
    // load of block 0 and of its masks.
    template <int kFrom, int kTo>
    PRIME_KERNEL_INLINE static void PairZeroResidues(const DivisorTable& table,
                                                     const __m512i (&candidates)[2],
                                                     __m512i (&residues)[2]) {
        struct Operand {
            __m512i inverse;
            __m512i mask;
        };
        const std::uint32_t* block = table.block(0);
        const std::uint32_t* masks = table.first_block_masks();
        SmallestOfEachOfPair<kTo - kFrom>(
            [&](int k) {
                return Operand{Held(LoadVector(block, kFrom + k)),
                               Held(LoadVector(masks, kFrom + k))};
            },
            [&](int, const Operand& operand, int side) {
                return _mm512_and_si512(_mm512_mullo_epi32(candidates[side], operand.inverse),
                                        operand.mask);
            },
            residues);
    }

    // The vectors of block c >= 1 that reach 128c + limit, the first kCount in
    // kVectorsByLowest's order, with the lanes of each that lie within the limit, made ready
    // once for a run of candidates of one root: the lanes above the limit are left out of the
    // products by the multiply's own mask.
    template <int kCount>
    class FirstBlock {
      public:
        FirstBlock(const DivisorTable& table, std::int64_t c, std::int64_t limit)
            : block_(table.block(c)), c_(c) {
            const __m512i top = _mm512_set1_epi32(static_cast<int>(limit));
            for (int k = 0; k < kCount; ++k) {
                within_[k] = static_cast<Lanes>(
                    _mm512_cmple_epi32_mask(LoadVector(kSlotOffsets.data(), Vector(k)), top));
            }
        }

        // As Residues, for the two candidates of a pair at once.
        template <class X>
        PRIME_KERNEL_INLINE void PairResidues(const X (&x)[2], __m512i (&residues)[2]) const {
            SmallestOfEachOfPair<kCount>([&](int k) { return Held(LoadVector(block_, Vector(k))); },
                                         [&](int k, __m512i inverse, int side) {
                                             return _mm512_mask_mullo_epi32(
                                                 _mm512_set1_epi32(-1), within_[k],
                                                 x[side].ForVector(Vector(k), c_), inverse);
                                         },
                                         residues);
            for (__m512i& h : residues) {
                h = _mm512_and_si512(h, HighBitsOf(c_));
            }
        }

        // As Residues, for these vectors.
        template <class X>
        PRIME_KERNEL_INLINE __m512i Residues(const X& x) const {
            const __m512i smallest = SmallestOfEach<kCount>([&](int k) {
                const int v = Vector(k);
                return _mm512_mask_mullo_epi32(_mm512_set1_epi32(-1), within_[k],
                                               x.ForVector(v, c_), LoadVector(block_, v));
            });
            return _mm512_and_si512(smallest, HighBitsOf(c_));
        }

      private:
        static constexpr int Vector(int k) {
            return kVectorsByLowest<static_cast<std::size_t>(kLanes)>[static_cast<std::size_t>(k)];
        }

        const std::uint32_t* block_;
        std::int64_t c_;
        Lanes within_[static_cast<std::size_t>(kCount)];
    };

    // As Residues of the whole block c >= 1, for the two candidates of a pair at once, each vector
    // of the block loaded once for both.
    template <class X>
    PRIME_KERNEL_INLINE static void PairResidues(const DivisorTable& table, const X (&x)[2],
                                                 std::int64_t c, __m512i (&residues)[2]) {
        const std::uint32_t* block = table.block(c);
        SmallestOfEachOfPair<kVectors>([&](int v) { return Held(LoadVector(block, v)); },
                                       [&](int v, __m512i inverse, int side) {
                                           return _mm512_mullo_epi32(x[side].ForVector(v, c),
                                                                     inverse);
                                       },
                                       residues);
        const __m512i high_bits = HighBitsOf(c);
        for (__m512i& h : residues) {
            h = _mm512_and_si512(h, high_bits);
        }
    }

    // A pair's step of the kBlocks blocks c .. c - kBlocks + 1 >= 1, all within one power of two:
    // bit 0 set when one of their divisors divides the first candidate, bit 1 the second. The
    // products of all the blocks go into four chains of minimums a candidate, and the smaller of
    // the pair's two smallest is compared once with the largest product that passes the blocks'
    // test (kBlockLargestPassing): one comparison in place of an AND with the high bits for each
    // candidate, a minimum and a test for zero, so that the step spends one vector instruction
    // besides its multiplies and minimums (MEASUREMENTS.md, "Zen 5: a pair's long step with one
    // comparison").
    template <int kBlocks, class X>
    PRIME_KERNEL_INLINE static unsigned PairStepHits(const DivisorTable& table, const X (&x)[2],
                                                     std::int64_t c) {
        constexpr int kChains = 4;
        // The blocks lie kSortedWidth words apart: a constant, so that every load of the step
        // addresses its vector from one register.
        const std::uint32_t* top = table.block(c);
        __m512i a[kChains];
        __m512i b[kChains];
#pragma GCC unroll 32
        for (int k = 0; k < kBlocks * kVectors; ++k) {
            const int v = k % kVectors;
            const int block = k / kVectors;
            const __m512i inverse =
                Held(LoadVector(top - std::ptrdiff_t{DivisorTable::kSortedWidth} * block, v));
            const __m512i pa = _mm512_mullo_epi32(x[0].ForVector(v, c - block), inverse);
            const __m512i pb = _mm512_mullo_epi32(x[1].ForVector(v, c - block), inverse);
            a[k % kChains] = k < kChains ? pa : _mm512_min_epu32(a[k % kChains], pa);
            b[k % kChains] = k < kChains ? pb : _mm512_min_epu32(b[k % kChains], pb);
        }
        const __m512i first =
            _mm512_min_epu32(_mm512_min_epu32(a[0], a[1]), _mm512_min_epu32(a[2], a[3]));
        const __m512i second =
            _mm512_min_epu32(_mm512_min_epu32(b[0], b[1]), _mm512_min_epu32(b[2], b[3]));
        const __m512i largest = LargestPassingOf(c);
        if (_mm512_cmple_epu32_mask(_mm512_min_epu32(first, second), largest) == 0) {
            return 0;
        }
        return unsigned{_mm512_cmple_epu32_mask(first, largest) != 0} |
               unsigned{_mm512_cmple_epu32_mask(second, largest) != 0} << 1U;
    }

    // Whether a divisor of blocks top .. low >= 1 divides each candidate of a pair: bit 0 the
    // first, bit 1 the second. The blocks of one power of two share one threshold: their
    // products go into four running minimums a candidate, compared once with the blocks'
    // largest passing product, in place of an AND of the high bits a block and a candidate.
    template <class X>
    PRIME_KERNEL_INLINE static unsigned PairBlocksHits(const DivisorTable& table, const X (&x)[2],
                                                       std::int64_t top, std::int64_t low) {
        constexpr int kChains = 4;
        ZmmLanes first = 0;
        ZmmLanes second = 0;
        __m512i a[kChains];
        __m512i b[kChains];
        // Block c's products into the minimums, started afresh by the first block of a power.
        const auto take = [&](std::int64_t c, auto fresh) {
            const std::uint32_t* block = table.block(c);
#pragma GCC unroll 8
            for (int v = 0; v < kVectors; ++v) {
                const __m512i inverse = Held(LoadVector(block, v));
                const __m512i pa = _mm512_mullo_epi32(x[0].ForVector(v, c), inverse);
                const __m512i pb = _mm512_mullo_epi32(x[1].ForVector(v, c), inverse);
                const bool start = decltype(fresh)::value && v < kChains;
                a[v % kChains] = start ? pa : _mm512_min_epu32(a[v % kChains], pa);
                b[v % kChains] = start ? pb : _mm512_min_epu32(b[v % kChains], pb);
            }
        };
        for (std::int64_t c = top; c >= low;) {
            // The blocks c .. end share bit_width(c), and so one threshold.
            const std::int64_t end = std::max<std::int64_t>(
                low, std::int64_t{1} << (std::bit_width(static_cast<std::uint64_t>(c)) - 1));
            const __m512i largest = LargestPassingOf(c);
            take(c, std::true_type{});
            for (--c; c >= end; --c) {
                take(c, std::false_type{});
            }
            first |= _mm512_cmple_epu32_mask(
                _mm512_min_epu32(_mm512_min_epu32(a[0], a[1]), _mm512_min_epu32(a[2], a[3])),
                largest);
            second |= _mm512_cmple_epu32_mask(
                _mm512_min_epu32(_mm512_min_epu32(b[0], b[1]), _mm512_min_epu32(b[2], b[3])),
                largest);
        }
        return unsigned{first != 0} | unsigned{second != 0} << 1U;
    }

    // Block c >= 1: one mask, HighBitsOf(c), serves the smallest product of the block.
    template <class X>
    PRIME_KERNEL_INLINE static __m512i Residues(const DivisorTable& table, const X& x,
                                                std::int64_t c, std::int64_t limit) {
        const __m512i smallest = limit >= 127 ? SmallestProducts(x, table.block(c), c)
                                              : SmallestProductsUpTo(x, table.block(c), c, limit);
        return _mm512_and_si512(smallest, HighBitsOf(c));
    }

    PRIME_KERNEL_INLINE static __m512i Min(__m512i a, __m512i b) {
        return _mm512_min_epu32(a, b);
    }

    PRIME_KERNEL_INLINE static bool AnyZero(__m512i values) {
        return _mm512_cmpeq_epi32_mask(values, _mm512_setzero_si512()) != 0;
    }
};

}  // namespace

void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes) {
    ListInGroups(ThresholdSteps<Avx512Blocks>(table, regimes), start, end, sink);
}

void FillInverses(std::uint32_t* block_zero, std::int64_t root) {
    using Lanes = std::uint32_t __attribute__((vector_size(64)));
    FillBlockInverses<Lanes>(block_zero, root);
}

#include "prime/kernels/target_end.h"
