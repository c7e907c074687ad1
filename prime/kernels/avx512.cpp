// The AVX-512 kernel: vectors of 16 lanes, the dividing lanes read into mask registers.
//
// This file is compiled twice. In the library, natively, for processors with AVX-512F (the
// dispatch asks the processor). In the tests, a second time with PRIME_AVX512_SIMDE defined,
// against SIMDe's portable implementation of the same intrinsics, as FindAvx512Simde: so that
// its logic is tested on every processor, including those that could never run it natively.
// Use only intrinsics that SIMDe implements (the tests' build fails otherwise).

#if defined(PRIME_AVX512_SIMDE)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_code.h"

// Everything from here to the end is compiled for AVX-512F, whatever the flags of the build:
// the walk and the trials alike, so that the walk inlines them (prime/kernels/walk.h). The
// SIMDe build needs no target: it runs on any processor.
#if !defined(PRIME_AVX512_SIMDE)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#endif

#include "prime/kernels/walk.h"

namespace prime::kernels {

namespace {

// A mask register's 16 lanes.
using Lanes = std::uint16_t;

// The lanes of one block of 16 whose divisor divides the candidate, among those in `lanes`.
[[gnu::always_inline]] inline Lanes DividesAvx512(__m512i candidate, const std::uint32_t* block,
                                                  Lanes lanes) {
    const __m512i inverses = _mm512_load_si512(block);
    const __m512i masks = _mm512_load_si512(block + 16);
    // lanes & ~test rather than testn: SIMDe 0.7.4 lacks _mm512_mask_testn_epi32_mask.
    return static_cast<Lanes>(
        lanes & ~_mm512_test_epi32_mask(_mm512_mullo_epi32(candidate, inverses), masks));
}

// Blocks of 16 divisors; 64 per step, the dividing lanes read straight into mask registers.
[[gnu::always_inline]] inline bool HasDivisorAvx512(const DivisorTable& table, std::int64_t i,
                                                    std::int64_t root) {
    const __m512i candidate = _mm512_set1_epi32(static_cast<int>(i));
    std::int64_t b = root / 16;
    const auto within = static_cast<Lanes>((2U << (root % 16)) - 1U);
    if (DividesAvx512(candidate, table.block(b), within) != 0) {
        return true;
    }
    const auto all = static_cast<Lanes>(0xFFFF);
    for (--b; b >= 0; b -= 4) {
        const unsigned found =
            static_cast<unsigned>(DividesAvx512(candidate, table.block(b), all)) |
            static_cast<unsigned>(DividesAvx512(candidate, table.block(b - 1), all)) |
            static_cast<unsigned>(DividesAvx512(candidate, table.block(b - 2), all)) |
            static_cast<unsigned>(DividesAvx512(candidate, table.block(b - 3), all));
        if (found != 0) {
            return true;
        }
    }
    return false;
}

class Avx512Trials {
  public:
    explicit Avx512Trials(const DivisorTable& table) : table_(table) {}

    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        return HasDivisorAvx512(table_, i, root);
    }

  private:
    const DivisorTable& table_;
};

}  // namespace

#if defined(PRIME_AVX512_SIMDE)
std::int64_t FindAvx512Simde(const DivisorTable& table, Cursor& cursor, std::int64_t end) {
    return Find(Avx512Trials(table), cursor, end);
}
#else
std::int64_t FindAvx512(const DivisorTable& table, Cursor& cursor, std::int64_t end) {
    return Find(Avx512Trials(table), cursor, end);
}
#endif

}  // namespace prime::kernels

#if !defined(PRIME_AVX512_SIMDE)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
