// The walk that every kernel runs around its trials: candidates one at a time in ascending
// order, each with its first divisor kept up to date as the walk steps.
//
// Include this inside a kernel's target region (after #pragma GCC target or #pragma clang
// attribute push), so that Find takes on the kernel's instruction set and inlines its trials.
// Every name here is a template over the kernel's Trials, which each kernel declares in an
// unnamed namespace: so every instantiation is the kernel's own, and the linker can never
// merge the copy of one instruction set into another kernel.
#pragma once

#include <cstdint>

#include "prime/kernels/kernel_code.h"

namespace prime::kernels {

// Trials must have `bool HasDivisor(std::int64_t i, std::int64_t root) const`: whether one of
// the divisors root, root - 1, ..., 2 divides i, for 3 <= i <= 2^31 - 1 and 2 <= root.
// Same contract as FindFn.
template <class Trials>
std::int64_t Find(const Trials& trials, Cursor& cursor, std::int64_t end) {
    std::int64_t i = cursor.next;
    std::int64_t root = cursor.root;
    std::int64_t last = cursor.last;
    std::int64_t found = end + 1;
    while (i <= end) {
        const bool listed = root >= 2 && !trials.HasDivisor(i, root);
        const std::int64_t candidate = i;
        // The first divisor grows by one right after the candidate root * root + root.
        if (i == last) {
            ++root;
            last = root * root + root;
        }
        ++i;
        if (listed) {
            found = candidate;
            break;
        }
    }
    cursor = {i, root, last};
    return found;
}

}  // namespace prime::kernels
