// How many trials the listing's method makes over a range, counted exactly without timing
// anything: r - 1 for a candidate that survives, r - j + 1 for one whose first divisor found
// (the largest divisor in 2..r) is j, none when r < 2. Here r is the candidate's root, the
// nearest whole number to its square root, where its trials start.
#pragma once

#include <cstdint>
#include <vector>

#include "prime/root.h"
#include "prime/types.h"

namespace bench {

// The trials of each candidate of [start, end], from the largest divisor in 2..r of each, found
// by marking the multiples of every divisor. Time about (end - start) * ln(r(end)), memory four
// bytes per candidate. Precondition: 0 <= start <= end.
std::vector<std::int32_t> TrialsOfEach(prime::Bound start, prime::Bound end);

// The sum of TrialsOfEach(start, end).
std::int64_t CountTrials(prime::Bound start, prime::Bound end);

// What the plain method's loop does over a range, walked trial by trial with one remainder per
// trial: slow, for checking the above on small ranges, and, through the survivors, RootOf
// against the listing itself.
struct PlainWalk {
    std::int64_t trials;
    std::int64_t survivors;  // the candidates that no trial divides, r >= 2
};
PlainWalk WalkPlainly(prime::Bound start, prime::Bound end);

}  // namespace bench
