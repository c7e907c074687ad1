// How many trials the listing's method makes over a range, counted exactly without timing
// anything: r - 1 for a candidate that survives, r - j + 1 for one whose first divisor found
// (the largest divisor in 2..r) is j, none when r < 2.
#pragma once

#include <cstdint>

#include "prime/types.h"

namespace bench {

// The trials of [start, end], from the largest divisor in 2..r of every candidate, found by
// marking the multiples of each divisor. Time about (end - start) * ln(r(end)), memory four
// bytes per candidate. Precondition: 0 <= start <= end.
std::int64_t CountTrials(prime::Bound start, prime::Bound end);

// The same count by walking the plain method's loop itself, one remainder per trial; slow, for
// checking CountTrials on small ranges.
std::int64_t CountTrialsPlainly(prime::Bound start, prime::Bound end);

}  // namespace bench
