// Vectors of eight unsigned 32-bit lanes (256 bits), written once for the kernels that use them:
// the AVX2 kernel throughout, and the AVX-512 kernel for the candidates of roots below 32, whose
// trials fill no more than four vectors of eight (ThresholdSteps, threshold_steps.h).
//
// Include this inside a kernel's target region (target_begin.h): everything here then lies in
// the kernel's own namespace and is compiled for its instruction set. The region's file includes
// before it what this needs: the kernel's intrinsics (immintrin.h, or SIMDe's), <algorithm>,
// <cstddef>, <cstdint> and prime/kernels/divisor_table.h.
#pragma once

#if !defined(PRIME_KERNEL_REGION)
#error "include this inside a kernel's target region (target_begin.h)"
#endif

template <class Kernel>
struct EightLanes {
    using Vector = __m256i;
    // Lanes of a vector of block 0 shut out: all ones there, zero elsewhere.
    using Lanes = __m256i;

    static constexpr int kLanes = 8;

    PRIME_KERNEL_INLINE static __m256i Load(const void* words) {
        return _mm256_load_si256(static_cast<const __m256i*>(words));
    }

    // Vector v of the aligned stretch of words at `words`.
    template <class Word>
    PRIME_KERNEL_INLINE static __m256i LoadVector(const Word* words, int v) {
        return Load(words + std::ptrdiff_t{kLanes} * v);
    }

    // The smallest of four running minimums: short chains of dependent minimums, and few
    // registers.
    PRIME_KERNEL_INLINE static __m256i SmallestOf(const __m256i (&smallest)[4]) {
        return _mm256_min_epu32(_mm256_min_epu32(smallest[0], smallest[1]),
                                _mm256_min_epu32(smallest[2], smallest[3]));
    }

    // The smallest per lane of product(0) .. product(kCount - 1), in up to four chains of
    // minimums, each started by its first product rather than by all ones, which would cost a
    // minimum a chain.
    template <int kCount, class Product>
    PRIME_KERNEL_INLINE static __m256i SmallestOfEach(const Product& product) {
        static_assert(kCount >= 1);
        constexpr int kChains = std::min(kCount, 4);
        __m256i smallest[static_cast<std::size_t>(kChains)];
#pragma GCC unroll 16
        for (int k = 0; k < kCount; ++k) {
            const __m256i p = product(k);
            smallest[k % kChains] = k < kChains ? p : _mm256_min_epu32(smallest[k % kChains], p);
        }
        if constexpr (kChains == 4) {
            return SmallestOf(smallest);
        } else {
            __m256i least = smallest[0];
            for (int k = 1; k < kChains; ++k) {
                least = _mm256_min_epu32(least, smallest[k]);
            }
            return least;
        }
    }

    // The lanes of vector v of block 0 whose divisors 8v .. 8v + 7 lie above limit.
    PRIME_KERNEL_INLINE static Lanes LanesAbove(int v, std::int64_t limit) {
        return _mm256_cmpgt_epi32(
            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
            _mm256_set1_epi32(static_cast<int>(limit - std::int64_t{kLanes} * v)));
    }

    PRIME_KERNEL_INLINE static __m256i Broadcast(std::uint32_t i) {
        return _mm256_set1_epi32(static_cast<int>(i));
    }

    // Vectors kFrom .. kTo - 1 of block 0, tested by mask on the candidate, with the lanes
    // `above` of the last shut out if kShutLast.
    template <int kFrom, int kTo, bool kShutLast>
    PRIME_KERNEL_INLINE static __m256i ZeroResidues(const DivisorTable& table, __m256i candidate,
                                                    Lanes above = Lanes()) {
        const std::uint32_t* block = table.block(0);
        const std::uint32_t* masks = table.first_block_masks();
        return SmallestOfEach<kTo - kFrom>([&](int k) {
            const int v = kFrom + k;
            const __m256i product = _mm256_and_si256(
                _mm256_mullo_epi32(candidate, LoadVector(block, v)), LoadVector(masks, v));
            return kShutLast && v == kTo - 1 ? _mm256_or_si256(product, above) : product;
        });
    }

    PRIME_KERNEL_INLINE static __m256i Min(__m256i a, __m256i b) {
        return _mm256_min_epu32(a, b);
    }

    PRIME_KERNEL_INLINE static bool AnyZero(__m256i values) {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(values, _mm256_setzero_si256())) != 0;
    }
};
