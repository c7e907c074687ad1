// The portable kernel: plain C++, for every processor.

#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/kernels/kernel_code.h"
#include "prime/kernels/walk.h"

namespace prime::kernels {

namespace {

// 4 consecutive divisors per step, j = root down to 2, tested without a branch between them. A
// step that reaches below 2 reads fillers. With one branch per trial the loop's speed hung on
// where it happened to lie in memory (0.36 s or 0.72 s for [0, 10^6] here); with one per 4
// trials it takes about 0.3 s either way.
class PortableTrials {
  public:
    explicit PortableTrials(const DivisorTable& table) : table_(table) {}

    bool HasDivisor(std::int64_t i, std::int64_t root) const {
        const auto candidate = static_cast<std::uint32_t>(i);
        // 1 when the divisor divides, as a number: the four results are or-ed without a branch.
        const auto divides = [candidate](const std::uint32_t* constants) {
            return static_cast<unsigned>(((candidate * constants[0]) & constants[1]) == 0);
        };
        for (std::int64_t j = root; j >= 2; j -= 4) {
            const std::uint32_t* constants = table_.block(j - 3);  // divisors j - 3 .. j
            if ((divides(constants) | divides(constants + 2) | divides(constants + 4) |
                 divides(constants + 6)) != 0) {
                return true;
            }
        }
        return false;
    }

  private:
    const DivisorTable& table_;
};

}  // namespace

std::int64_t FindPortable(const DivisorTable& table, Cursor& cursor, std::int64_t end) {
    return Find(PortableTrials(table), cursor, end);
}

}  // namespace prime::kernels
