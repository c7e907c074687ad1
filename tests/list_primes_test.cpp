#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "prime/listing.h"

namespace prime {
namespace {

constexpr Bound kMax = std::numeric_limits<Bound>::max();

std::vector<Bound> Listed(Bound start, Bound end) {
    std::vector<Bound> lines;
    ListPrimes(start, end, [&lines](ItemText line) { lines.push_back(line.value()); });
    return lines;
}

// An independent oracle: a segmented sieve of Eratosthenes over [start, end].
std::vector<Bound> SievedPrimes(Bound start, Bound end) {
    const auto last = static_cast<std::int64_t>(end);
    std::int64_t root = 0;
    while ((root + 1) * (root + 1) <= last) {
        ++root;
    }
    std::vector<bool> small(static_cast<std::size_t>(root + 1), true);
    std::vector<bool> segment(static_cast<std::size_t>(last - start + 1), true);
    for (std::int64_t p = 2; p <= root; ++p) {
        if (!small[static_cast<std::size_t>(p)]) {
            continue;
        }
        for (std::int64_t m = p * p; m <= root; m += p) {
            small[static_cast<std::size_t>(m)] = false;
        }
        for (std::int64_t m = std::max(p * p, (start + p - 1) / p * p); m <= last; m += p) {
            segment[static_cast<std::size_t>(m - start)] = false;
        }
    }
    std::vector<Bound> primes;
    for (std::int64_t n = std::max<std::int64_t>(start, 2); n <= last; ++n) {
        if (segment[static_cast<std::size_t>(n - start)]) {
            primes.push_back(static_cast<Bound>(n));
        }
    }
    return primes;
}

struct ListingCase {
    Bound start;
    Bound end;
    std::vector<Bound> lines;
};

void PrintTo(const ListingCase& c, std::ostream* out) {
    *out << "[" << c.start << ", " << c.end << "]";
}

class KnownListings : public testing::TestWithParam<ListingCase> {};

TEST_P(KnownListings, ListsExactlyTheseLines) {
    const ListingCase& c = GetParam();
    EXPECT_EQ(Listed(c.start, c.end), c.lines) << "[" << c.start << ", " << c.end << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownListings,
    testing::Values(
        ListingCase{10, 30, {11, 13, 17, 19, 23, 29}}, ListingCase{0, 1, {}},
        ListingCase{0, 2, {2}}, ListingCase{1, 2, {2}}, ListingCase{2, 3, {2, 3}},
        ListingCase{3, 4, {3}}, ListingCase{4, 5, {5}}, ListingCase{24, 28, {}},
        ListingCase{97, 101, {97, 101}}, ListingCase{0, 9, {2, 3, 5, 7}},
        ListingCase{0, 100, {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                             43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97}},
        // 2147483647 is prime; the walk must stop after it, not wrap around.
        ListingCase{kMax - 1, kMax, {kMax}},
        ListingCase{
            kMax - 100, kMax, {2147483549, 2147483563, 2147483579, 2147483587, 2147483629, kMax}}));

// Ranges scattered over the whole Bound range, ranges ending at the largest Bound, and ranges
// around the points k*k + k where the first divisor steps from k to k + 1.
std::vector<std::pair<Bound, Bound>> OracleRanges() {
    std::vector<std::pair<Bound, Bound>> ranges = {{0, 100'000}, {kMax - 3000, kMax}};
    std::mt19937 random(20261219);
    std::uniform_int_distribution<Bound> anywhere(0, kMax - 1);
    std::uniform_int_distribution<Bound> length(1, 3000);
    for (int n = 0; n < 40; ++n) {
        const Bound start = anywhere(random);
        const Bound span = length(random);
        ranges.emplace_back(start, start > kMax - span ? kMax : start + span);
    }
    for (int n = 0; n < 10; ++n) {
        ranges.emplace_back(kMax - length(random), kMax);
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
        EXPECT_EQ(Listed(start, end), SievedPrimes(start, end))
            << "[" << start << ", " << end << "]";
    }
}

TEST(ItemTextTest, TextIsPlainAsciiDigits) {
    for (const Bound value : {2, 3, 10007, 1000003, kMax}) {
        EXPECT_EQ(ItemText(value).text(), std::to_string(value));
        EXPECT_EQ(ItemText(value).value(), value);
    }
}

}  // namespace
}  // namespace prime
