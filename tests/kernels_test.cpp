// Every kernel against the literal method of prime/plain_listing.h, and the pieces the kernels
// are built from: the root found without a square root, and the divisibility test by
// multiplication. The AVX-512 kernel runs twice where the processor has AVX-512F: natively
// ("avx512") and through SIMDe ("avx512-simde"); elsewhere only the latter runs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_choice.h"
#include "prime/kernels/step_roots.h"
#include "prime/plain_listing.h"
#include "prime/root.h"
#include "tests/known_listings.h"

namespace prime::kernels::avx512_simde {

// The AVX-512 kernel (prime/kernels/avx512.cpp) built a second time against SIMDe's portable
// AVX-512 (tests/CMakeLists.txt), so that it runs on any processor. Same contract as the
// kernels' ListFn (prime/kernels/entry_points.h), with a table of Layout::kByThreshold128.
void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& regimes);

// Its table's inverses, a BlockInverses (prime/kernels/divisor_table.h).
void FillInverses(std::uint32_t* block_zero, std::int64_t root);

}  // namespace prime::kernels::avx512_simde

namespace prime {

namespace {

std::vector<Bound> PlainListed(Bound start, Bound end) {
    std::vector<Bound> lines;
    plain::ListPrimes(start, end, [&lines](ItemText line) { lines.push_back(line.value()); });
    return lines;
}

// A kernel under test: one of the build's, or (no kernel) the AVX-512 kernel built against
// SIMDe, in the default regimes or in those of a processor that has its own (KnownRegimes), run
// here whatever the processor.
struct TestedKernel {
    std::string name;
    std::optional<Kernel> kernel;
    kernels::step_roots::Regimes regimes;
    bool supported;
    bool emulated;  // through SIMDe: many times slower, so some tests take a sample
    // How much shorter than for the AVX2 kernel the long ranges are, so that each kernel's share
    // of the run stays about the same: 1 for the vectors of 8 and 16, more for the others.
    int slowness;
};

void PrintTo(const TestedKernel& kernel, std::ostream* out) {
    *out << kernel.name;
}

std::vector<TestedKernel> TestedKernels() {
    std::vector<TestedKernel> tested;
    for (const Kernel kernel : AllKernels()) {
        const bool wide = KernelLanes(kernel) >= 8;
        tested.push_back({std::string(KernelName(kernel)),
                          kernel,
                          {},
                          KernelSupported(kernel),
                          false,
                          wide ? 1 : 10});
        for (const ProcessorRegimes& row : KnownRegimes()) {
            if (row.kernel == kernel) {
                tested.push_back(
                    {std::string(KernelName(kernel)) + "-" + std::string(row.processor), kernel,
                     row.regimes, KernelSupported(kernel), false, 1});
            }
        }
    }
    tested.push_back({"avx512-simde", std::nullopt, {}, true, true, 50});
    for (const ProcessorRegimes& row : KnownRegimes()) {
        if (row.kernel == Kernel::kAvx512) {
            tested.push_back({"avx512-simde-" + std::string(row.processor), std::nullopt,
                              row.regimes, true, true, 50});
        }
    }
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
        return Listed(start, end, GetParam().regimes);
    }

    std::vector<Bound> Listed(Bound start, Bound end,
                              const kernels::step_roots::Regimes& regimes) const {
        std::vector<Bound> lines;
        const auto sink = [&lines](ItemText line) { lines.push_back(line.value()); };
        if (GetParam().kernel) {
            ListPrimesWith(*GetParam().kernel, start, end, sink, regimes);
        } else {
            kernels::avx512_simde::ListRange(
                kernels::DivisorTable(end, kernels::Layout::kByThreshold128,
                                      kernels::avx512_simde::FillInverses),
                start, end, sink, regimes);
        }
        return lines;
    }

    // Holds the kernel against the plain method on each range.
    void ExpectSameAsPlain(const std::vector<std::pair<Bound, Bound>>& ranges) const {
        ExpectSameAsPlain(ranges, GetParam().regimes);
    }

    void ExpectSameAsPlain(const std::vector<std::pair<Bound, Bound>>& ranges,
                           const kernels::step_roots::Regimes& regimes) const {
        for (const auto& [start, end] : ranges) {
            ASSERT_EQ(Listed(start, end, regimes), PlainListed(start, end))
                << GetParam().name << " on [" << start << ", " << end << "]";
        }
    }
};

TEST_P(KernelTest, KnownCases) {
    for (const known::KnownListing& c : known::KnownListings()) {
        EXPECT_EQ(Listed(c.start, c.end), c.lines)
            << GetParam().name << " on [" << c.start << ", " << c.end << "]";
    }
}

// Every range up to 400, where the first block of every kernel holds all the trials; for an
// emulated kernel, every range up to 60 and every range that starts at 0 or ends at 400, so
// that each candidate still comes first and last in a range.
TEST_P(KernelTest, EveryRangeUpTo400) {
    std::vector<std::pair<Bound, Bound>> ranges;
    for (Bound end = 1; end <= 400; ++end) {
        for (Bound start = 0; start < end; ++start) {
            if (!GetParam().emulated || end <= 60 || start == 0 || end == 400) {
                ranges.emplace_back(start, end);
            }
        }
    }
    ExpectSameAsPlain(ranges);
}

// Long ranges low, in the middle and at the top; shorter ones for an emulated kernel.
TEST_P(KernelTest, LongRanges) {
    if (GetParam().emulated) {
        ExpectSameAsPlain({{0, 20'000}, {1'000'000, 1'002'000}, {kMaxBound - 500, kMaxBound}});
    } else {
        ExpectSameAsPlain({{0, 300'000}, {1'000'000, 1'050'000}, {kMaxBound - 5000, kMaxBound}});
    }
}

// Long ranges against the sieve, where the plain method would be too slow: low; across the
// root from which the AVX2 and AVX-512 kernels walk each candidate alone (the regimes' alone,
// by default 1152, after LastWithRoot(1151) = 1,325,952), so that the roots on either side take
// every offset within their block; across the root from which they walk groups of candidates
// through the table in tiles (the regimes' tiled, by default 9216, after 84,943,440); high in the
// middle; and at the top; and across the root from which the groups' first step ends at its
// middle block (the regimes' split_from).
TEST_P(KernelTest, LongRangesAgreeWithASieve) {
    const std::int64_t length = 1'000'000 / GetParam().slowness;
    const std::int64_t split_from = LastWithRoot(GetParam().regimes.split_from - 1);
    const std::int64_t alone_from = LastWithRoot(GetParam().regimes.alone - 1);
    const std::int64_t tiled_from = LastWithRoot(GetParam().regimes.tiled - 1);
    for (const std::int64_t start :
         {std::int64_t{0}, split_from - length / 2, alone_from - length / 2,
          tiled_from - length / 2, std::int64_t{1'000'000'000}, kMaxBound - length}) {
        const auto first = static_cast<Bound>(std::max<std::int64_t>(0, start));
        const auto last = static_cast<Bound>(first + length);
        ASSERT_EQ(Listed(first, last), known::SievedPrimes(first, last))
            << GetParam().name << " on [" << first << ", " << last << "]";
    }
}

// The groups' first step split from the smallest root the regimes allow (2 kTwoSteps), so that
// every first block f = 2 .. 8 takes each kernel's split point, where it falls on block 1 (no
// split), on block 2 (a middle step of block 1 alone) and above; the candidates of every offset
// within each first block's divisors around the roots sampled.
TEST_P(KernelTest, SplitFromTheSmallestRoot) {
    kernels::step_roots::Regimes regimes = GetParam().regimes;
    regimes.split_from = 2 * kernels::step_roots::kTwoSteps;
    std::vector<std::pair<Bound, Bound>> ranges;
    for (std::int64_t k = regimes.split_from; k < std::min<std::int64_t>(regimes.alone, 1152);
         k += GetParam().emulated ? 61 : 9) {
        const std::int64_t step = LastWithRoot(k);
        ranges.emplace_back(static_cast<Bound>(step - 70), static_cast<Bound>(step + 70));
    }
    ExpectSameAsPlain(ranges, regimes);
}

// The groups' pairs testing each power of two's blocks with one comparison from the smallest
// root with a block between block f and block 0, with the first step split from there too and
// not at all: every first block f = 2 .. 8, whose blocks below f span one to four powers of two
// (their edges at blocks 2, 4 and 8), and a few first blocks up to the walk alone; the
// candidates of every offset within each first block's divisors around the roots sampled.
TEST_P(KernelTest, OneComparisonFromTheSmallestRoot) {
    kernels::step_roots::Regimes regimes = GetParam().regimes;
    regimes.one_comparison_from = 2 * kernels::step_roots::kTwoSteps;
    std::vector<std::pair<Bound, Bound>> ranges;
    for (std::int64_t k = regimes.one_comparison_from; k < regimes.alone;
         k += k < 1152 ? (GetParam().emulated ? 61 : 9) : 997) {
        const std::int64_t step = LastWithRoot(k);
        ranges.emplace_back(static_cast<Bound>(step - 70), static_cast<Bound>(step + 70));
    }
    for (const std::int64_t split_from : {2 * kernels::step_roots::kTwoSteps, regimes.alone}) {
        regimes.split_from = split_from;
        ExpectSameAsPlain(ranges, regimes);
    }
}

// The edges of the walk in tiles (AVX2, AVX-512: groups of 512 consecutive candidates, eight
// words of 64, from root the regimes' tiled on, each candidate with its own steps, tiles of the
// regimes' tile_blocks blocks of 128 divisors from the group's largest root down). Tables of 72
// to 363 blocks span 3 to 12 tiles of 32; the root steps inside a group at various places, in
// each of its words and on their edges (the group starts where the range does); the steps of
// four blocks straddle a tile's edge for some roots and not others, so the spread of roots takes
// both; the longest ranges hold a full group and then a partial one, the others a partial one,
// its last word partial; and partial groups at the largest Bound too.
TEST_P(KernelTest, TiledWalkEdges) {
    std::vector<std::pair<Bound, Bound>> ranges;
    const std::int64_t tiled = GetParam().regimes.tiled;
    for (const std::int64_t k :
         {tiled - 1, tiled, tiled + 1, tiled + 84, std::int64_t{12'345}, std::int64_t{16'383},
          std::int64_t{16'384}, std::int64_t{23'170}, std::int64_t{32'767}, std::int64_t{32'768},
          std::int64_t{40'000}, std::int64_t{46'339}}) {
        const std::int64_t step = LastWithRoot(k);
        for (const std::int64_t before : {1, 2, 33, 63, 64, 65, 200, 257, 400, 511, 512}) {
            if (!GetParam().emulated || before == 33) {
                ranges.emplace_back(static_cast<Bound>(step - before + 1),
                                    static_cast<Bound>(step + 100));
            }
        }
    }
    for (const Bound length : {1, 63, 64, 65, 127, 128, 129, 511, 512, 513, 1000}) {
        ranges.emplace_back(kMaxBound - length, kMaxBound);
    }
    ExpectSameAsPlain(ranges);
}

// The long steps whose four blocks straddle a power of two, where the blocks' thresholds differ
// (the regimes' one_comparison_a_step): composites d * m of primes d < m, so that d is the divisor
// found, with d in the block just below or just above 128 * 128 or 128 * 256. Where d lies below
// and the quotient m passes the high bits of the block above it (m > 2^17 or 2^16), taking the
// block above's high bits for the whole step would miss d; the neighbours of each, in pairs and
// groups, take the same step with other divisors.
TEST_P(KernelTest, LongStepsAcrossAPowerOfTwo) {
    struct Composite {
        std::int64_t d;
        std::int64_t m;
    };
    std::vector<std::pair<Bound, Bound>> ranges;
    for (const Composite c :
         {Composite{32'749, 65'551}, Composite{32'749, 65'563}, Composite{32'653, 65'729},
          Composite{16'369, 131'143}, Composite{16'369, 131'171}, Composite{16'381, 131'059},
          Composite{32'771, 65'521}, Composite{16'411, 130'843}}) {
        const std::int64_t i = c.d * c.m;
        const std::int64_t around = GetParam().emulated ? 16 : 64;
        ranges.emplace_back(static_cast<Bound>(i - around), static_cast<Bound>(i + around));
    }
    ExpectSameAsPlain(ranges);
}

// The walk ends cleanly at the largest Bound whatever the range's length, and the largest
// Bound itself (a prime) is listed.
TEST_P(KernelTest, RangesEndingAtTheLargestBound) {
    ExpectSameAsPlain({{kMaxBound - 1, kMaxBound},
                       {kMaxBound - 2, kMaxBound},
                       {kMaxBound - 31, kMaxBound},
                       {kMaxBound - 64, kMaxBound},
                       {kMaxBound - 1000, kMaxBound}});
    const std::vector<Bound> top = Listed(kMaxBound - 1, kMaxBound);
    ASSERT_EQ(top, std::vector<Bound>{kMaxBound});
}

// Around the candidates k*k + k, after which the root steps from k to k + 1: all the
// small k, where the blocks of a vector step cover the whole of a candidate's trials, a spread
// of k over the whole range, the largest, and those around each root where the steps of the
// AVX2 and AVX-512 kernels change (step_roots.h, and the regimes' alone and tiled).
TEST_P(KernelTest, AroundTheStepsOfTheRoot) {
    std::vector<std::int64_t> roots;
    for (std::int64_t k = 1; k <= 200; ++k) {
        roots.push_back(k);
    }
    for (std::int64_t k = 201; k <= 46340; k += 613) {
        roots.push_back(k);
    }
    std::vector<std::int64_t> edges(std::begin(kernels::step_roots::kAll),
                                    std::end(kernels::step_roots::kAll));
    edges.push_back(GetParam().regimes.consecutive_below);
    edges.push_back(GetParam().regimes.halves_below);
    edges.push_back(GetParam().regimes.split_from);
    edges.push_back(GetParam().regimes.one_comparison_from);
    edges.push_back(GetParam().regimes.alone);
    edges.push_back(GetParam().regimes.tiled);
    for (const std::int64_t edge : edges) {
        for (std::int64_t k = edge - 2; k <= edge + 1; ++k) {
            roots.push_back(k);
        }
    }
    for (std::int64_t k = 46330; k <= 46340; ++k) {
        roots.push_back(k);
    }
    std::vector<std::pair<Bound, Bound>> ranges;
    for (const std::int64_t k : roots) {
        const std::int64_t step = LastWithRoot(k);
        ranges.emplace_back(static_cast<Bound>(std::max<std::int64_t>(0, step - 8)),
                            static_cast<Bound>(std::min<std::int64_t>(kMaxBound, step + 8)));
    }
    ExpectSameAsPlain(ranges);
}

// The roots whose groups take block 0 in halves after blocks f .. 1 (step_roots::kTwoSteps up to
// the regimes' halves_below) or block 1 in vectors of consecutive divisors (up to their
// consecutive_below, every lane of each), and one root on either side: every candidate of the band,
// its groups of 64 starting at several offsets, so that a group holds the edges of the band at
// every place.
TEST_P(KernelTest, BlockZeroInHalvesEdges) {
    const std::int64_t first = LastWithRoot(kernels::step_roots::kTwoSteps - 2) + 1;
    const std::int64_t last = LastWithRoot(
        std::max(GetParam().regimes.halves_below, GetParam().regimes.consecutive_below));
    std::vector<std::pair<Bound, Bound>> ranges;
    for (const std::int64_t offset : {0, 1, 17, 63}) {
        if (!GetParam().emulated || offset == 17) {
            ranges.emplace_back(static_cast<Bound>(first + offset), static_cast<Bound>(last));
        }
    }
    ExpectSameAsPlain(ranges);
}

// Every processor's regimes keep the order the steps rely on: block 1 in consecutive divisors
// within block 1, the groups of two steps and their halves before the walk alone, the walk
// alone before the tiles, the groups' split above block 1, and a tile no shorter than the
// longest step.
TEST(KernelRegimesTest, EveryProcessorsRegimesKeepTheirOrder) {
    for (const ProcessorRegimes& row : KnownRegimes()) {
        EXPECT_LE(kernels::step_roots::kTwoSteps, row.regimes.consecutive_below) << row.processor;
        EXPECT_LE(row.regimes.consecutive_below, 2 * kernels::step_roots::kTwoSteps)
            << row.processor;
        EXPECT_LE(kernels::step_roots::kTwoSteps, row.regimes.halves_below) << row.processor;
        EXPECT_LE(row.regimes.halves_below, row.regimes.alone) << row.processor;
        EXPECT_LE(row.regimes.alone, row.regimes.tiled) << row.processor;
        EXPECT_LE(2 * kernels::step_roots::kTwoSteps, row.regimes.split_from) << row.processor;
        EXPECT_GE(row.regimes.tile_blocks, 4) << row.processor;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, testing::ValuesIn(TestedKernels()),
                         [](const testing::TestParamInfo<TestedKernel>& kernel) {
                             std::string name = kernel.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// At every step point of the whole Bound range, the root that the kernels step to is the one the
// plain method computes with a square root: LastWithRoot(k) still has root k, the next
// candidate k + 1. RootOf, which starts each walk, agrees at both.
TEST(RootTest, StepsExactlyWhereTheSquareRootRounds) {
    for (std::int64_t k = 1; LastWithRoot(k) <= kMaxBound; ++k) {
        const std::int64_t last = LastWithRoot(k);
        ASSERT_EQ(plain::RootOf(static_cast<Bound>(last)), k) << "at " << last;
        ASSERT_EQ(RootOf(last), k) << "at " << last;
        ASSERT_EQ(plain::RootOf(static_cast<Bound>(last + 1)), k + 1) << "at " << last + 1;
        ASSERT_EQ(RootOf(last + 1), k + 1) << "at " << last + 1;
    }
    for (const Bound i : {0, 1, 2, 3, kMaxBound - 1, kMaxBound}) {
        EXPECT_EQ(RootOf(i), plain::RootOf(i)) << "at " << i;
    }
}

// The test by mask agrees with the remainder for every divisor that a table tests by mask, at
// the multiples where it is closest to failing: the smallest ones and the largest below 2^31,
// and their neighbours. Layout::kByMask4 tests every divisor so, Layout::kByThreshold128 those
// of block 0.
TEST(DivisorTableTest, MaskTestAgreesWithTheRemainderForEveryDivisor) {
    const kernels::DivisorTable runs(kMaxBound, kernels::Layout::kByMask4);
    const kernels::DivisorTable sorted(kMaxBound, kernels::Layout::kByThreshold128);
    for (const auto& [table, last] : {std::pair{&runs, runs.root()}, std::pair{&sorted, 127L}}) {
        for (std::int64_t j = 2; j <= last; ++j) {
            const std::uint32_t inverse = table->inverse(j);
            const std::uint32_t mask = table->mask(j);
            for (const std::int64_t multiple :
                 {j, 2 * j, 3 * j, kMaxBound / j * j, (kMaxBound / j - 1) * j}) {
                for (std::int64_t i = multiple - 1;
                     i <= std::min<std::int64_t>(multiple + 1, kMaxBound); ++i) {
                    const bool divides = ((static_cast<std::uint32_t>(i) * inverse) & mask) == 0;
                    ASSERT_EQ(divides, i % j == 0) << i << " by " << j;
                }
            }
        }
    }
}

// The inequalities that the test by threshold (Layout::kByThreshold128, README.md) rests on, for
// every divisor of the table made for the largest Bound, the divisors above the root in its
// last block included: for j = 2^s * d (d odd), L = floor(log2 j), T = 2^(31 - L) and i < 2^31,
//  - every quotient i / j lies below T, so a multiple of j gives a product below T;
//  - every product of a non-multiple of d is at least T: floor((2^32 - 1) / d) >= T - 1, the
//    multiples of d taking the products 0 .. floor((2^32 - 1) / d);
//  - a candidate that 2^s does not divide is rotated to at least 2^(32 - s), so a multiple of d
//    among those has a quotient, its product, of at least T;
//  - every block from 128 on has one L, so one T serves it, its high bits ~(T - 1).
// And the table holds, in the slot of each divisor up to the root, the inverse of its odd part.
// (Block 0 is tested by mask: MaskTestAgreesWithTheRemainderForEveryDivisor.)
TEST(DivisorTableTest, ThresholdTestInequalitiesHoldForEveryDivisor) {
    const kernels::DivisorTable table(kMaxBound, kernels::Layout::kByThreshold128);
    const std::int64_t last = (table.root() / 128 + 1) * 128 - 1;
    ASSERT_GE(last, 46341);
    for (std::int64_t j = 2; j <= last; ++j) {
        const auto divisor = static_cast<std::uint64_t>(j);
        const int s = std::countr_zero(divisor);
        const std::uint64_t d = divisor >> s;
        const int l = static_cast<int>(std::bit_width(divisor)) - 1;
        const std::uint64_t t = std::uint64_t{1} << (31 - l);
        if (j <= table.root()) {
            ASSERT_EQ(table.inverse(j), kernels::InverseOfOdd(static_cast<std::uint32_t>(d)));
            ASSERT_EQ(static_cast<std::uint32_t>(table.inverse(j) * d), 1U) << "inverse of " << d;
        }
        if (j < 128) {
            continue;
        }
        ASSERT_LT(static_cast<std::uint64_t>(kMaxBound) / divisor, t) << "divisor " << j;
        ASSERT_GE(0xFFFFFFFFULL / d, t - 1) << "divisor " << j;
        if (s >= 1) {
            const std::uint64_t lowest = std::uint64_t{1} << (32 - s);
            ASSERT_GE((lowest + d - 1) / d, t) << "divisor " << j;
        }
        ASSERT_EQ(std::bit_width(static_cast<std::uint64_t>(j / 128 * 128)),
                  std::bit_width(divisor))
            << "divisor " << j;
        ASSERT_EQ(kernels::BlockHighBits(j / 128), ~static_cast<std::uint32_t>(t - 1))
            << "divisor " << j;
    }
}

// The test by threshold itself, on the candidate rotated by the divisor's power of two, agrees
// with the remainder for every divisor at the candidates where it is closest to failing: the
// smallest and largest multiples below 2^31, their neighbours, and the candidates just off a
// multiple of the divisor's odd part or of its power of two.
TEST(DivisorTableTest, ThresholdTestAgreesWithTheRemainderForEveryDivisor) {
    const kernels::DivisorTable table(kMaxBound, kernels::Layout::kByThreshold128);
    for (std::int64_t j = 128; j <= table.root(); ++j) {
        const auto divisor = static_cast<std::uint32_t>(j);
        const int s = std::countr_zero(divisor);
        const std::int64_t d = j >> s;
        const int l = static_cast<int>(std::bit_width(divisor)) - 1;
        const std::uint32_t threshold = 1U << (31 - l);
        const auto divides = [&](std::int64_t i) {
            return std::rotr(static_cast<std::uint32_t>(i), s) * table.inverse(j) < threshold;
        };
        for (const std::int64_t near : {j, 2 * j, 3 * j, d, 2 * d, kMaxBound / j * j,
                                        (kMaxBound / j - 1) * j, kMaxBound / d * d}) {
            for (std::int64_t i = std::max<std::int64_t>(near - 2, 0);
                 i <= std::min<std::int64_t>(near + 2, kMaxBound); ++i) {
                ASSERT_EQ(divides(i), i % j == 0) << i << " by " << j;
            }
        }
    }
}

// The inverses that each vector kernel makes for its table, word for word those that the table
// makes one by one, fillers above the root included: at roots on either side of a block's edge,
// with block 1 as small as a single divisor (128), and at the top of the range.
TEST(DivisorTableTest, KernelsMakeTheTablesInversesAsTheTableDoes) {
    for (const std::int64_t root : {127, 128, 129, 255, 256, 257, 1151, 46340}) {
        const auto end = static_cast<Bound>(std::min<std::int64_t>(root * root, kMaxBound));
        const kernels::DivisorTable want(end, kernels::Layout::kByThreshold128);
        ASSERT_EQ(want.root(), root);
        const auto expect_same = [&](std::string_view name, const kernels::DivisorTable& got) {
            if (got.layout() != kernels::Layout::kByThreshold128) {
                return;
            }
            for (std::int64_t j = 0; j < (root / 128 + 1) * 128; ++j) {
                ASSERT_EQ(got.inverse(j), want.inverse(j))
                    << name << ", root " << root << ", divisor " << j;
            }
        };
        expect_same("avx512-simde", kernels::DivisorTable(end, kernels::Layout::kByThreshold128,
                                                          kernels::avx512_simde::FillInverses));
        for (const Kernel kernel : SupportedKernels()) {
            expect_same(KernelName(kernel), TableFor(kernel, end));
        }
    }
}

// The slots of a block of Layout::kByThreshold128 hold every offset 0..127 once, sorted by the
// power of two in it.
TEST(DivisorTableTest, SortedSlotsHoldEveryOffsetOnce) {
    std::vector<int> seen(128, 0);
    for (int k = 0; k < 128; ++k) {
        const int offset = kernels::DivisorTable::SortedOffset(k);
        ASSERT_LT(offset, 128);
        ++seen[static_cast<std::size_t>(offset)];
        if (k < 127) {
            EXPECT_EQ(std::countr_zero(static_cast<unsigned>(offset)),
                      kernels::DivisorTable::SortedShift(k))
                << "slot " << k;
        }
        if (k > 0) {
            EXPECT_LE(kernels::DivisorTable::SortedShift(k - 1),
                      kernels::DivisorTable::SortedShift(k));
        }
    }
    EXPECT_EQ(seen, std::vector<int>(128, 1));
}

// The fillers below divisor 2, and above the root in the last block of Layout::kByMask4 and in
// block 0 of Layout::kByThreshold128, pass the test by mask for no candidate that has trials
// (i >= 3).
TEST(DivisorTableTest, FillersNeverDivide) {
    const kernels::DivisorTable runs(1000, kernels::Layout::kByMask4);  // RootOf(1000) = 32
    const kernels::DivisorTable sorted(1000, kernels::Layout::kByThreshold128);
    std::vector<std::pair<const kernels::DivisorTable*, std::int64_t>> fillers;
    for (std::int64_t j = -4 * kernels::DivisorTable::kFillBlocks; j < 2; ++j) {
        fillers.emplace_back(&runs, j);
    }
    for (std::int64_t j = 33; j < 36; ++j) {
        fillers.emplace_back(&runs, j);
    }
    for (const std::int64_t j : {0, 1, 33, 64, 100, 127}) {
        fillers.emplace_back(&sorted, j);
    }
    for (const auto& [table, j] : fillers) {
        for (const std::uint32_t i : {3U, 4U, 1U << 30, static_cast<std::uint32_t>(kMaxBound)}) {
            EXPECT_NE((i * table->inverse(j)) & table->mask(j), 0U) << "filler " << j;
        }
    }
}

}  // namespace
}  // namespace prime
