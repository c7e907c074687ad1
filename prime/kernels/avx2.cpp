// The AVX2 kernel: vectors of 8 lanes.

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_code.h"

// Everything from here to the end is compiled for avx2, whatever the flags of the build:
// the walk and the trials alike, so that the walk inlines them (prime/kernels/walk.h).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "prime/kernels/walk.h"

namespace prime::kernels {

namespace {

[[gnu::always_inline]] inline __m256i LoadAvx2(const std::uint32_t* words) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
}

// The products of the candidate with the inverses of vector v of a block of 64.
[[gnu::always_inline]] inline __m256i ProductAvx2(__m256i candidate, const std::uint32_t* block,
                                                  int v) {
    return _mm256_mullo_epi32(candidate, LoadAvx2(block + 8 * v));
}

// The masked products of vector v of a block of 64: zero exactly in the lanes whose divisor
// divides the candidate.
[[gnu::always_inline]] inline __m256i RestAvx2(__m256i candidate, const std::uint32_t* block, int v,
                                               __m256i masks) {
    return _mm256_and_si256(ProductAvx2(candidate, block, v), masks);
}

[[gnu::always_inline]] inline bool AnyZeroAvx2(__m256i rest) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(rest, _mm256_setzero_si256())) != 0;
}

// ClassOffset of every slot of a block of the class arrangement.
alignas(32) constexpr std::array<std::int32_t, 64> kClassOffsets = [] {
    std::array<std::int32_t, 64> offsets{};
    for (int k = 0; k < 64; ++k) {
        offsets[static_cast<std::size_t>(k)] = DivisorTable::ClassOffset(k);
    }
    return offsets;
}();

// The 64 divisors of a block with each lane's own mask; lanes whose divisor lies more than
// `limit` above 64c are forced to "no divisor".
[[gnu::always_inline]] inline bool BlockHasDivisorAvx2(__m256i candidate,
                                                       const std::uint32_t* block,
                                                       std::int64_t limit) {
    const __m256i top = _mm256_set1_epi32(static_cast<int>(limit));
    __m256i least = _mm256_set1_epi32(-1);
    for (int v = 0; v < 8; ++v) {
        const __m256i above = _mm256_cmpgt_epi32(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kClassOffsets.data() + 8 * v)), top);
        const __m256i rest = RestAvx2(candidate, block, v, LoadAvx2(block + 64 + 8 * v));
        least = _mm256_min_epu32(least, _mm256_or_si256(rest, above));
    }
    return AnyZeroAvx2(least);
}

// The smallest masked product of a block of 64 from block 1 on, with the masks that its
// classes share: zero exactly when one of its divisors divides the candidate.
[[gnu::always_inline]] inline __m256i LeastRestAvx2(__m256i candidate, const std::uint32_t* block) {
    const std::uint32_t* shared = block + DivisorTable::kClassMasks;
    const __m256i odd = _mm256_set1_epi32(static_cast<int>(shared[0]));
    const __m256i twice = _mm256_set1_epi32(static_cast<int>(shared[1]));
    const __m256i four = _mm256_set1_epi32(static_cast<int>(shared[2]));
    // The odd divisors' mask keeps only high bits, so a lane passes in one of the four vectors
    // exactly when the smallest of its four products does: one AND serves all four.
    const __m256i low = _mm256_and_si256(
        _mm256_min_epu32(
            _mm256_min_epu32(ProductAvx2(candidate, block, 0), ProductAvx2(candidate, block, 1)),
            _mm256_min_epu32(ProductAvx2(candidate, block, 2), ProductAvx2(candidate, block, 3))),
        odd);
    const __m256i high = _mm256_min_epu32(
        _mm256_min_epu32(RestAvx2(candidate, block, 4, twice),
                         RestAvx2(candidate, block, 5, twice)),
        _mm256_min_epu32(RestAvx2(candidate, block, 6, four),
                         RestAvx2(candidate, block, 7, LoadAvx2(block + 64 + 56))));
    return _mm256_min_epu32(low, high);
}

// Blocks of 64 divisors arranged by class. The first step, on the block that holds r, and the
// last, on block 0 (whose divisors differ in floor(log2 j)), read every lane's mask; the steps
// between take two blocks, 128 divisors, at a time with the masks their classes share, so that
// a block costs 8 vectors of inverses, one of masks and three broadcast words. Measured here,
// against blocks of 8 consecutive divisors each with its own mask: about 20% faster on
// [0, 10^7] and 30% on the top of the range, where the table no longer fits the L1 cache.
[[gnu::always_inline]] inline bool HasDivisorAvx2(const DivisorTable& table, std::int64_t i,
                                                  std::int64_t root) {
    const __m256i candidate = _mm256_set1_epi32(static_cast<int>(i));
    std::int64_t c = root / 64;
    if (BlockHasDivisorAvx2(candidate, table.block(c), root - 64 * c)) {
        return true;
    }
    if (c == 0) {
        return false;
    }
    for (--c; c >= 2; c -= 2) {
        if (AnyZeroAvx2(_mm256_min_epu32(LeastRestAvx2(candidate, table.block(c)),
                                         LeastRestAvx2(candidate, table.block(c - 1))))) {
            return true;
        }
    }
    if (c == 1 && AnyZeroAvx2(LeastRestAvx2(candidate, table.block(1)))) {
        return true;
    }
    return BlockHasDivisorAvx2(candidate, table.block(0), 63);
}

class Avx2Trials {
  public:
    explicit Avx2Trials(const DivisorTable& table) : table_(table) {}

    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        return HasDivisorAvx2(table_, i, root);
    }

  private:
    const DivisorTable& table_;
};

}  // namespace

std::int64_t FindAvx2(const DivisorTable& table, Cursor& cursor, std::int64_t end) {
    return Find(Avx2Trials(table), cursor, end);
}

}  // namespace prime::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
