// The steps of the kernels of Layout::kByThreshold128 (AVX2, AVX-512), written once for both:
// which blocks of the table each step of a candidate tests, and the walk of a group of
// candidates through the table in tiles.
//
// Include this inside a kernel's target region (target_begin.h), after walk.h: everything here
// then lies in the kernel's own namespace and is compiled for its instruction set. The region's
// file includes before it what this needs: <algorithm>, <array>, <bit>, <cstddef>, <cstdint>,
// <type_traits>, <utility>, prime/kernels/divisor_table.h, prime/kernels/step_roots.h and
// prime/line_sink.h.
#pragma once

#if !defined(PRIME_KERNEL_REGION)
#error "include this inside a kernel's target region (target_begin.h)"
#endif

// Blocks must have
//  - `Vector`, a vector of unsigned 32-bit lanes, `kLanes` lanes; `Rotated<kPerBlock>`, the
//    candidate rotated for each vector of a block from 1 on, made from the candidate (kPerBlock
//    for the candidates that 128 divides, whose slot of 128c takes the power of two of each
//    block), with `Unrotated()`, the candidate itself in every lane; and `Broadcast(i)`, that
//    vector alone;
//  - `static Vector Residues(const DivisorTable&, const Rotated<k>& x, std::int64_t c,
//    std::int64_t limit)`: the divisors 128c .. 128c + limit of block c >= 1 (limit 127 for the
//    whole block), per lane zero when one of the lane's divisors divides the candidate and
//    non-zero otherwise, as a remainder is (so AnyZero(residues) means that a divisor was
//    found), and the residues of any blocks combine by their minimum;
//  - `Lanes`, some lanes of a vector, and `LanesAbove(v, limit)`, those of vector v of block 0
//    whose divisors lie above limit; `template <int kFrom, int kTo, bool kShutLast> static Vector
//    ZeroResidues(const DivisorTable&, Vector candidate, Lanes above = Lanes())`: the same residues
//    for the divisors of vectors kFrom .. kTo - 1 of block 0, the lanes `above` of the last shut
//    out if kShutLast;
//  - `template <int kCount> FirstBlock`, made from (const DivisorTable&, std::int64_t c,
//    std::int64_t limit) once for a run of candidates of one root, with `Vector Residues(const
//    Rotated<k>& x) const`: as Residues(table, x, c, limit), for the first kCount vectors of block
//    c in kVectorsByLowest's order, which must hold every divisor of 128c .. 128c + limit;
//  - `static Vector Min(Vector, Vector)` and `static bool AnyZero(Vector)`;
//  - `Narrow`, blocks with Vector, kLanes, Lanes, LanesAbove, Broadcast, ZeroResidues, Min and
//    AnyZero as above, which the candidates of roots below `kNarrowBelow` take block 0 with
//    (Blocks itself, or vectors of fewer lanes, whose fewer divisors past r cost less);
//  - `kLongStep`, the blocks of a long step;
//  - `kSplitNum` and `kSplitDen`, 0 < kSplitNum < kSplitDen: from the regimes' split_from, a
//    group's first step ends at block f * kSplitNum / kSplitDen (floored), and the blocks below
//    it are a step of their own;
//  - `kConsecutiveBlockOne`: whether the groups' first step may take block 1's divisors 128 .. r
//    of a root below 256 in vectors of consecutive divisors; if so, `template <int kCount>
//    ConsecutiveBlockOne`, made from r - 128 (kCount = (r - 128) / kLanes + 1), with `Vector
//    Residues(Vector candidate) const`, the residues of those divisors for the candidate in every
//    lane, unrotated;
//  - `kPairs`: whether candidates go in pairs wherever their steps are the same (the walk
//    alone, the tiles, and a group's two steps; PairSteps), each vector of the table loaded
//    once for both; if so, `template <class X> static void PairResidues(const
//    DivisorTable&, const X (&x)[2], std::int64_t c, Vector (&residues)[2])`, Residues of the whole
//    block c >= 1 for both, `FirstBlock::PairResidues(const X (&x)[2], Vector (&residues)[2])` and
//    `template <int kFrom, int kTo> static void PairZeroResidues(const DivisorTable&, const
//    Vector (&candidates)[2], Vector (&residues)[2])`, ZeroResidues<kFrom, kTo, false> for both,
//    and `template <int kBlocks, class X> static unsigned PairStepHits(const DivisorTable&, const
//    X (&x)[2], std::int64_t c)`, the test of blocks c .. c - kBlocks + 1 >= 1 that share one
//    power of two for both: bit 0 set when one of their divisors divides the first, bit 1 the
//    second; and `template <class X> static unsigned PairBlocksHits(const DivisorTable&, const
//    X (&x)[2], std::int64_t top, std::int64_t low)`, the same for blocks top .. low >= 1 of any
//    powers of two;
//
// The steps of a candidate of root r >= regimes.alone, first block f = r / 128: block f, its
// lanes above r shut out; then steps of kLongStep blocks, so that the test and its branch weigh
// little, down to the last step, the blocks kLongStep - 1 or fewer .. 0. Which step a candidate
// takes at a block depends only on the block and r, so that a walk cut at any block and resumed
// there takes the same steps. (Steps of one block after the first, where many candidates that
// have a divisor below r meet it, were slower: a branch a block costs more there than the trials
// it saves; MEASUREMENTS.md, "Block 0 by mask, the small roots in groups, no short steps".) A
// candidate of root 128 <= r < regimes.alone has two steps, blocks f .. 1 and then block 0
// (below regimes.halves_below the second in two: divisors 64 .. 127, then 2 .. 63); one
// of root r < 128 takes the vectors of block 0 up to r, in two steps from r = 96 on (64 .. r,
// then 2 .. 63) and in one below.
template <class Blocks>
class ThresholdSteps {
  public:
    // regimes.tiled: from here groups walk the table in tiles of regimes.tile_blocks blocks
    // (MEASUREMENTS.md, "Tiles"). regimes.alone: below it a candidate's steps are the two of
    // TwoStepRun (blocks f .. 1, block 0), and groups take each for all their candidates without a
    // branch on its result (ListInGroups, walk.h); from it each candidate walks alone, up to
    // regimes.tiled (MEASUREMENTS.md, "Groups of two steps up to 1151"). Each processor's are
    // chosen by the dispatch (step_roots::Regimes).
    ThresholdSteps(const DivisorTable& table, const step_roots::Regimes& regimes)
        : table_(table), regimes_(regimes) {}

    // The candidates of a group that walks the tiles, and the words of their bits: each tile is
    // brought into the first-level cache once for them all (MEASUREMENTS.md, "Zen 5: the
    // tiles' groups of 512").
    static constexpr std::size_t kTiledGroup = 512;
    static constexpr std::size_t kTiledWords = kTiledGroup / 64;

    std::int64_t AloneFromRoot() const { return regimes_.alone; }
    std::int64_t TiledFromRoot() const { return regimes_.tiled; }

    // From the block that holds r down to block 0. Precondition: AloneFromRoot() <= root.
    PRIME_KERNEL_INLINE bool HasDivisor(std::int64_t i, std::int64_t root) const {
        std::int64_t c = root / 128;
        return Steps(static_cast<std::uint32_t>(i), root, c, 0);
    }

    // For ListInGroups (walk.h): the group's candidates of roots below AloneFromRoot() take their
    // steps without a branch on the results, run by run of one root, and the others (a group
    // that reaches AloneFromRoot()) walk alone.
    std::uint64_t Survivors(std::int64_t first, const std::int64_t* roots, int count) const {
        const std::uint64_t all = WordOf(count);
        std::uint64_t composite = 0;
        int k = 0;
        while (k < count && roots[k] < regimes_.alone) {
            const int from = k;
            while (k < count && roots[k] == roots[from]) {
                ++k;
            }
            const std::int64_t root = roots[from];
            if constexpr (Blocks::kConsecutiveBlockOne) {
                if (root >= step_roots::kTwoSteps && root < regimes_.consecutive_below) {
                    composite |= (this->*kConsecutiveRuns[static_cast<std::size_t>(
                                             (root - 128) / Blocks::kLanes)])(first, from, k, root);
                    continue;
                }
            }
            const auto& two_step_runs = TwoStepRunsFor(root);
            const RunFn run = root < Blocks::kNarrowBelow
                                  ? kNarrowRuns[static_cast<std::size_t>(root / Narrow::kLanes)]
                              : root < step_roots::kTwoSteps
                                  ? kOneBlockRuns[static_cast<std::size_t>(root / Blocks::kLanes)]
                                  : two_step_runs[static_cast<std::size_t>(
                                        VectorsReaching<kBlockLanes>(root % 128) - 1)];
            composite |= (this->*run)(first, from, k, root);
        }
        for (; k < count; ++k) {
            composite |= std::uint64_t{HasDivisor(first + k, roots[k])} << k;
        }
        return all & ~composite;
    }

    // For ListInGroups (walk.h): the candidates first .. first + count - 1 walk the table tile by
    // tile from the top, each tile by each candidate in turn, word by word of the group, each
    // candidate with exactly the steps of HasDivisor.
    PRIME_KERNEL_INLINE void TiledSurvivors(std::int64_t first, const std::int64_t* roots,
                                            int count,
                                            std::uint64_t (&survivors)[kTiledWords]) const {
        std::int64_t
            next[kTiledGroup];  // the top block of each candidate's next step, -1 when none
        for (int k = 0; k < count; ++k) {
            next[k] = roots[k] / 128;
        }
        std::uint64_t walking[kTiledWords];
        std::uint64_t composite[kTiledWords] = {};
        for (std::size_t w = 0; w < kTiledWords; ++w) {
            walking[w] = WordOf(count - 64 * static_cast<int>(w));
        }
        const auto any_walking = [&walking] {
            return std::any_of(walking, walking + kTiledWords,
                               [](std::uint64_t bits) { return bits != 0; });
        };
        const std::int64_t tile = regimes_.tile_blocks;
        for (std::int64_t top = next[count - 1]; any_walking(); top -= tile) {
            const std::int64_t low = std::max<std::int64_t>(top - (tile - 1), 0);
            for (std::size_t w = 0; w < kTiledWords; ++w) {
                // The word's candidates, from first + 64w: k below is their index in the word.
                std::int64_t* const word_next = next + 64 * w;
                const std::int64_t* const word_roots = roots + 64 * w;
                const std::int64_t word_first = first + 64 * static_cast<std::int64_t>(w);
                // The bit of candidate k if it is done: it met a divisor, or walked past block 0.
                const auto finished = [word_next](int k, bool hit) {
                    return hit || word_next[k] < 0 ? std::uint64_t{1} << k : std::uint64_t{0};
                };
                for (std::uint64_t left = walking[w]; left != 0; left &= left - 1) {
                    const int k = std::countr_zero(left);
                    if (word_next[k] < low) {
                        continue;
                    }
                    const auto i = static_cast<std::uint32_t>(word_first + k);
                    if constexpr (Blocks::kPairs) {
                        // With the next walking candidate of the word, if their steps are the
                        // same from here.
                        const std::uint64_t rest = left & (left - 1);
                        const int k2 = rest != 0 ? std::countr_zero(rest) : 0;
                        const auto i2 = static_cast<std::uint32_t>(word_first + k2);
                        if (rest != 0 && word_next[k2] == word_next[k] &&
                            word_roots[k2] == word_roots[k] && Pairable(i, i2)) {
                            const unsigned found =
                                TiledPairSteps(i, i2, word_roots[k], word_next[k], low);
                            word_next[k2] = word_next[k];
                            const bool hit = (found & 1U) != 0;
                            const bool hit2 = (found & 2U) != 0;
                            composite[w] |= std::uint64_t{hit} << k | std::uint64_t{hit2} << k2;
                            walking[w] &= ~(finished(k, hit) | finished(k2, hit2));
                            left = rest;
                            continue;
                        }
                    }
                    const bool hit = Steps(i, word_roots[k], word_next[k], low);
                    composite[w] |= std::uint64_t{hit} << k;
                    walking[w] &= ~finished(k, hit);
                }
            }
        }
        for (std::size_t w = 0; w < kTiledWords; ++w) {
            survivors[w] = WordOf(count - 64 * static_cast<int>(w)) & ~composite[w];
        }
    }

    // For ListInGroups (walk.h): each candidate of first .. last, all of root `root`, walks alone
    // with the steps of HasDivisor, the vectors of its first block that reach r made ready once
    // for them all (FirstBlock).
    void ListAlone(std::int64_t first, std::int64_t last, std::int64_t root, LineSink sink) const {
        const auto vectors = VectorsReaching<kBlockLanes>(root % 128);
        (this->*kAloneRuns[static_cast<std::size_t>(vectors - 1)])(first, last, root, sink);
    }

  private:
    using Vector = typename Blocks::Vector;
    // The bits of the first count candidates of a word: none for count <= 0, all for 64 and more.
    static std::uint64_t WordOf(int count) {
        return count >= 64  ? ~std::uint64_t{0}
               : count <= 0 ? std::uint64_t{0}
                            : (std::uint64_t{1} << count) - 1;
    }

    using Narrow = typename Blocks::Narrow;
    static constexpr int kZeroVectors = 128 / Blocks::kLanes;
    static constexpr auto kBlockLanes = static_cast<std::size_t>(Blocks::kLanes);

    // ListAlone for a root whose first block has kCount vectors that reach r: if Blocks::kPairs,
    // the candidates in pairs (PairSteps), but for a pair that holds a multiple of 128, whose
    // two take their steps one by one.
    template <int kCount>
    void AloneRun(std::int64_t first, std::int64_t last, std::int64_t root, LineSink sink) const {
        const std::int64_t f = root / 128;
        const typename Blocks::template FirstBlock<kCount> first_block(table_, f, root - 128 * f);
        const auto list = [&sink](std::int64_t i) { sink(ItemText(static_cast<Bound>(i))); };
        std::int64_t i = first;
        if constexpr (Blocks::kPairs) {
            for (; i < last; i += 2) {
                const auto a = static_cast<std::uint32_t>(i);
                if (!Pairable(a, a + 1)) {
                    if (!AloneSteps(a, root, first_block)) {
                        list(i);
                    }
                    if (!AloneSteps(a + 1, root, first_block)) {
                        list(i + 1);
                    }
                    continue;
                }
                using Rotated = typename Blocks::template Rotated<false>;
                const Rotated x[2] = {Rotated(a), Rotated(a + 1)};
                std::int64_t c = f;
                const unsigned composite = PairSteps(x, root, c, 0, [&](Vector(&residues)[2]) {
                    first_block.PairResidues(x, residues);
                });
                if ((composite & 1U) == 0) {
                    list(i);
                }
                if ((composite & 2U) == 0) {
                    list(i + 1);
                }
            }
        }
        for (; i <= last; ++i) {
            if (!AloneSteps(static_cast<std::uint32_t>(i), root, first_block)) {
                list(i);
            }
        }
    }

    // Whether candidates a and b can take their steps as a pair: a candidate that 128 divides
    // takes the rotation of each block in its lane of 128c (Rotated<true>), and goes alone.
    static bool Pairable(std::uint32_t a, std::uint32_t b) { return a % 128 != 0 && b % 128 != 0; }

    template <class FirstBlock>
    PRIME_KERNEL_INLINE bool AloneSteps(std::uint32_t candidate, std::int64_t root,
                                        const FirstBlock& first_block) const {
        return candidate % 128 != 0
                   ? AloneSteps(typename Blocks::template Rotated<false>(candidate), root,
                                first_block)
                   : AloneSteps(typename Blocks::template Rotated<true>(candidate), root,
                                first_block);
    }

    // As Steps, for two candidates of root `root` whose next step is the same, at once, each
    // vector of the table loaded once for both, first_residues(residues) the residues of the first
    // step for both: bit 0 set when the first meets a divisor, bit 1 when the second does. From the
    // step where one of them meets its divisor, the other walks on alone; c is left as Steps
    // leaves it for the candidates that meet none.
    template <class Rotated, class FirstResidues>
    PRIME_KERNEL_INLINE unsigned PairSteps(const Rotated (&x)[2], std::int64_t root,
                                           std::int64_t& c, std::int64_t low,
                                           const FirstResidues& first_residues) const {
        constexpr std::int64_t kLong = Blocks::kLongStep;
        Vector residues[2];
        if (c == root / 128) {
            first_residues(residues);
            --c;
            if (Blocks::AnyZero(Blocks::Min(residues[0], residues[1]))) {
                return Split(x, residues, root, c, low);
            }
        }
        for (; c >= kLong && c >= low; c -= kLong) {
            if (regimes_.one_comparison_a_step &&
                std::bit_width(static_cast<std::uint64_t>(c)) ==
                    std::bit_width(static_cast<std::uint64_t>(c - (kLong - 1)))) {
                // The step's blocks share one power of two, and so one threshold: one test of
                // the smallest products of all of them.
                const unsigned hits = Blocks::template PairStepHits<kLong>(table_, x, c);
                if (hits != 0) {
                    c -= kLong;
                    return Split(x, hits, root, c, low);
                }
                continue;
            }
            Blocks::PairResidues(table_, x, c, residues);
            for (std::int64_t k = 1; k < kLong; ++k) {
                TakePairBlock(x, c - k, residues);
            }
            if (Blocks::AnyZero(Blocks::Min(residues[0], residues[1]))) {
                c -= kLong;
                return Split(x, residues, root, c, low);
            }
        }
        if (c >= 0 && c >= low) {
            // The last step: blocks c .. 0, c < kLongStep.
            Blocks::template PairZeroResidues<0, kZeroVectors>(
                table_, {x[0].Unrotated(), x[1].Unrotated()}, residues);
            for (std::int64_t b = 1; b <= c; ++b) {
                TakePairBlock(x, b, residues);
            }
            c = -1;
            return unsigned{Blocks::AnyZero(residues[0])} | unsigned{Blocks::AnyZero(residues[1])}
                                                                << 1U;
        }
        return 0;
    }

    // PairSteps after a step where one of the pair or both met a divisor (hits: bit 0 the first,
    // bit 1 the second), c at the next step's top: the other walks on alone.
    template <class Rotated>
    PRIME_KERNEL_INLINE unsigned Split(const Rotated (&x)[2], unsigned hits, std::int64_t root,
                                       std::int64_t& c, std::int64_t low) const {
        if (hits == 3) {
            return 3;
        }
        return hits == 1 ? 1U | unsigned{Steps(x[1], root, c, low)} << 1U
                         : 2U | unsigned{Steps(x[0], root, c, low)};
    }

    // As Split, from the residues of the step of both.
    template <class Rotated>
    PRIME_KERNEL_INLINE unsigned Split(const Rotated (&x)[2], const Vector (&residues)[2],
                                       std::int64_t root, std::int64_t& c, std::int64_t low) const {
        return Split(
            x,
            unsigned{Blocks::AnyZero(residues[0])} | unsigned{Blocks::AnyZero(residues[1])} << 1U,
            root, c, low);
    }

    // residues with the residues of whole block b of both candidates of a pair taken in.
    template <class Rotated>
    PRIME_KERNEL_INLINE void TakePairBlock(const Rotated (&x)[2], std::int64_t b,
                                           Vector (&residues)[2]) const {
        Vector block_residues[2];
        Blocks::PairResidues(table_, x, b, block_residues);
        residues[0] = Blocks::Min(residues[0], block_residues[0]);
        residues[1] = Blocks::Min(residues[1], block_residues[1]);
    }

    template <class Rotated, class FirstBlock>
    PRIME_KERNEL_INLINE bool AloneSteps(const Rotated& x, std::int64_t root,
                                        const FirstBlock& first_block) const {
        std::int64_t c = root / 128;
        return Steps(x, root, c, 0, [&] { return first_block.Residues(x); });
    }

    using AloneFn = void (ThresholdSteps::*)(std::int64_t, std::int64_t, std::int64_t,
                                             LineSink) const;

    template <int... kCount>
    static constexpr std::array<AloneFn, sizeof...(kCount)> AloneRuns(
        std::integer_sequence<int, kCount...>) {
        return {&ThresholdSteps::AloneRun<kCount + 1>...};
    }
    static constexpr auto kAloneRuns = AloneRuns(std::make_integer_sequence<int, kZeroVectors>{});

    // The steps of candidates a and b of root `root` in a tile, as a pair (PairSteps), from
    // the step whose top block is c while c >= low.
    PRIME_KERNEL_INLINE unsigned TiledPairSteps(std::uint32_t a, std::uint32_t b, std::int64_t root,
                                                std::int64_t& c, std::int64_t low) const {
        using Rotated = typename Blocks::template Rotated<false>;
        const Rotated x[2] = {Rotated(a), Rotated(b)};
        const std::int64_t top = c;
        return PairSteps(x, root, c, low, [&](Vector(&residues)[2]) {
            for (int side = 0; side < 2; ++side) {
                residues[side] = Blocks::Residues(table_, x[side], top, root - 128 * top);
            }
        });
    }

    // Bit k set for each candidate first + k, from <= k < to, of root `root`, that one of the
    // divisors 2 .. root divides, with block 0 in B's vectors (Blocks or Narrow); the divisor
    // root lies in vector kLast of block 0. From r = 96 in two steps, as TwoStepRun: the
    // divisors 64 .. r for the whole run, then 2 .. 63 for the candidates left.
    template <class B, int kLast>
    std::uint64_t OneBlockRun(std::int64_t first, int from, int to, std::int64_t root) const {
        constexpr int kSplit = 64 / B::kLanes;  // the vector that starts at 64
        constexpr int kFirst = kLast >= step_roots::kZeroInTwo / B::kLanes ? kSplit : 0;
        const typename B::Lanes above = B::LanesAbove(kLast, root);
        std::uint64_t composite = 0;
        for (int k = from; k < to; ++k) {
            const typename B::Vector residues = B::template ZeroResidues<kFirst, kLast + 1, true>(
                table_, B::Broadcast(static_cast<std::uint32_t>(first + k)), above);
            composite |= std::uint64_t{B::AnyZero(residues)} << k;
        }
        if constexpr (kFirst > 0) {
            composite |= ZeroStep<B, 0, kFirst>(first, RunBits(from, to) & ~composite);
        }
        return composite;
    }

    // A last step of a run, vectors kFrom .. kTo - 1 of block 0 in B's vectors, for the
    // candidates first + k whose bit k is set in `left`, taken from it one by one: bit k set in
    // the result for each that one of those divisors divides.
    template <class B, int kFrom, int kTo>
    PRIME_KERNEL_INLINE std::uint64_t ZeroStep(std::int64_t first, std::uint64_t left) const {
        std::uint64_t composite = 0;
        if constexpr (std::is_same_v<B, Blocks> && Blocks::kPairs) {
            // Two at a time, each vector of block 0 loaded once for both.
            while (std::popcount(left) >= 2) {
                const int a = std::countr_zero(left);
                left &= left - 1;
                const int b = std::countr_zero(left);
                left &= left - 1;
                Vector residues[2];
                Blocks::template PairZeroResidues<kFrom, kTo>(
                    table_,
                    {Blocks::Broadcast(static_cast<std::uint32_t>(first + a)),
                     Blocks::Broadcast(static_cast<std::uint32_t>(first + b))},
                    residues);
                composite |= std::uint64_t{Blocks::AnyZero(residues[0])} << a;
                composite |= std::uint64_t{Blocks::AnyZero(residues[1])} << b;
            }
        }
        for (; left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            const typename B::Vector residues = B::template ZeroResidues<kFrom, kTo, false>(
                table_, B::Broadcast(static_cast<std::uint32_t>(first + k)));
            composite |= std::uint64_t{B::AnyZero(residues)} << k;
        }
        return composite;
    }

    // The bits from .. to - 1 of a group's word, 0 <= from < to <= 64.
    static std::uint64_t RunBits(int from, int to) {
        return (~std::uint64_t{0} >> (64 - (to - from))) << from;
    }

    // As TwoStepRun, for a root below regimes.consecutive_below: block 1's divisors 128 .. r in
    // kCount vectors of consecutive divisors (Blocks::ConsecutiveBlockOne), whose rotations need no
    // Rotated, taken in one step with block 0's divisors 64 .. 127; then 2 .. 63 for the
    // candidates left. Each step takes the run's candidates in turn without a branch on the
    // result, two at a time where Blocks::kPairs.
    template <int kCount>
    std::uint64_t ConsecutiveOneRun(std::int64_t first, int from, int to, std::int64_t root) const {
        if constexpr (Blocks::kConsecutiveBlockOne) {
            constexpr int kHalf = kZeroVectors / 2;
            const typename Blocks::template ConsecutiveBlockOne<kCount> block_one(root - 128);
            std::uint64_t composite = 0;
            int k = from;
            if constexpr (Blocks::kPairs) {
                for (; k + 1 < to; k += 2) {
                    const Vector candidates[2] = {
                        Blocks::Broadcast(static_cast<std::uint32_t>(first + k)),
                        Blocks::Broadcast(static_cast<std::uint32_t>(first + k + 1))};
                    Vector residues[2];
                    Blocks::template PairZeroResidues<kHalf, kZeroVectors>(table_, candidates,
                                                                           residues);
                    for (int side = 0; side < 2; ++side) {
                        residues[side] =
                            Blocks::Min(residues[side], block_one.Residues(candidates[side]));
                    }
                    composite |= std::uint64_t{Blocks::AnyZero(residues[0])} << k;
                    composite |= std::uint64_t{Blocks::AnyZero(residues[1])} << (k + 1);
                }
            }
            for (; k < to; ++k) {
                const Vector candidate = Blocks::Broadcast(static_cast<std::uint32_t>(first + k));
                const Vector residues = Blocks::Min(
                    block_one.Residues(candidate),
                    Blocks::template ZeroResidues<kHalf, kZeroVectors, false>(table_, candidate));
                composite |= std::uint64_t{Blocks::AnyZero(residues)} << k;
            }
            return composite | ZeroStep<Blocks, 0, kHalf>(first, RunBits(from, to) & ~composite);
        } else {
            return 0;
        }
    }

    // As OneBlockRun, for 128 <= root < AloneFromRoot(), in two steps: blocks f .. 1, of block f
    // the first kCount vectors in kVectorsByLowest's order, those that reach r, their lanes
    // above r found once for the run; then block 0, for the candidates that the first step
    // left, below regimes.halves_below in halves (64 .. 127, then 2 .. 63 for the
    // candidates left). Each step takes the run's candidates in turn without a branch on the
    // result; with kOneComparison (Blocks::kPairs only) its pairs test the blocks below f of each
    // power of two with one comparison (PairBlocksHits).
    template <int kCount, bool kOneComparison>
    std::uint64_t TwoStepRun(std::int64_t first, int from, int to, std::int64_t root) const {
        const std::int64_t f = root / 128;
        const typename Blocks::template FirstBlock<kCount> first_block(table_, f, root - 128 * f);
        // The first step's lowest block: 1, or from regimes.split_from the block f * kSplitNum /
        // kSplitDen, the blocks below it then a step of their own for the candidates that the
        // first left.
        const std::int64_t mid =
            root >= regimes_.split_from ? f * Blocks::kSplitNum / Blocks::kSplitDen : 1;
        std::uint64_t composite = 0;
        int k = from;
        if constexpr (Blocks::kPairs) {
            // Two at a time, each vector of the table loaded once for both, but for a pair that
            // holds a multiple of 128.
            using Rotated = typename Blocks::template Rotated<false>;
            for (; k + 1 < to; k += 2) {
                const auto i = static_cast<std::uint32_t>(first + k);
                if (!Pairable(i, i + 1)) {
                    composite |= std::uint64_t{UpperDivides(i, f, mid, first_block)} << k;
                    composite |= std::uint64_t{UpperDivides(i + 1, f, mid, first_block)} << (k + 1);
                    continue;
                }
                const Rotated x[2] = {Rotated(i), Rotated(i + 1)};
                Vector residues[2];
                first_block.PairResidues(x, residues);
                if constexpr (kOneComparison) {
                    const unsigned hits =
                        (f - 1 >= mid ? Blocks::PairBlocksHits(table_, x, f - 1, mid) : 0U) |
                        unsigned{Blocks::AnyZero(residues[0])} |
                        unsigned{Blocks::AnyZero(residues[1])} << 1U;
                    composite |= std::uint64_t{hits & 1U} << k;
                    composite |= std::uint64_t{hits >> 1U} << (k + 1);
                    continue;
                }
                for (std::int64_t b = f - 1; b >= mid; --b) {
                    TakePairBlock(x, b, residues);
                }
                composite |= std::uint64_t{Blocks::AnyZero(residues[0])} << k;
                composite |= std::uint64_t{Blocks::AnyZero(residues[1])} << (k + 1);
            }
        }
        for (; k < to; ++k) {
            composite |= std::uint64_t{UpperDivides(static_cast<std::uint32_t>(first + k), f, mid,
                                                    first_block)}
                         << k;
        }
        if (mid > 1) {
            composite |= MiddleStep<kOneComparison>(first, RunBits(from, to) & ~composite, mid - 1);
        }
        const std::uint64_t left = RunBits(from, to) & ~composite;
        if (root < regimes_.halves_below) {
            // Block 0 in halves: the divisors 64 .. 127, then 2 .. 63 for the candidates left.
            constexpr int kHalf = kZeroVectors / 2;
            const std::uint64_t upper = ZeroStep<Blocks, kHalf, kZeroVectors>(first, left);
            return composite | upper | ZeroStep<Blocks, 0, kHalf>(first, left & ~upper);
        }
        return composite | ZeroStep<Blocks, 0, kZeroVectors>(first, left);
    }

    // Whether candidate i meets a divisor in TwoStepRun's first step, blocks f .. low.
    template <class FirstBlock>
    PRIME_KERNEL_INLINE bool UpperDivides(std::uint32_t i, std::int64_t f, std::int64_t low,
                                          const FirstBlock& first_block) const {
        return i % 128 != 0 ? Blocks::AnyZero(UpperResidues(
                                  typename Blocks::template Rotated<false>(i), f, low, first_block))
                            : Blocks::AnyZero(UpperResidues(
                                  typename Blocks::template Rotated<true>(i), f, low, first_block));
    }

    // Blocks f .. low of TwoStepRun's first step.
    template <class Rotated, class FirstBlock>
    PRIME_KERNEL_INLINE Vector UpperResidues(const Rotated& x, std::int64_t f, std::int64_t low,
                                             const FirstBlock& first_block) const {
        Vector residues = first_block.Residues(x);
        for (std::int64_t b = f - 1; b >= low; --b) {
            residues = Blocks::Min(residues, Blocks::Residues(table_, x, b, 127));
        }
        return residues;
    }

    // The whole blocks top .. 1, one step, for the candidates first + k whose bit k is set in
    // `left`, taken from it in turn (two at a time where Blocks::kPairs, each power of two's
    // blocks with one comparison if kOneComparison): bit k set in the result for each that one
    // of those divisors divides.
    template <bool kOneComparison>
    std::uint64_t MiddleStep(std::int64_t first, std::uint64_t left, std::int64_t top) const {
        std::uint64_t composite = 0;
        if constexpr (Blocks::kPairs) {
            using Rotated = typename Blocks::template Rotated<false>;
            // The group's one multiple of 128, if it has one, goes alone (below); the others in
            // pairs, whichever lie between them.
            const std::int64_t by_128 = (128 - first % 128) % 128;
            const std::uint64_t alone = by_128 < 64 ? left & std::uint64_t{1} << by_128 : 0;
            std::uint64_t paired = left & ~alone;
            left = alone;
            for (; std::popcount(paired) >= 2; paired &= paired - 1, paired &= paired - 1) {
                const int a = std::countr_zero(paired);
                const int b = std::countr_zero(paired & (paired - 1));
                const auto i = static_cast<std::uint32_t>(first + a);
                const auto i2 = static_cast<std::uint32_t>(first + b);
                const Rotated x[2] = {Rotated(i), Rotated(i2)};
                if constexpr (kOneComparison) {
                    const unsigned hits = Blocks::PairBlocksHits(table_, x, top, 1);
                    composite |= std::uint64_t{hits & 1U} << a;
                    composite |= std::uint64_t{hits >> 1U} << b;
                    continue;
                }
                Vector residues[2];
                Blocks::PairResidues(table_, x, top, residues);
                for (std::int64_t c = top - 1; c >= 1; --c) {
                    TakePairBlock(x, c, residues);
                }
                composite |= std::uint64_t{Blocks::AnyZero(residues[0])} << a;
                composite |= std::uint64_t{Blocks::AnyZero(residues[1])} << b;
            }
            left |= paired;
        }
        for (; left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            const auto i = static_cast<std::uint32_t>(first + k);
            const bool hit = i % 128 != 0
                                 ? MiddleDivides(typename Blocks::template Rotated<false>(i), top)
                                 : MiddleDivides(typename Blocks::template Rotated<true>(i), top);
            composite |= std::uint64_t{hit} << k;
        }
        return composite;
    }

    template <class Rotated>
    PRIME_KERNEL_INLINE bool MiddleDivides(const Rotated& x, std::int64_t top) const {
        Vector residues = Blocks::Residues(table_, x, top, 127);
        for (std::int64_t c = top - 1; c >= 1; --c) {
            residues = Blocks::Min(residues, Blocks::Residues(table_, x, c, 127));
        }
        return Blocks::AnyZero(residues);
    }

    // A run of one root (OneBlockRun, TwoStepRun), picked from a table by its count of vectors.
    using RunFn = std::uint64_t (ThresholdSteps::*)(std::int64_t, int, int, std::int64_t) const;

    template <bool kOneComparison, int... kCount>
    static constexpr std::array<RunFn, sizeof...(kCount)> TwoStepRuns(
        std::integer_sequence<int, kCount...>) {
        return {&ThresholdSteps::TwoStepRun<kCount + 1, kOneComparison>...};
    }
    static constexpr auto kTwoStepRuns =
        TwoStepRuns<false>(std::make_integer_sequence<int, kZeroVectors>{});
    static constexpr auto kOneComparisonRuns =
        TwoStepRuns<true>(std::make_integer_sequence<int, kZeroVectors>{});

    // The runs of two steps for root: with one comparison a power of two from the regimes'
    // one_comparison_from, where the kernel takes pairs. Those are functions of their own, so
    // that the runs without keep the code they had (MEASUREMENTS.md, "Zen 5: one comparison a
    // power of two in the groups' pairs").
    const auto& TwoStepRunsFor(std::int64_t root) const {
        if constexpr (Blocks::kPairs) {
            if (root >= regimes_.one_comparison_from) {
                return kOneComparisonRuns;
            }
        }
        return kTwoStepRuns;
    }

    template <int... kCount>
    static constexpr std::array<RunFn, sizeof...(kCount)> ConsecutiveRuns(
        std::integer_sequence<int, kCount...>) {
        return {&ThresholdSteps::ConsecutiveOneRun<kCount + 1>...};
    }
    static constexpr auto kConsecutiveRuns =
        ConsecutiveRuns(std::make_integer_sequence<int, kZeroVectors>{});

    template <class B, int... kLast>
    static constexpr std::array<RunFn, sizeof...(kLast)> OneBlockRuns(
        std::integer_sequence<int, kLast...>) {
        return {&ThresholdSteps::OneBlockRun<B, kLast>...};
    }
    static constexpr auto kOneBlockRuns =
        OneBlockRuns<Blocks>(std::make_integer_sequence<int, kZeroVectors>{});
    static constexpr auto kNarrowRuns = OneBlockRuns<Narrow>(
        std::make_integer_sequence<int, Blocks::kNarrowBelow / Narrow::kLanes>{});

    // All of block 0.
    PRIME_KERNEL_INLINE Vector WholeZeroResidues(Vector candidate) const {
        return Blocks::template ZeroResidues<0, kZeroVectors, false>(table_, candidate);
    }

    // The steps of candidate i, of root `root`, from the one whose top block is c while c >= low
    // (the last may reach below low): true at the first that holds a divisor of i, else false
    // with c left at the top block of the next step, -1 after block 0.
    PRIME_KERNEL_INLINE bool Steps(std::uint32_t i, std::int64_t root, std::int64_t& c,
                                   std::int64_t low) const {
        if (i % 128 != 0) {
            return Steps(typename Blocks::template Rotated<false>(i), root, c, low);
        }
        return Steps(typename Blocks::template Rotated<true>(i), root, c, low);
    }

    template <class Rotated>
    PRIME_KERNEL_INLINE bool Steps(const Rotated& x, std::int64_t root, std::int64_t& c,
                                   std::int64_t low) const {
        return Steps(x, root, c, low,
                     [&] { return Blocks::Residues(table_, x, c, root - 128 * c); });
    }

    // As Steps, with first_residues() the residues of the first step, block f up to r.
    template <class Rotated, class FirstResidues>
    PRIME_KERNEL_INLINE bool Steps(const Rotated& x, std::int64_t root, std::int64_t& c,
                                   std::int64_t low, const FirstResidues& first_residues) const {
        constexpr std::int64_t kLong = Blocks::kLongStep;
        const std::int64_t first = root / 128;
        if (c == first) {
            if (Blocks::AnyZero(first_residues())) {
                return true;
            }
            --c;
        }
        for (; c >= kLong && c >= low; c -= kLong) {
            Vector residues = Blocks::Residues(table_, x, c, 127);
            for (std::int64_t k = 1; k < kLong; ++k) {
                residues = Blocks::Min(residues, Blocks::Residues(table_, x, c - k, 127));
            }
            if (Blocks::AnyZero(residues)) {
                return true;
            }
        }
        if (c >= 0 && c >= low) {
            // The last step: blocks c .. 0, c < kLongStep.
            Vector residues = WholeZeroResidues(x.Unrotated());
            for (std::int64_t b = 1; b <= c; ++b) {
                residues = Blocks::Min(residues, Blocks::Residues(table_, x, b, 127));
            }
            c = -1;
            return Blocks::AnyZero(residues);
        }
        return false;
    }

    const DivisorTable& table_;
    step_roots::Regimes regimes_;
};
