// The kernels of the fast listing, one per instruction set, and the preparation they share.
//
// The divisibility test. Let 0 <= i < 2^31 and 2 <= j < 2^16, j = 2^s * d with d odd, and let
// m = floor(log2 d), inv = d^-1 mod 2^32, p = i * inv mod 2^32. Then
//     j divides i  <=>  p & mask == 0,  mask = (2^s - 1) | (2^32 - 2^(31 - m)).
// Proof. Multiplication by the odd inv is a bijection of Z/2^32 that sends each multiple k*d
// (0 <= k <= floor((2^32 - 1)/d)) to k. So the multiples of d are exactly the i with
// p <= floor((2^32 - 1)/d), and for them p = i/d.
//  - If d divides i: p = i/d <= (2^31 - 1)/d < 2^31/2^m, so the high part of the mask (bits
//    31 - m and up) sees zeros; and since d is odd, 2^s divides i exactly when it divides
//    p = i/d, that is when the low s bits of p, the low part of the mask, are zero.
//  - If d does not divide i (so neither does j): p > floor((2^32 - 1)/d)
//    >= floor((2^32 - 1)/2^(m+1)) = 2^(31 - m) - 1, so p >= 2^(31 - m) has a bit in the high
//    part of the mask and the test fails, as it must.
// The two parts do not overlap: s + m <= 15 < 31 - m. The test costs one 32-bit multiplication
// and one AND per divisor, and both constants come from the prepared table.
//
// Each vector kernel tests a block of consecutive divisors hi - B + 1 .. hi per step, from
// hi = r downwards, and ends the candidate's trials with the first block that holds a divisor.
// A block that reaches below 2 reads the table's fillers there, which never report a divisor,
// so no trial with j < 2 is ever made and a prime gets exactly its r - 1 trials.

#include <bit>
#include <cstdint>
#include <vector>

#include "prime/fast_listing.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PRIME_X86_KERNELS 1
#else
#define PRIME_X86_KERNELS 0
#endif

namespace prime {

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

// Where a kernel's walk stands: the candidate, its first divisor, kept up to date by steps (it
// grows by one exactly after the candidate LastWithRoot(root)), and the last candidate with it.
// Plain inline code, so that it takes on the instruction set of the kernel it is inlined into.
class Walk {
  public:
    explicit Walk(const fast::Cursor& cursor)
        : i_(cursor.next), root_(cursor.root), last_(cursor.last) {}

    std::int64_t candidate() const { return i_; }
    std::int64_t root() const { return root_; }

    void Step() {
        if (i_ == last_) {
            ++root_;
            last_ = fast::LastWithRoot(root_);
        }
        ++i_;
    }

    // Stores the walk back into cursor and returns result.
    std::int64_t Leave(fast::Cursor& cursor, std::int64_t result) const {
        cursor = {i_, root_, last_};
        return result;
    }

  private:
    std::int64_t i_;
    std::int64_t root_;
    std::int64_t last_;
};

// The loop of every kernel around its trials HAS_DIVISOR(i, root), which a kernel defines as a
// function of its own instruction set. A macro rather than a template, because a template
// instantiated from a kernel would not take on the kernel's instruction set and could not
// inline its trials.
#define PRIME_WALK(cursor, end, HAS_DIVISOR)                                      \
    do {                                                                          \
        Walk walk(cursor);                                                        \
        while (walk.candidate() <= (end)) {                                       \
            const std::int64_t i = walk.candidate();                              \
            const bool listed = walk.root() >= 2 && !HAS_DIVISOR(i, walk.root()); \
            walk.Step();                                                          \
            if (listed) {                                                         \
                return walk.Leave(cursor, i);                                     \
            }                                                                     \
        }                                                                         \
        return walk.Leave(cursor, (end) + 1);                                     \
    } while (false)

// One trial at a time, j = root down to 2.
std::int64_t FindPortable(const fast::DivisorTable& table, fast::Cursor& cursor, std::int64_t end) {
    const std::uint32_t* inverses = table.inverses();
    const std::uint32_t* masks = table.masks();
    const auto has_divisor = [inverses, masks](std::int64_t i, std::int64_t root) {
        const auto candidate = static_cast<std::uint32_t>(i);
        for (std::int64_t j = root; j >= 2; --j) {
            if (((candidate * inverses[j]) & masks[j]) == 0) {
                return true;
            }
        }
        return false;
    };
    PRIME_WALK(cursor, end, has_divisor);
}

#if PRIME_X86_KERNELS

// The low 32 bits of each lane's product; SSE2 has no such multiplication of its own.
[[gnu::always_inline, gnu::target("sse2")]] inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Blocks of 16 divisors, 4 vectors of 4.
[[gnu::always_inline, gnu::target("sse2")]] inline bool HasDivisorSse2(
    const std::uint32_t* inverses, const std::uint32_t* masks, std::int64_t i, std::int64_t root) {
    const __m128i candidate = _mm_set1_epi32(static_cast<int>(i));
    const __m128i zero = _mm_setzero_si128();
    for (std::int64_t hi = root; hi >= 2; hi -= 16) {
        const std::uint32_t* inv = inverses + (hi - 15);
        const std::uint32_t* msk = masks + (hi - 15);
        __m128i found = zero;
        for (int v = 0; v < 16; v += 4) {
            const __m128i p =
                MulLo32(candidate, _mm_loadu_si128(reinterpret_cast<const __m128i*>(inv + v)));
            const __m128i rest =
                _mm_and_si128(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(msk + v)));
            found = _mm_or_si128(found, _mm_cmpeq_epi32(rest, zero));
        }
        if (_mm_movemask_epi8(found) != 0) {
            return true;
        }
    }
    return false;
}

[[gnu::target("sse2")]] std::int64_t FindSse2(const fast::DivisorTable& table, fast::Cursor& cursor,
                                              std::int64_t end) {
    const std::uint32_t* inverses = table.inverses();
    const std::uint32_t* masks = table.masks();
#define PRIME_HAS_DIVISOR(i, root) HasDivisorSse2(inverses, masks, i, root)
    PRIME_WALK(cursor, end, PRIME_HAS_DIVISOR);
#undef PRIME_HAS_DIVISOR
}

// The masked products of 8 consecutive divisors from inv, msk.
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i RestAvx2(__m256i candidate,
                                                                    const std::uint32_t* inv,
                                                                    const std::uint32_t* msk) {
    const __m256i p =
        _mm256_mullo_epi32(candidate, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inv)));
    return _mm256_and_si256(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(msk)));
}

// Blocks of 32 divisors, 4 vectors of 8. A lane holds a divisor when its masked product is
// zero, so the smallest masked product of the block is zero exactly then.
[[gnu::always_inline, gnu::target("avx2")]] inline bool HasDivisorAvx2(
    const std::uint32_t* inverses, const std::uint32_t* masks, std::int64_t i, std::int64_t root) {
    const __m256i candidate = _mm256_set1_epi32(static_cast<int>(i));
    for (std::int64_t hi = root; hi >= 2; hi -= 32) {
        const std::uint32_t* inv = inverses + (hi - 31);
        const std::uint32_t* msk = masks + (hi - 31);
        const __m256i low =
            _mm256_min_epu32(RestAvx2(candidate, inv, msk), RestAvx2(candidate, inv + 8, msk + 8));
        const __m256i high = _mm256_min_epu32(RestAvx2(candidate, inv + 16, msk + 16),
                                              RestAvx2(candidate, inv + 24, msk + 24));
        const __m256i least = _mm256_min_epu32(low, high);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(least, _mm256_setzero_si256())) != 0) {
            return true;
        }
    }
    return false;
}

[[gnu::target("avx2")]] std::int64_t FindAvx2(const fast::DivisorTable& table, fast::Cursor& cursor,
                                              std::int64_t end) {
    const std::uint32_t* inverses = table.inverses();
    const std::uint32_t* masks = table.masks();
#define PRIME_HAS_DIVISOR(i, root) HasDivisorAvx2(inverses, masks, i, root)
    PRIME_WALK(cursor, end, PRIME_HAS_DIVISOR);
#undef PRIME_HAS_DIVISOR
}

// The lanes of 16 consecutive divisors from inv, msk that divide the candidate.
[[gnu::always_inline, gnu::target("avx512f")]] inline __mmask16 ZerosAvx512(
    __m512i candidate, const std::uint32_t* inv, const std::uint32_t* msk) {
    const __m512i p = _mm512_mullo_epi32(candidate, _mm512_loadu_si512(inv));
    return _mm512_testn_epi32_mask(p, _mm512_loadu_si512(msk));
}

// Blocks of 64 divisors, 4 vectors of 16; the dividing lanes are read straight into a mask.
[[gnu::always_inline, gnu::target("avx512f")]] inline bool HasDivisorAvx512(
    const std::uint32_t* inverses, const std::uint32_t* masks, std::int64_t i, std::int64_t root) {
    const __m512i candidate = _mm512_set1_epi32(static_cast<int>(i));
    for (std::int64_t hi = root; hi >= 2; hi -= 64) {
        const std::uint32_t* inv = inverses + (hi - 63);
        const std::uint32_t* msk = masks + (hi - 63);
        const auto found = static_cast<unsigned>(ZerosAvx512(candidate, inv, msk)) |
                           static_cast<unsigned>(ZerosAvx512(candidate, inv + 16, msk + 16)) |
                           static_cast<unsigned>(ZerosAvx512(candidate, inv + 32, msk + 32)) |
                           static_cast<unsigned>(ZerosAvx512(candidate, inv + 48, msk + 48));
        if (found != 0) {
            return true;
        }
    }
    return false;
}

[[gnu::target("avx512f")]] std::int64_t FindAvx512(const fast::DivisorTable& table,
                                                   fast::Cursor& cursor, std::int64_t end) {
    const std::uint32_t* inverses = table.inverses();
    const std::uint32_t* masks = table.masks();
#define PRIME_HAS_DIVISOR(i, root) HasDivisorAvx512(inverses, masks, i, root)
    PRIME_WALK(cursor, end, PRIME_HAS_DIVISOR);
#undef PRIME_HAS_DIVISOR
}

#endif  // PRIME_X86_KERNELS

}  // namespace

std::vector<Kernel> AllKernels() {
#if PRIME_X86_KERNELS
    return {Kernel::kPortable, Kernel::kSse2, Kernel::kAvx2, Kernel::kAvx512};
#else
    return {Kernel::kPortable};
#endif
}

bool KernelSupported(Kernel kernel) {
    switch (kernel) {
        case Kernel::kPortable:
            return true;
#if PRIME_X86_KERNELS
        case Kernel::kSse2:
            return __builtin_cpu_supports("sse2");
        case Kernel::kAvx2:
            return __builtin_cpu_supports("avx2");
        case Kernel::kAvx512:
            return __builtin_cpu_supports("avx512f");
#else
        case Kernel::kSse2:
        case Kernel::kAvx2:
        case Kernel::kAvx512:
            return false;
#endif
    }
    return false;
}

std::vector<Kernel> SupportedKernels() {
    std::vector<Kernel> supported;
    for (const Kernel kernel : AllKernels()) {
        if (KernelSupported(kernel)) {
            supported.push_back(kernel);
        }
    }
    return supported;
}

Kernel BestKernel() {
    return SupportedKernels().back();
}

std::string_view KernelName(Kernel kernel) {
    switch (kernel) {
        case Kernel::kPortable:
            return "portable";
        case Kernel::kSse2:
            return "sse2";
        case Kernel::kAvx2:
            return "avx2";
        case Kernel::kAvx512:
            return "avx512";
    }
    return "unknown";
}

namespace fast {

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

DivisorTable::DivisorTable(Bound end) {
    const std::int64_t root = RootOf(end);
    const auto size = static_cast<std::size_t>(kFill + root + 1);
    inverses_.assign(size, 1U);
    masks_.assign(size, ~0U);
    for (std::int64_t j = 2; j <= root; ++j) {
        const auto divisor = static_cast<std::uint32_t>(j);
        const int s = std::countr_zero(divisor);
        const std::uint32_t odd = divisor >> s;
        const int m = static_cast<int>(std::bit_width(odd)) - 1;
        const auto index = static_cast<std::size_t>(kFill + j);
        inverses_[index] = InverseOfOdd(odd);
        masks_[index] = ((1U << s) - 1U) | ~((1U << (31 - m)) - 1U);
    }
}

FindFn Finder(Kernel kernel) {
    switch (kernel) {
        case Kernel::kPortable:
            return FindPortable;
#if PRIME_X86_KERNELS
        case Kernel::kSse2:
            return FindSse2;
        case Kernel::kAvx2:
            return FindAvx2;
        case Kernel::kAvx512:
            return FindAvx512;
#else
        case Kernel::kSse2:
        case Kernel::kAvx2:
        case Kernel::kAvx512:
            break;
#endif
    }
    return FindPortable;
}

}  // namespace fast

}  // namespace prime
