// Where a candidate's trials start: the root of a candidate, the nearest whole number to its
// square root, settled with integers, and the candidates at which it steps. The one rule that the
// kernels, their table and the benchmark's count of trials all follow; plain::RootOf
// (prime/plain_listing.h) is the same root written literally, with a square root, and the tests
// hold the two together at every step of the Bound range.
#pragma once

#include <cstdint>

namespace prime {

// The last candidate whose root is k: k*k + k. The root steps from k to k + 1 exactly when the
// candidate passes this value. Precondition: 0 <= k <= 46341.
constexpr std::int64_t LastWithRoot(std::int64_t k) {
    return k * k + k;
}

// The root of candidate i, the divisor that its trials start from: the k with
// k*k - k < i <= k*k + k, which is the nearest whole number to the square root of i (the root of
// a whole number is never an exact half). 0 for i = 0. Precondition: 0 <= i <= 2^31.
std::int64_t RootOf(std::int64_t i);

}  // namespace prime
