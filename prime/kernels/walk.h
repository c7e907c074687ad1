// The walk that every kernel runs around its trials: candidates one at a time in ascending
// order, each with its root kept up to date as the walk steps.
//
// Include this inside a kernel's target region (target_begin.h), so that List takes on the
// kernel's instruction set and inlines its trials. Every name here is a template over the
// kernel's Trials, which each kernel declares in an unnamed namespace: so every instantiation
// is the kernel's own, and the linker can never merge the copy of one instruction set into
// another kernel.
#pragma once

#include <cstdint>

#include "prime/kernels/divisor_table.h"
#include "prime/listing.h"
#include "prime/types.h"

namespace prime::kernels {

// Trials must have `bool HasDivisor(std::int64_t i, std::int64_t root) const`: whether one of
// the divisors root, root - 1, ..., 2 divides i, for 3 <= i <= 2^31 - 1 and 2 <= root.
// Same contract as ListFn.
template <class Trials>
void List(const Trials& trials, Bound start, Bound end, LineSink sink) {
    // The walk never lists 2 (its root rounds to 1), so it is listed here, first.
    if (start <= 2 && 2 <= end) {
        sink(ItemText(2));
    }
    std::int64_t root = RootOf(start);
    std::int64_t last = LastWithRoot(root);
    // 64-bit candidates: stepping past the largest Bound cannot wrap.
    for (std::int64_t i = start; i <= end; ++i) {
        if (root >= 2 && !trials.HasDivisor(i, root)) {
            sink(ItemText(static_cast<Bound>(i)));
        }
        // The root grows by one right after the candidate root * root + root.
        if (i == last) {
            ++root;
            last = LastWithRoot(root);
        }
    }
}

}  // namespace prime::kernels
