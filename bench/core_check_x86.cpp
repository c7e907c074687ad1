// The core check on x86: the loop and the clock in AVX2 and in plain x86 assembly.

#include <immintrin.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "bench/core_check.h"

namespace bench {
namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Clock cycles per second, from a chain of additions that each wait for the one before: one
// cycle apiece on every x86 core of the last two decades, whatever its width.
double CyclesPerSecond() {
    constexpr std::int64_t kSteps = 1 << 23;  // 4 additions each: about 10 ms at 3 GHz
    std::uint64_t x = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (std::int64_t k = 0; k < kSteps; ++k) {
        asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
    }
    return 4.0 * static_cast<double>(kSteps) / Seconds(begin);
}

constexpr int kWords = 3072;  // 12 KB: the AVX2 kernel's table for [0, 10^7] is 13 KB

[[gnu::target("avx2")]] double VectorsPerSecond() {
    alignas(32) static const std::array<std::uint32_t, kWords> kTable = [] {
        std::array<std::uint32_t, kWords> table{};
        for (int k = 0; k < kWords; ++k) {
            table[static_cast<std::size_t>(k)] = 2 * static_cast<std::uint32_t>(k) + 3;
        }
        return table;
    }();
    constexpr int kPasses = 10'000;  // 3.8 million vectors: under a millisecond at 3 GHz
    __m256i candidate = _mm256_set1_epi32(1'000'003);
    __m256i least[4];
    const auto begin = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (__m256i& lane : least) {
            lane = _mm256_set1_epi32(-1);
        }
        for (int k = 0; k < kWords; k += 32) {
            for (int v = 0; v < 4; ++v) {
                const __m256i inverses =
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(kTable.data() + k + 8 * v));
                least[v] = _mm256_min_epu32(least[v], _mm256_mullo_epi32(candidate, inverses));
            }
        }
        // The next pass's candidate depends on this one's minimum, so no pass can be skipped.
        candidate =
            _mm256_add_epi32(candidate, _mm256_min_epu32(_mm256_min_epu32(least[0], least[1]),
                                                         _mm256_min_epu32(least[2], least[3])));
    }
    const double seconds = Seconds(begin);
    asm volatile("" : : "x"(candidate));
    return static_cast<double>(kPasses) * (kWords / 8) / seconds;
}

}  // namespace

std::optional<double> CoreVectorsPerCycle() {
    if (__builtin_cpu_supports("avx2") == 0) {
        return std::nullopt;
    }
    const double before = CyclesPerSecond();
    const double vectors = VectorsPerSecond();
    const double after = CyclesPerSecond();
    return vectors / ((before + after) / 2);
}

}  // namespace bench
