#include "prime/root.h"

#include <cmath>
#include <cstdint>

namespace prime {

std::int64_t RootOf(std::int64_t i) {
    // The smallest k with i <= k*k + k. The square root in double precision, rounded, is within
    // one of it; the integer rule settles it. (A binary search over [0, 46341] took 16 dependent
    // steps, a tenth of making the table of a listing of roots near 16.)
    std::int64_t k = std::llround(std::sqrt(static_cast<double>(i)));
    while (k > 0 && i <= LastWithRoot(k - 1)) {
        --k;
    }
    while (i > LastWithRoot(k)) {
        ++k;
    }
    return k;
}

}  // namespace prime
