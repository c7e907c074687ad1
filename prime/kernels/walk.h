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
// alone, stretch by stretch of one root, those from TiledFromRoot() in groups of up to
// Trials::kTiledGroup (a std::size_t, a multiple of 64, in Trials::kTiledWords words of bits),
// the others in groups of up to 64, each group's primes listed in ascending order once the
// group is done. Trials must also have
//  - `std::uint64_t Survivors(std::int64_t first, const std::int64_t* roots, int count) const`:
//    bit k set when candidate first + k, of root roots[k], has no divisor among its trials, for
//    1 <= count <= 64 consecutive candidates whose roots are at least 2 and ascend, the first
//    below TiledFromRoot();
//  - `void TiledSurvivors(std::int64_t first, const std::int64_t* roots, int count,
//    std::uint64_t (&survivors)[kTiledWords]) const`: the same, bit k % 64 of survivors[k / 64],
//    for 1 <= count <= kTiledGroup candidates whose roots are at least TiledFromRoot() and
//    ascend (the words past count hold no bits);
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
    std::int64_t roots[Trials::kTiledGroup];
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
        // A group that walks the tiles takes more candidates: each tile is then brought into
        // the first-level cache for more of them (MEASUREMENTS.md, "Zen 5: the tiles' groups of
        // 512").
        const bool tiled = walk.root() >= tiled_from;
        const auto most = static_cast<std::int64_t>(tiled ? Trials::kTiledGroup : kGroup);
        const int count = static_cast<int>(std::min<std::int64_t>(most, end - i + 1));
        for (int k = 0; k < count; ++k) {
            roots[k] = walk.root();
            walk.Pass(i + k);
        }
        std::uint64_t survivors[Trials::kTiledWords] = {};
        if (tiled) {
            trials.TiledSurvivors(i, roots, count, survivors);
        } else {
            survivors[0] = trials.Survivors(i, roots, count);
        }
        for (std::size_t w = 0; w < (tiled ? Trials::kTiledWords : 1); ++w) {
            const std::int64_t word_first = i + 64 * static_cast<std::int64_t>(w);
            for (std::uint64_t bits = survivors[w]; bits != 0; bits &= bits - 1) {
                sink(ItemText(static_cast<Bound>(word_first + std::countr_zero(bits))));
            }
        }
        i += count;
    }
}
