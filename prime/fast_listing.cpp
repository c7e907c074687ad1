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
// Chosen by measurement. Rounding i times a double-precision reciprocal of j to q and testing
// i - q*j == 0 is exact here too (a quotient of a multiple is off by far less than one half,
// and q*j is a multiple of j that cannot equal any other i; all products stay below 2^53), but
// it costs four floating-point operations per four lanes: an AVX2 sketch of it took 3.3 s for
// [0, 10^7] on this machine where the test above takes under 1 s.
//
// Each kernel tests consecutive divisors per step, from r downwards, and ends the
// candidate's trials with the first step whose divisors hold one of i. No step tests a divisor
// above r (those lanes of the first step are masked) or below 2 (the table's fillers there
// never pass), so a prime gets exactly its r - 1 trials and any other candidate at most that.

#include <algorithm>
#include <array>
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

// Plain C++: 4 consecutive divisors per step, j = root down to 2, tested without a branch
// between them. A step that reaches below 2 reads fillers. With one branch per trial the loop's
// speed hung on where it happened to lie in memory (0.36 s or 0.72 s for [0, 10^6] here); with
// one per 4 trials it takes about 0.3 s either way.
std::int64_t FindPortable(const fast::DivisorTable& table, fast::Cursor& cursor, std::int64_t end) {
    const auto has_divisor = [&table](std::int64_t i, std::int64_t root) {
        const auto candidate = static_cast<std::uint32_t>(i);
        // 1 when the divisor divides, as a number: the four results are or-ed without a branch.
        const auto divides = [candidate](const std::uint32_t* constants) {
            return static_cast<unsigned>(((candidate * constants[0]) & constants[1]) == 0);
        };
        for (std::int64_t j = root; j >= 2; j -= 4) {
            const std::uint32_t* constants = table.block(j - 3);  // divisors j - 3 .. j
            if ((divides(constants) | divides(constants + 2) | divides(constants + 4) |
                 divides(constants + 6)) != 0) {
                return true;
            }
        }
        return false;
    };
    PRIME_WALK(cursor, end, has_divisor);
}

#if PRIME_X86_KERNELS

// The vector kernels below share one shape. The first step tests the block that holds r, with
// its lanes above r forced to "no divisor"; each further step tests whole blocks (SSE2 and
// AVX-512: 4 blocks of 4 or 16 divisors; AVX2: one block of 64 in the class arrangement), down
// to block 0 (divisors 0 to width - 1, of which 0 and 1 are fillers).

// The low 32 bits of each lane's product; SSE2 has no such multiplication of its own.
[[gnu::always_inline, gnu::target("sse2")]] inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The lanes of one block of 4 whose divisor divides the candidate: all ones there, else zero.
[[gnu::always_inline, gnu::target("sse2")]] inline __m128i DividesSse2(__m128i candidate,
                                                                       const std::uint32_t* block) {
    const __m128i inverses = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i masks = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 4));
    return _mm_cmpeq_epi32(_mm_and_si128(MulLo32(candidate, inverses), masks), _mm_setzero_si128());
}

// Blocks of 4 divisors; 16 per step.
[[gnu::always_inline, gnu::target("sse2")]] inline bool HasDivisorSse2(
    const fast::DivisorTable& table, std::int64_t i, std::int64_t root) {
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

[[gnu::target("sse2")]] std::int64_t FindSse2(const fast::DivisorTable& table, fast::Cursor& cursor,
                                              std::int64_t end) {
#define PRIME_HAS_DIVISOR(i, root) HasDivisorSse2(table, i, root)
    PRIME_WALK(cursor, end, PRIME_HAS_DIVISOR);
#undef PRIME_HAS_DIVISOR
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i LoadAvx2(const std::uint32_t* words) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
}

// The products of the candidate with the inverses of vector v of a block of 64.
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i ProductAvx2(__m256i candidate,
                                                                       const std::uint32_t* block,
                                                                       int v) {
    return _mm256_mullo_epi32(candidate, LoadAvx2(block + 8 * v));
}

// The masked products of vector v of a block of 64: zero exactly in the lanes whose divisor
// divides the candidate.
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i RestAvx2(__m256i candidate,
                                                                    const std::uint32_t* block,
                                                                    int v, __m256i masks) {
    return _mm256_and_si256(ProductAvx2(candidate, block, v), masks);
}

[[gnu::always_inline, gnu::target("avx2")]] inline bool AnyZeroAvx2(__m256i rest) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(rest, _mm256_setzero_si256())) != 0;
}

// ClassOffset of every slot of a block of the class arrangement.
alignas(32) constexpr std::array<std::int32_t, 64> kClassOffsets = [] {
    std::array<std::int32_t, 64> offsets{};
    for (int k = 0; k < 64; ++k) {
        offsets[static_cast<std::size_t>(k)] = fast::DivisorTable::ClassOffset(k);
    }
    return offsets;
}();

// The 64 divisors of a block with each lane's own mask; lanes whose divisor lies more than
// `limit` above 64c are forced to "no divisor".
[[gnu::always_inline, gnu::target("avx2")]] inline bool BlockHasDivisorAvx2(
    __m256i candidate, const std::uint32_t* block, std::int64_t limit) {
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
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i LeastRestAvx2(
    __m256i candidate, const std::uint32_t* block) {
    const std::uint32_t* shared = block + fast::DivisorTable::kClassMasks;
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
[[gnu::always_inline, gnu::target("avx2")]] inline bool HasDivisorAvx2(
    const fast::DivisorTable& table, std::int64_t i, std::int64_t root) {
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

[[gnu::target("avx2")]] std::int64_t FindAvx2(const fast::DivisorTable& table, fast::Cursor& cursor,
                                              std::int64_t end) {
#define PRIME_HAS_DIVISOR(i, root) HasDivisorAvx2(table, i, root)
    PRIME_WALK(cursor, end, PRIME_HAS_DIVISOR);
#undef PRIME_HAS_DIVISOR
}

// The lanes of one block of 16 whose divisor divides the candidate, among those in `lanes`.
[[gnu::always_inline, gnu::target("avx512f")]] inline __mmask16 DividesAvx512(
    __m512i candidate, const std::uint32_t* block, __mmask16 lanes) {
    const __m512i inverses = _mm512_load_si512(block);
    const __m512i masks = _mm512_load_si512(block + 16);
    return _mm512_mask_testn_epi32_mask(lanes, _mm512_mullo_epi32(candidate, inverses), masks);
}

// Blocks of 16 divisors; 64 per step, the dividing lanes read straight into mask registers.
[[gnu::always_inline, gnu::target("avx512f")]] inline bool HasDivisorAvx512(
    const fast::DivisorTable& table, std::int64_t i, std::int64_t root) {
    const __m512i candidate = _mm512_set1_epi32(static_cast<int>(i));
    std::int64_t b = root / 16;
    const auto within = static_cast<__mmask16>((2U << (root % 16)) - 1U);
    if (DividesAvx512(candidate, table.block(b), within) != 0) {
        return true;
    }
    const auto all = static_cast<__mmask16>(0xFFFF);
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

[[gnu::target("avx512f")]] std::int64_t FindAvx512(const fast::DivisorTable& table,
                                                   fast::Cursor& cursor, std::int64_t end) {
#define PRIME_HAS_DIVISOR(i, root) HasDivisorAvx512(table, i, root)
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
    // The processor does not change while the program runs: ask it once, not on every listing.
    static const Kernel best = SupportedKernels().back();
    return best;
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

int BlockWidth(Kernel kernel) {
    switch (kernel) {
        case Kernel::kPortable:
            return 1;
        case Kernel::kSse2:
            return 4;
        case Kernel::kAvx2:
            return DivisorTable::kClassWidth;
        case Kernel::kAvx512:
            return 16;
    }
    return 1;
}

DivisorTable::DivisorTable(Bound end, int width)
    : width_(width), block_words_(width == kClassWidth ? kClassBlockWords : 2 * width) {
    const std::int64_t root = RootOf(end);
    const std::int64_t fill = width_ == kClassWidth ? 0 : kFillBlocks;
    const std::int64_t blocks = fill + root / width_ + 1;
    // 16 more words than the blocks need, to start block 0 on a 64-byte boundary.
    storage_.assign(static_cast<std::size_t>(blocks * block_words_ + 16), 0U);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(storage_.data()) % 64 / 4;
    base_ = storage_.data() + (16 - misalignment) % 16 + fill * block_words_;
    for (std::int64_t j = -fill * width_; j < (root / width_ + 1) * width_; ++j) {
        std::uint32_t inverse = 1U;
        std::uint32_t mask = ~0U;
        if (2 <= j && j <= root) {
            const auto divisor = static_cast<std::uint32_t>(j);
            const int s = std::countr_zero(divisor);
            const std::uint32_t odd = divisor >> s;
            const int m = static_cast<int>(std::bit_width(odd)) - 1;
            inverse = InverseOfOdd(odd);
            mask = ((1U << s) - 1U) | ~((1U << (31 - m)) - 1U);
        }
        base_[Index(j, 0)] = inverse;
        base_[Index(j, 1)] = mask;
    }
    if (width_ == kClassWidth) {
        // The masks shared by the odd divisors, those = 2 mod 4 and those = 4 mod 8 of a block:
        // those of its divisors 64c + 1, 64c + 2 and 64c + 4.
        for (std::int64_t c = 1; c <= root / width_; ++c) {
            std::uint32_t* shared = base_ + c * block_words_ + kClassMasks;
            for (int k = 0; k < 3; ++k) {
                shared[k] = base_[Index(64 * c + (1 << k), 1)];
            }
        }
    }
}

std::int64_t DivisorTable::Index(std::int64_t j, int which) const {
    if (width_ == kClassWidth) {
        const std::int64_t c = j / 64;
        const auto o = static_cast<int>(j % 64);
        const int s = o == 0 ? 3 : std::min(std::countr_zero(static_cast<unsigned>(o)), 3);
        // The slot of offset o: inverts ClassOffset.
        const int k = s == 0   ? (o - 1) / 2
                      : s == 1 ? 32 + (o - 2) / 4
                      : s == 2 ? 48 + (o - 4) / 8
                               : 56 + o / 8;
        return c * block_words_ + which * 64 + k;
    }
    const std::int64_t b = j >= 0 ? j / width_ : -((width_ - 1 - j) / width_);
    return b * block_words_ + which * width_ + (j - b * width_);
}

std::uint32_t DivisorTable::inverse(std::int64_t j) const {
    return base_[Index(j, 0)];
}

std::uint32_t DivisorTable::mask(std::int64_t j) const {
    return base_[Index(j, 1)];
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
