// The core check off x86: there is none.

#include <optional>

#include "bench/core_check.h"

namespace bench {

std::optional<double> CoreVectorsPerCycle() {
    return std::nullopt;
}

}  // namespace bench
