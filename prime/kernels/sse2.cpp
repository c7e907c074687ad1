// The SSE2 kernel: vectors of 4 lanes.

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/entry_points.h"
#include "prime/kernels/step_roots.h"
#include "prime/line_sink.h"
#include "prime/root.h"

// Everything from here to the end is compiled for SSE2, whatever the flags of the build.
#define PRIME_KERNEL_NAMESPACE sse2
#define PRIME_KERNEL_TARGET "sse2"
#include "prime/kernels/target_begin.h"

#include "prime/kernels/walk.h"

namespace {

// The low 32 bits of each lane's product; SSE2 has no such multiplication of its own.
PRIME_KERNEL_INLINE inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The lanes of one block of 4 whose divisor divides the candidate: all ones there, else zero.
PRIME_KERNEL_INLINE inline __m128i DividesSse2(__m128i candidate, const std::uint32_t* block) {
    const __m128i inverses = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i masks = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 4));
    return _mm_cmpeq_epi32(_mm_and_si128(MulLo32(candidate, inverses), masks), _mm_setzero_si128());
}

// Blocks of 4 divisors; 16 per step.
PRIME_KERNEL_INLINE inline bool HasDivisorSse2(const DivisorTable& table, std::int64_t i,
                                               std::int64_t root) {
    const __m128i candidate = _mm_set1_epi32(static_cast<int>(i));
    std::int64_t b = root / 4;
    const __m128i within =
        _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(root % 4) + 1));
    if (_mm_movemask_epi8(_mm_and_si128(DividesSse2(candidate, table.block(b)), within)) != 0) {
        return true;
    }
    for (--b; b >= 0; b -= 4) {
        const __m128i found =
            _mm_or_si128(_mm_or_si128(DividesSse2(candidate, table.block(b)),
                                      DividesSse2(candidate, table.block(b - 1))),
                         _mm_or_si128(DividesSse2(candidate, table.block(b - 2)),
                                      DividesSse2(candidate, table.block(b - 3))));
        if (_mm_movemask_epi8(found) != 0) {
            return true;
        }
    }
    return false;
}

class Sse2Trials {
  public:
    explicit Sse2Trials(const DivisorTable& table) : table_(table) {}

    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        return HasDivisorSse2(table_, i, root);
    }

  private:
    const DivisorTable& table_;
};

}  // namespace

void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& /*regimes*/) {
    List(Sse2Trials(table), start, end, sink);
}

#include "prime/kernels/target_end.h"
