#include "bench/trial_count.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "prime/kernels/divisor_table.h"
#include "prime/plain_listing.h"

namespace bench {

std::int64_t CountTrials(prime::Bound start, prime::Bound end) {
    const std::int64_t first = start;
    const std::int64_t last = end;
    // largest[i - first]: the largest divisor of i in 2..r(i) found so far, 0 for none.
    std::vector<std::int32_t> largest(static_cast<std::size_t>(last - first + 1), 0);
    const std::int64_t top = prime::kernels::RootOf(end);
    for (std::int64_t d = 2; d <= top; ++d) {
        // Candidates whose trials reach d: r(i) >= d, that is i > LastWithRoot(d - 1).
        const std::int64_t from = std::max(first, prime::kernels::LastWithRoot(d - 1) + 1);
        for (std::int64_t i = (from + d - 1) / d * d; i <= last; i += d) {
            largest[static_cast<std::size_t>(i - first)] = static_cast<std::int32_t>(d);
        }
    }
    std::int64_t trials = 0;
    std::int64_t root = prime::kernels::RootOf(first);
    for (std::int64_t i = first; i <= last; ++i) {
        if (i > prime::kernels::LastWithRoot(root)) {
            ++root;
        }
        if (root >= 2) {
            const std::int32_t d = largest[static_cast<std::size_t>(i - first)];
            trials += d == 0 ? root - 1 : root - d + 1;
        }
    }
    return trials;
}

std::int64_t CountTrialsPlainly(prime::Bound start, prime::Bound end) {
    std::int64_t trials = 0;
    for (std::int64_t i = start; i <= end; ++i) {
        const auto candidate = static_cast<prime::Bound>(i);
        for (prime::Bound j = prime::plain::RootOf(candidate); j >= 2; --j) {
            ++trials;
            if (candidate % j == 0) {
                break;
            }
        }
    }
    return trials;
}

}  // namespace bench
