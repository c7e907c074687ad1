// The core's rates off x86: not measured.

#include <optional>

#include "bench/core_rates.h"

namespace bench {

std::optional<double> CyclesPerSecond() {
    return std::nullopt;
}

std::string ProcessorName() {
    return "unknown";
}

std::optional<double> VectorMultipliesPerCycle(prime::Kernel /*kernel*/) {
    return std::nullopt;
}

std::optional<double> ProbeSecondsPerBlock(prime::Kernel /*kernel*/) {
    return std::nullopt;
}

}  // namespace bench
