#include "bench/trial_count.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "prime/root.h"

namespace bench {

using prime::LastWithRoot;
using prime::RootOf;

std::vector<std::int32_t> TrialsOfEach(prime::Bound start, prime::Bound end) {
    const std::int64_t first = start;
    const std::int64_t last = end;
    // First the largest divisor of each candidate in 2..r found so far (0 for none), then its
    // trials in the same place.
    std::vector<std::int32_t> each(static_cast<std::size_t>(last - first + 1), 0);
    const std::int64_t top = RootOf(end);
    for (std::int64_t d = 2; d <= top; ++d) {
        // Candidates whose trials reach d: r(i) >= d, that is i > LastWithRoot(d - 1).
        const std::int64_t from = std::max(first, LastWithRoot(d - 1) + 1);
        for (std::int64_t i = (from + d - 1) / d * d; i <= last; i += d) {
            each[static_cast<std::size_t>(i - first)] = static_cast<std::int32_t>(d);
        }
    }
    std::int64_t root = RootOf(first);
    for (std::int64_t i = first; i <= last; ++i) {
        if (i > LastWithRoot(root)) {
            ++root;
        }
        std::int32_t& at = each[static_cast<std::size_t>(i - first)];
        const std::int64_t trials = root < 2 ? 0 : at == 0 ? root - 1 : root - at + 1;
        at = static_cast<std::int32_t>(trials);
    }
    return each;
}

std::int64_t CountTrials(prime::Bound start, prime::Bound end) {
    std::int64_t trials = 0;
    for (const std::int32_t each : TrialsOfEach(start, end)) {
        trials += each;
    }
    return trials;
}

PlainWalk WalkPlainly(prime::Bound start, prime::Bound end) {
    PlainWalk walk{0, 0};
    for (std::int64_t i = start; i <= end; ++i) {
        const std::int64_t root = RootOf(i);
        bool divided = false;
        for (std::int64_t j = root; j >= 2 && !divided; --j) {
            ++walk.trials;
            divided = i % j == 0;
        }
        if (root >= 2 && !divided) {
            ++walk.survivors;
        }
    }
    return walk;
}

}  // namespace bench
