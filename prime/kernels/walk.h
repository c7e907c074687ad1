// The walk that every kernel runs around its trials: the candidates in ascending order, each
// with its root kept up to date as the walk steps.
//
// Include this inside a kernel's target region (target_begin.h), so that the walk takes on the
// kernel's instruction set and inlines its trials. Everything here then lies in the kernel's own
// namespace, which the region opens: each kernel has its own copy of every name, templates and
// plain inline functions alike, so the linker can never merge the copy of one instruction set
// into another kernel. The region's file includes before it what this needs: <algorithm>,
// <bit>, <cstdint>, prime/kernels/divisor_table.h, prime/line_sink.h and prime/root.h.
#pragma once

#if !defined(PRIME_KERNEL_REGION)
#error "include this inside a kernel's target region (target_begin.h)"
#endif

// The root of the candidate the walk stands at, stepped as the walk passes each candidate.
class RootWalk {
  public:
    // Starts at candidate i. Precondition: 0 <= i.
    explicit RootWalk(std::int64_t i) : root_(RootOf(i)), last_(LastWithRoot(root_)) {}

    std::int64_t root() const { return root_; }

    // Moves past candidate i: the one the walk stands at, or the last of a stretch from there
    // that shares its root. The root grows by one right after the candidate root * root + root.
    void Pass(std::int64_t i) {
        if (i == last_) {
            ++root_;
            last_ = LastWithRoot(root_);
        }
    }

  private:
    std::int64_t root_;
    std::int64_t last_;  // the last candidate with root_
};

// The walk never lists 2 (its root rounds to 1), so it is listed first, by itself.
inline void ListTwo(Bound start, Bound end, LineSink sink) {
    if (start <= 2 && 2 <= end) {
        sink(ItemText(2));
    }
}

// Trials must have `bool HasDivisor(std::int64_t i, std::int64_t root) const`: whether one of
// the divisors root, root - 1, ..., 2 divides i, for 3 <= i <= 2^31 - 1 and 2 <= root.
// Same contract as ListFn.
template <class Trials>
void List(const Trials& trials, Bound start, Bound end, LineSink sink) {
    ListTwo(start, end, sink);
    RootWalk walk(start);
    // 64-bit candidates: stepping past the largest Bound cannot wrap.
    for (std::int64_t i = start; i <= end; ++i) {
        if (walk.root() >= 2 && !trials.HasDivisor(i, walk.root())) {
            sink(ItemText(static_cast<Bound>(i)));
        }
        walk.Pass(i);
    }
}

// As List, for trials that take a group of consecutive candidates at a time where that pays:
// the candidates whose roots lie in [trials.AloneFromRoot(), trials.TiledFromRoot()) walk
// alone, stretch by stretch of one root, the others in groups of up to 64, each group's primes
// listed in ascending order once the group is done. Trials must also have
//  - `std::uint64_t Survivors(std::int64_t first, const std::int64_t* roots, int count) const`:
//    bit k set when candidate first + k, of root roots[k], has no divisor among its trials, for
//    1 <= count <= 64 consecutive candidates whose roots are at least 2 and ascend;
//  - `void ListAlone(std::int64_t first, std::int64_t last, std::int64_t root, LineSink sink)
//    const`: sink(ItemText) for each prime of first .. last in ascending order, as List would
//    list them, for candidates that all have root `root`, AloneFromRoot() <= root <
//    TiledFromRoot().
// Each candidate keeps exactly the steps it takes alone; only the order in which the steps of
// different candidates run may change.
template <class Trials>
void ListInGroups(const Trials& trials, Bound start, Bound end, LineSink sink) {
    ListTwo(start, end, sink);
    RootWalk walk(start);
    std::int64_t i = start;
    // 0, 1 and 2 have no trials (their roots round to 0 or 1), and 2 is listed above.
    for (; i <= end && walk.root() < 2; ++i) {
        walk.Pass(i);
    }
    constexpr int kGroup = 64;
    std::int64_t roots[kGroup];
    const std::int64_t alone_from = trials.AloneFromRoot();
    const std::int64_t tiled_from = trials.TiledFromRoot();
    const auto alone = [&walk, alone_from, tiled_from] {
        return walk.root() >= alone_from && walk.root() < tiled_from;
    };
    while (i <= end) {
        if (alone()) {
            const std::int64_t last = std::min<std::int64_t>(end, LastWithRoot(walk.root()));
            trials.ListAlone(i, last, walk.root(), sink);
            walk.Pass(last);
            i = last + 1;
            continue;
        }
        const int count = static_cast<int>(std::min<std::int64_t>(kGroup, end - i + 1));
        for (int k = 0; k < count; ++k) {
            roots[k] = walk.root();
            walk.Pass(i + k);
        }
        for (std::uint64_t survivors = trials.Survivors(i, roots, count); survivors != 0;
             survivors &= survivors - 1) {
            sink(ItemText(static_cast<Bound>(i + std::countr_zero(survivors))));
        }
        i += count;
    }
}
