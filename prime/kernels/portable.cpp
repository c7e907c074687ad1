// The portable kernel: plain C++, for every processor.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/entry_points.h"
#include "prime/kernels/step_roots.h"
#include "prime/line_sink.h"
#include "prime/root.h"

// The build's own target, in the kernel's own namespace.
#define PRIME_KERNEL_NAMESPACE portable
#include "prime/kernels/target_begin.h"

#include "prime/kernels/walk.h"

namespace {

// Blocks of 4 consecutive divisors (Layout::kByMask4), from the block that holds r down to block
// 0, the 4 trials of a block tested without a branch between them: with one branch per trial
// the loop's speed hung on where it happened to lie in memory (MEASUREMENTS.md, "The portable
// kernel's branches").
class PortableTrials {
  public:
    explicit PortableTrials(const DivisorTable& table) : table_(table) {}

    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        const auto candidate = static_cast<std::uint32_t>(i);
        // 1 when divisor k of the block divides, as a number: results are or-ed, not branched on.
        const auto divides = [candidate](const std::uint32_t* block, int k) {
            return static_cast<unsigned>(((candidate * block[k]) & block[4 + k]) == 0);
        };
        std::int64_t b = root / 4;
        const std::uint32_t* first = table_.block(b);
        unsigned found = 0;
        for (int k = 0; k <= static_cast<int>(root % 4); ++k) {  // divisors 4b .. r
            found |= divides(first, k);
        }
        if (found != 0) {
            return true;
        }
        for (--b; b >= 0; --b) {
            const std::uint32_t* block = table_.block(b);
            if ((divides(block, 0) | divides(block, 1) | divides(block, 2) | divides(block, 3)) !=
                0) {
                return true;
            }
        }
        return false;
    }

  private:
    const DivisorTable& table_;
};

}  // namespace

void ListRange(const DivisorTable& table, Bound start, Bound end, LineSink sink,
               const step_roots::Regimes& /*regimes*/) {
    List(PortableTrials(table), start, end, sink);
}

#include "prime/kernels/target_end.h"
