// Every kernel against the literal method of prime/plain_listing.h, and the pieces the kernels
// are built from: the first divisor found without a square root, and the divisibility test by
// multiplication. The AVX-512 kernel runs twice where the processor has AVX-512F: natively
// ("avx512") and through SIMDe ("avx512-simde"); elsewhere only the latter runs.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_code.h"
#include "prime/kernels/kernels.h"
#include "prime/plain_listing.h"

namespace prime {

namespace {

constexpr Bound kMax = std::numeric_limits<Bound>::max();

std::vector<Bound> PlainListed(Bound start, Bound end) {
    std::vector<Bound> lines;
    plain::ListPrimes(start, end, [&lines](ItemText line) { lines.push_back(line.value()); });
    return lines;
}

// A kernel under test: one of the build's, or the AVX-512 kernel built against SIMDe.
struct TestedKernel {
    std::string name;
    kernels::KernelCode code;
    bool supported;
};

void PrintTo(const TestedKernel& kernel, std::ostream* out) {
    *out << kernel.name;
}

std::vector<TestedKernel> TestedKernels() {
    std::vector<TestedKernel> tested;
    for (const Kernel kernel : AllKernels()) {
        tested.push_back(
            {std::string(KernelName(kernel)), kernels::CodeOf(kernel), KernelSupported(kernel)});
    }
    tested.push_back({"avx512-simde", {kernels::FindAvx512Simde, kernels::kAvx512Width}, true});
    return tested;
}

class KernelTest : public testing::TestWithParam<TestedKernel> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " kernel";
        }
    }

    std::vector<Bound> Listed(Bound start, Bound end) const {
        std::vector<Bound> lines;
        kernels::ListPrimesWith(GetParam().code, start, end,
                                [&lines](ItemText line) { lines.push_back(line.value()); });
        return lines;
    }

    // Holds the kernel against the plain method on each range.
    void ExpectSameAsPlain(const std::vector<std::pair<Bound, Bound>>& ranges) const {
        for (const auto& [start, end] : ranges) {
            ASSERT_EQ(Listed(start, end), PlainListed(start, end))
                << GetParam().name << " on [" << start << ", " << end << "]";
        }
    }
};

TEST_P(KernelTest, KnownCases) {
    ExpectSameAsPlain({{10, 30},
                       {0, 1},
                       {0, 2},
                       {1, 2},
                       {2, 3},
                       {3, 4},
                       {4, 5},
                       {24, 28},
                       {97, 101},
                       {0, 100},
                       {kMax - 1, kMax},
                       {kMax - 100, kMax}});
    EXPECT_EQ(Listed(10, 30), (std::vector<Bound>{11, 13, 17, 19, 23, 29}));
}

TEST_P(KernelTest, EveryRangeUpTo400) {
    std::vector<std::pair<Bound, Bound>> ranges;
    for (Bound end = 1; end <= 400; ++end) {
        for (Bound start = 0; start < end; ++start) {
            ranges.emplace_back(start, end);
        }
    }
    ExpectSameAsPlain(ranges);
}

TEST_P(KernelTest, LongRanges) {
    ExpectSameAsPlain({{0, 300'000}, {1'000'000, 1'050'000}, {kMax - 5000, kMax}});
}

// The walk ends cleanly at the largest Bound whatever the range's length, and the largest
// Bound itself (a prime) is listed.
TEST_P(KernelTest, RangesEndingAtTheLargestBound) {
    ExpectSameAsPlain({{kMax - 1, kMax},
                       {kMax - 2, kMax},
                       {kMax - 31, kMax},
                       {kMax - 64, kMax},
                       {kMax - 1000, kMax}});
    const std::vector<Bound> top = Listed(kMax - 1, kMax);
    ASSERT_EQ(top, std::vector<Bound>{kMax});
}

// Around the candidates k*k + k, after which the first divisor steps from k to k + 1: all the
// small k, where the blocks of a vector step cover the whole of a candidate's trials, a spread
// of k over the whole range, and the largest.
TEST_P(KernelTest, AroundTheStepsOfTheFirstDivisor) {
    std::vector<std::int64_t> roots;
    for (std::int64_t k = 1; k <= 200; ++k) {
        roots.push_back(k);
    }
    for (std::int64_t k = 201; k <= 46340; k += 613) {
        roots.push_back(k);
    }
    for (std::int64_t k = 46330; k <= 46340; ++k) {
        roots.push_back(k);
    }
    std::vector<std::pair<Bound, Bound>> ranges;
    for (const std::int64_t k : roots) {
        const std::int64_t step = kernels::LastWithRoot(k);
        ranges.emplace_back(static_cast<Bound>(std::max<std::int64_t>(0, step - 8)),
                            static_cast<Bound>(std::min<std::int64_t>(kMax, step + 8)));
    }
    ExpectSameAsPlain(ranges);
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, testing::ValuesIn(TestedKernels()),
                         [](const testing::TestParamInfo<TestedKernel>& kernel) {
                             std::string name = kernel.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// At every step point of the whole Bound range, the first divisor that the kernels step to is
// the one the plain method computes with a square root: LastWithRoot(k) still starts from k,
// the next candidate from k + 1. RootOf, which starts each walk, agrees at both.
TEST(FirstDivisorTest, StepsExactlyWhereTheSquareRootRounds) {
    for (std::int64_t k = 1; kernels::LastWithRoot(k) <= kMax; ++k) {
        const std::int64_t last = kernels::LastWithRoot(k);
        ASSERT_EQ(plain::FirstDivisor(static_cast<Bound>(last)), k) << "at " << last;
        ASSERT_EQ(kernels::RootOf(last), k) << "at " << last;
        ASSERT_EQ(plain::FirstDivisor(static_cast<Bound>(last + 1)), k + 1) << "at " << last + 1;
        ASSERT_EQ(kernels::RootOf(last + 1), k + 1) << "at " << last + 1;
    }
    for (const Bound i : {0, 1, 2, 3, kMax - 1, kMax}) {
        EXPECT_EQ(kernels::RootOf(i), plain::FirstDivisor(i)) << "at " << i;
    }
}

// The multiplication test agrees with the remainder for every divisor of the table, at the
// multiples where it is closest to failing: the smallest ones and the largest below 2^31, and
// their neighbours.
TEST(DivisorTableTest, AgreesWithTheRemainderForEveryDivisor) {
    const kernels::DivisorTable table(kMax, kernels::kAvx2Width);
    const std::int64_t root = kernels::RootOf(kMax);
    for (std::int64_t j = 2; j <= root; ++j) {
        const std::uint32_t inverse = table.inverse(j);
        const std::uint32_t mask = table.mask(j);
        for (const std::int64_t multiple : {j, 2 * j, 3 * j, kMax / j * j, (kMax / j - 1) * j}) {
            for (std::int64_t i = multiple - 1; i <= std::min<std::int64_t>(multiple + 1, kMax);
                 ++i) {
                const bool divides = ((static_cast<std::uint32_t>(i) * inverse) & mask) == 0;
                ASSERT_EQ(divides, i % j == 0) << i << " by " << j;
            }
        }
    }
}

// In the class arrangement, the odd divisors, those = 2 mod 4 and those = 4 mod 8 of every block
// from 64 on share the one mask that the kernel broadcasts for them.
TEST(DivisorTableTest, ClassesShareTheirMask) {
    const kernels::DivisorTable table(kMax, kernels::DivisorTable::kClassWidth);
    for (std::int64_t c = 1; c <= kernels::RootOf(kMax) / 64; ++c) {
        const std::uint32_t* shared = table.block(c) + kernels::DivisorTable::kClassMasks;
        for (int k = 0; k < 56; ++k) {
            const std::int64_t j = 64 * c + kernels::DivisorTable::ClassOffset(k);
            if (j <= kernels::RootOf(kMax)) {
                ASSERT_EQ(table.mask(j), shared[k < 32 ? 0 : k < 48 ? 1 : 2]) << "divisor " << j;
            }
        }
    }
}

// The fillers below divisor 2 and above RootOf(end) in its block pass for no candidate that has
// trials (i >= 3), in the layout of every kernel.
TEST(DivisorTableTest, FillersNeverDivide) {
    for (const Kernel kernel : AllKernels()) {
        const int width = kernels::CodeOf(kernel).table_width;
        const kernels::DivisorTable table(1000, width);  // RootOf(1000) = 32
        std::vector<std::int64_t> fillers;
        const std::int64_t below = width == kernels::DivisorTable::kClassWidth
                                       ? 0
                                       : kernels::DivisorTable::kFillBlocks * width;
        for (std::int64_t j = -below; j < 2; ++j) {
            fillers.push_back(j);
        }
        for (std::int64_t j = 33; j < (32 / width + 1) * width; ++j) {
            fillers.push_back(j);
        }
        for (const std::int64_t j : fillers) {
            for (const std::uint32_t i : {3U, 4U, 1U << 30, static_cast<std::uint32_t>(kMax)}) {
                EXPECT_NE((i * table.inverse(j)) & table.mask(j), 0U)
                    << KernelName(kernel) << ", filler " << j;
            }
        }
    }
}

}  // namespace
}  // namespace prime
