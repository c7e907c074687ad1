#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "prime/listing.h"
#include "tests/known_listings.h"

namespace prime {
namespace {

std::vector<Bound> Listed(Bound start, Bound end) {
    std::vector<Bound> lines;
    ListPrimes(start, end, [&lines](ItemText line) { lines.push_back(line.value()); });
    return lines;
}

class KnownListings : public testing::TestWithParam<known::KnownListing> {};

TEST_P(KnownListings, ListsExactlyTheseLines) {
    const known::KnownListing& c = GetParam();
    EXPECT_EQ(Listed(c.start, c.end), c.lines) << "[" << c.start << ", " << c.end << "]";
}

INSTANTIATE_TEST_SUITE_P(Table, KnownListings, testing::ValuesIn(known::KnownListings()));

// Ranges scattered over the whole Bound range, ranges ending at the largest Bound, and ranges
// around the points k*k + k where the first divisor steps from k to k + 1.
std::vector<std::pair<Bound, Bound>> OracleRanges() {
    std::vector<std::pair<Bound, Bound>> ranges = {{0, 100'000}, {kMaxBound - 3000, kMaxBound}};
    std::mt19937 random(20261219);
    std::uniform_int_distribution<Bound> anywhere(0, kMaxBound - 1);
    std::uniform_int_distribution<Bound> length(1, 3000);
    for (int n = 0; n < 40; ++n) {
        const Bound start = anywhere(random);
        const Bound span = length(random);
        ranges.emplace_back(start, start > kMaxBound - span ? kMaxBound : start + span);
    }
    for (int n = 0; n < 10; ++n) {
        ranges.emplace_back(kMaxBound - length(random), kMaxBound);
    }
    std::uniform_int_distribution<std::int64_t> root(2, 46340);
    for (int n = 0; n < 40; ++n) {
        const std::int64_t k = n < 5 ? n + 1 : root(random);
        const auto step = static_cast<Bound>(k * k + k);
        ranges.emplace_back(std::max(0, step - 40), step + 40);
    }
    return ranges;
}

TEST(ListPrimesOracle, AgreesWithASieve) {
    for (const auto& [start, end] : OracleRanges()) {
        EXPECT_EQ(Listed(start, end), known::SievedPrimes(start, end))
            << "[" << start << ", " << end << "]";
    }
}

TEST(ItemTextTest, TextIsPlainAsciiDigits) {
    for (const Bound value : {2, 3, 10007, 1000003, kMaxBound}) {
        EXPECT_EQ(ItemText(value).text(), std::to_string(value));
        EXPECT_EQ(ItemText(value).value(), value);
    }
}

}  // namespace
}  // namespace prime
