// The core's rates on x86: the clock in plain x86 assembly, the multiplications in AVX2 and
// AVX-512F.

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "bench/core_rates.h"
#include "support/measure.h"

namespace bench {
namespace {

// Independent chains of multiplications, each waiting for its own previous product: enough
// chains to cover a latency of 3 to 5 cycles at 2 or 3 multiplications a cycle.
constexpr int kChains = 12;
constexpr int kRounds = 20'000;  // 240,000 multiplications: about 0.1 ms at 2 a cycle
// One try can be cut short of its best rate by an interrupt or a busy neighbour, so
// VectorMultipliesPerCycle takes this many and keeps the fastest.
constexpr int kTries = 20;

// Returns vector multiplications per second, counting a whole ymm as one. The starting values 1,
// 3, ..., 23 and the factor are odd, so the products modulo 2^32 stay odd and no chain collapses
// to zero. The target attribute compiles AVX2 code whatever the build's flags, so the caller must
// know that the processor has it.
[[gnu::target("avx2")]] double YmmMultipliesPerSecond() {
    const __m256i factor = _mm256_set1_epi32(1'000'003);
    __m256i chains[kChains];
    for (int c = 0; c < kChains; ++c) {
        chains[c] = _mm256_set1_epi32(2 * c + 1);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (__m256i& chain : chains) {
            // Each chain waits for its product of the round before, while the other eleven can be
            // in flight.
            chain = _mm256_mullo_epi32(chain, factor);
        }
    }
    const double seconds = support::SecondsSince(begin);
    // The empty asm claims to read each chain; without it the compiler could drop the
    // multiplications as unused.
    for (const __m256i& chain : chains) {
        asm volatile("" : : "x"(chain));
    }
    return static_cast<double>(kChains) * kRounds / seconds;
}

[[gnu::target("avx512f")]] double ZmmMultipliesPerSecond() {
    const __m512i factor = _mm512_set1_epi32(1'000'003);
    __m512i chains[kChains];
    for (int c = 0; c < kChains; ++c) {
        chains[c] = _mm512_set1_epi32(2 * c + 1);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (__m512i& chain : chains) {
            chain = _mm512_mullo_epi32(chain, factor);
        }
    }
    const double seconds = support::SecondsSince(begin);
    for (const __m512i& chain : chains) {
        // "v" admits all 32 vector registers, "x" just the lower 16.
        asm volatile("" : : "v"(chain));
    }
    return static_cast<double>(kChains) * kRounds / seconds;
}

// The probe's table: 32 blocks of 128 words (16 KB), odd words as a divisor table holds, in the
// first-level cache after the first pass.
constexpr int kProbeBlocks = 32;
constexpr int kProbeBlockWords = 128;
// Static storage starts as zeros; ProbeSecondsPerBlock fills it on first use. The 64-byte
// alignment is what the aligned zmm loads need.
alignas(64) std::uint32_t probe_table[kProbeBlocks * kProbeBlockWords];
// 2048 blocks pass over the 32 of the table 64 times, so the first pass, which fills the cache,
// weighs little.
constexpr int kProbeRounds = 2048;  // blocks: 262,144 trials, about 20 us in the fast state

[[gnu::target("avx2")]] double YmmProbeOnce() {
    __m256i candidate = _mm256_set1_epi32(1'000'003);
    __m256i smallest[4];
    for (__m256i& chain : smallest) {
        // All bits set is the largest unsigned value, so the first product replaces it.
        chain = _mm256_set1_epi32(-1);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int b = 0; b < kProbeRounds; ++b) {
        // Opaque, so that no product can be hoisted out of the loop.
        asm volatile("" : "+x"(candidate));
        // Block 33 wraps to block 1 and starts at word 128.
        const std::uint32_t* block =
            probe_table + std::ptrdiff_t{b % kProbeBlocks} * kProbeBlockWords;
        // Unrolled, so that the four minimums stay in registers as in the kernel's loop.
#pragma GCC unroll 16
        for (int v = 0; v < 16; ++v) {
            // Sixteen loads of 8 words cover the block's 128; the last starts at word 120.
            const __m256i inverses =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(block + std::ptrdiff_t{8} * v));
            // Four chains take turns, so a minimum waits for the one four vectors earlier and not
            // for its neighbour.
            smallest[v % 4] =
                _mm256_min_epu32(smallest[v % 4], _mm256_mullo_epi32(candidate, inverses));
        }
    }
    const double seconds = support::SecondsSince(begin);
    for (const __m256i& chain : smallest) {
        asm volatile("" : : "x"(chain));
    }
    return seconds / kProbeRounds;
}

// GCC 12 warns of the undefined first operand that its own headers give some AVX-512
// intrinsics once they are inlined (GCC bug 105593).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The same block of 128 divisors as YmmProbeOnce, here 8 vectors of 16 lanes, so that seconds a
// block compare across the two widths.
[[gnu::target("avx512f")]] double ZmmProbeOnce() {
    __m512i candidate = _mm512_set1_epi32(1'000'003);
    __m512i smallest[4];
    for (__m512i& chain : smallest) {
        chain = _mm512_set1_epi32(-1);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int b = 0; b < kProbeRounds; ++b) {
        asm volatile("" : "+v"(candidate));
        const std::uint32_t* block =
            probe_table + std::ptrdiff_t{b % kProbeBlocks} * kProbeBlockWords;
#pragma GCC unroll 8
        for (int v = 0; v < 8; ++v) {
            const __m512i inverses = _mm512_load_si512(block + std::ptrdiff_t{16} * v);
            smallest[v % 4] =
                _mm512_min_epu32(smallest[v % 4], _mm512_mullo_epi32(candidate, inverses));
        }
    }
    const double seconds = support::SecondsSince(begin);
    for (const __m512i& chain : smallest) {
        asm volatile("" : : "v"(chain));
    }
    return seconds / kProbeRounds;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

std::optional<double> ProbeSecondsPerBlock(prime::Kernel kernel) {
    double (*probe_once)() = nullptr;
    switch (kernel) {
        case prime::Kernel::kAvx2:
            probe_once = YmmProbeOnce;
            break;
        case prime::Kernel::kAvx512:
            probe_once = ZmmProbeOnce;
            break;
        default:
            return std::nullopt;
    }
    // The first entry is 1 once the table is filled, so a zero there marks the first call. Filling
    // it here keeps that work out of the timed loops.
    if (probe_table[0] == 0) {
        for (int k = 0; k < kProbeBlocks * kProbeBlockWords; ++k) {
            probe_table[k] = 2U * static_cast<std::uint32_t>(k) + 1U;
        }
    }
    constexpr int kProbeTries = 5;
    double tries[kProbeTries];
    for (double& seconds : tries) {
        seconds = probe_once();
    }
    // Of five sorted tries the third is returned, so up to two disturbed ones do not move the
    // result.
    std::sort(tries, tries + kProbeTries);
    return tries[kProbeTries / 2];
}

std::string ProcessorName() {
    unsigned regs[4] = {};
    char vendor[13] = {};
    if (__get_cpuid(0, &regs[0], &regs[1], &regs[2], &regs[3]) != 0) {
        // CPUID leaf 0 spreads the vendor's 12 letters over EBX, EDX and ECX in that order, hence
        // registers 1, 3, 2. The array's last byte stays zero and ends the string.
        std::memcpy(vendor, &regs[1], 4);
        std::memcpy(vendor + 4, &regs[3], 4);
        std::memcpy(vendor + 8, &regs[2], 4);
    }
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        if (__get_cpuid(0x80000002U + leaf, &regs[0], &regs[1], &regs[2], &regs[3]) != 0) {
            // Each of the three leaves holds 16 characters of the brand; byte 49 stays zero.
            std::memcpy(brand + std::size_t{16} * leaf, regs, sizeof regs);
        }
    }
    unsigned family = 0;
    unsigned model = 0;
    if (__get_cpuid(1, &regs[0], &regs[1], &regs[2], &regs[3]) != 0) {
        family = (regs[0] >> 8U) & 0xFU;
        model = (regs[0] >> 4U) & 0xFU;
        // With a base family of 15 the extended fields count too: 15 + 11 gives family 26, and
        // extended model 1 over base model 1 gives 17.
        if (family == 0xFU) {
            family += (regs[0] >> 20U) & 0xFFU;
            model |= ((regs[0] >> 16U) & 0xFU) << 4U;
        }
    }
    std::string name(brand);
    // On a blank or absent brand the first erase empties the string, and the second then wraps
    // npos + 1 to 0, which is valid on an empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    return name + " (" + vendor + ", family " + std::to_string(family) + ", model " +
           std::to_string(model) + ")";
}

std::optional<double> CyclesPerSecond() {
    constexpr std::int64_t kSteps = 1 << 21;  // 4 additions each: about 3 ms at 3 GHz
    std::uint64_t x = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (std::int64_t k = 0; k < kSteps; ++k) {
        // The in-out operand ties each addition to the one before, and the compiler can neither
        // merge nor drop them. The loop's own counter runs beside the chain.
        asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
    }
    return 4.0 * static_cast<double>(kSteps) / support::SecondsSince(begin);
}

std::optional<double> VectorMultipliesPerCycle(prime::Kernel kernel) {
    double (*multiplies_per_second)() = nullptr;
    switch (kernel) {
        case prime::Kernel::kAvx2:
            multiplies_per_second = YmmMultipliesPerSecond;
            break;
        case prime::Kernel::kAvx512:
            multiplies_per_second = ZmmMultipliesPerSecond;
            break;
        default:
            return std::nullopt;
    }
    double fastest = 0;
    for (int k = 0; k < kTries; ++k) {
        fastest = std::max(fastest, multiplies_per_second());
    }
    // The dereference relies on this file's CyclesPerSecond, which returns a value on every call.
    // The clock is read once, after the tries.
    return fastest / *CyclesPerSecond();
}

}  // namespace bench
