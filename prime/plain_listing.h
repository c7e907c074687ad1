// The listing's method written out step by step, one hardware division per trial.
//
// This is the reference that every faster path is held against in the tests and the
// benchmark. Keep it literal: it is meant to be obviously right, not quick.
#pragma once

#include <cmath>
#include <cstdint>

#include "prime/types.h"

namespace prime::plain {

// The root of candidate i, the divisor that its trials start from: the nearest whole number to
// i^0.5, computed in double precision. Rounding to nearest rather than down is what lets 3 be
// listed (its root 1.732... gives 2). The root of a whole number is never an exact half, so the tie
// rule of lround never comes into play.
inline Bound RootOf(Bound i) {
    return static_cast<Bound>(std::lround(std::pow(static_cast<double>(i), 0.5)));
}

// Whether candidate i survives the trials j = r, r-1, ..., 2. The divisibility test of each
// trial comes before the test for j == 2; in the other order 4 would be listed.
inline bool SurvivesTrials(Bound i) {
    for (Bound j = RootOf(i); j >= 2; --j) {
        if (i % j == 0) {
            return false;
        }
        if (j == 2) {
            return true;
        }
    }
    return false;  // r < 2: no trial at all, so 0, 1 and 2 are never listed here.
}

// Same contract as prime::ListPrimes.
template <class Sink>
void ListPrimes(Bound start, Bound end, Sink&& sink) {
    // The walk below never reaches 2 (its root rounds to 1), so 2 is listed here, first.
    if (start <= 2 && 2 <= end) {
        sink(ItemText(2));
    }
    // Counting in 64 bits keeps the step past end from wrapping when end is the largest Bound.
    for (std::int64_t i = start; i <= end; ++i) {
        const auto candidate = static_cast<Bound>(i);
        if (SurvivesTrials(candidate)) {
            sink(ItemText(candidate));
        }
    }
}

}  // namespace prime::plain
