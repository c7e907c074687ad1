// What the listing's tests hold a listing against: ranges whose lines are known by heart, and
// an oracle independent of trial division.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "prime/types.h"

namespace prime::known {

constexpr Bound kMax = std::numeric_limits<Bound>::max();

// A range and the lines that listing it yields.
struct KnownListing {
    Bound start;
    Bound end;
    std::vector<Bound> lines;
};

inline void PrintTo(const KnownListing& c, std::ostream* out) {
    *out << "[" << c.start << ", " << c.end << "]";
}

// The ranges whose lines are known: the small cases of the method's rules (0 and 1 never
// listed, 2 only first, 3 by the rounded root) and the ends of the Bound range.
inline const std::vector<KnownListing>& KnownListings() {
    static const std::vector<KnownListing> kListings = {
        KnownListing{10, 30, {11, 13, 17, 19, 23, 29}}, KnownListing{0, 1, {}},
        KnownListing{0, 2, {2}}, KnownListing{1, 2, {2}}, KnownListing{2, 3, {2, 3}},
        KnownListing{3, 4, {3}}, KnownListing{4, 5, {5}}, KnownListing{24, 28, {}},
        KnownListing{97, 101, {97, 101}}, KnownListing{0, 9, {2, 3, 5, 7}},
        KnownListing{0, 100, {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                              43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97}},
        // 2147483647 is prime; the walk must stop after it, not wrap around.
        KnownListing{kMax - 1, kMax, {kMax}},
        KnownListing{
            kMax - 100, kMax, {2147483549, 2147483563, 2147483579, 2147483587, 2147483629, kMax}}};
    return kListings;
}

// An independent oracle: a segmented sieve of Eratosthenes over [start, end].
inline std::vector<Bound> SievedPrimes(Bound start, Bound end) {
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

}  // namespace prime::known
