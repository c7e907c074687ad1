// The roots at which the steps of the kernels of Layout::kByThreshold128 (AVX2, AVX-512) change,
// in one place outside any target region: the steps (threshold_steps.h, avx512.cpp) read them,
// and so do the tests of the edges (tests/kernels_test.cpp), so that moving one moves its tests.
// What each step does is in README.md ("The steps"); what chose each root, in MEASUREMENTS.md.
#pragma once

#include <cstdint>

namespace prime::kernels::step_roots {

// Below this root the AVX-512 kernel takes block 0 in vectors of eight lanes, as AVX2 does.
inline constexpr std::int64_t kNarrowBelow = 32;

// From this root up to kTwoSteps, block 0 in two steps: the divisors 64 .. r, then 2 .. 63 for
// the candidates left; below it in one.
inline constexpr std::int64_t kZeroInTwo = 96;

// From this root, the first with a block 1, a candidate of a group takes two steps: blocks
// f .. 1, then block 0.
inline constexpr std::int64_t kTwoSteps = 128;

// From kTwoSteps up to this root the second step, block 0, is itself taken in halves: the
// divisors 64 .. 127 for the candidates that the first left, then 2 .. 63 for those still left
// (MEASUREMENTS.md, "Block 0 in halves at roots 128-139").
inline constexpr std::int64_t kZeroInHalvesBelow = 140;

// From this root each candidate walks alone (blocks of 128 divisors: 9 blocks and more).
inline constexpr std::int64_t kAlone = std::int64_t{128} * 9;

// From this root the groups walk the table in tiles: 72 blocks (36 KB) and more outgrow a
// first-level cache of 32 KB.
inline constexpr std::int64_t kTiled = std::int64_t{128} * 72;

// The tiles' length in blocks of 128 divisors: 32 blocks, 16 KB, half of a first-level cache of
// 32 KB, so that the tile stays in it while the candidates of a group walk it in turn.
inline constexpr std::int64_t kTileBlocks = 32;

// Every root above, ascending, for the tests of the edges.
inline constexpr std::int64_t kAll[] = {kNarrowBelow,       kZeroInTwo, kTwoSteps,
                                        kZeroInHalvesBelow, kAlone,     kTiled};

// The regimes whose place suits one processor and costs another, chosen per processor by the
// dispatch (dispatch.cpp) and handed to the kernels of Layout::kByThreshold128 with each listing:
// below which root the groups' block 0 goes in halves, from which root each candidate walks
// alone, from which root groups walk the table in tiles, how many blocks a tile holds, and where
// a pair's blocks of one power of two take one comparison. The
// defaults are the roots above. Invariants: kTwoSteps <= consecutive_below <= 2 kTwoSteps,
// kTwoSteps <= halves_below <= alone <= tiled, 2 kTwoSteps <= split_from, and tile_blocks >= 4,
// the blocks of the longest step.
struct Regimes {
    // Below this root, at most 2 kTwoSteps, the groups' first step tests
    // block 1's divisors 128 .. r in vectors of 16 consecutive divisors, each lane rotated by its
    // own power of two, in place of the block's vectors sorted by power of two that reach r, and
    // with them block 0's divisors 64 .. 127; kTwoSteps to leave it out.
    std::int64_t consecutive_below = kTwoSteps;
    std::int64_t halves_below = kZeroInHalvesBelow;
    // From this root (2 kTwoSteps or above: a first block f = 1 has no block between it and block
    // 0 to end at) the groups' first step ends at block f * kSplitNum / kSplitDen of the kernel's
    // blocks (f / 2 for AVX2, 2f / 3 for AVX-512; threshold_steps.h), where that is block 2 or
    // above, and the blocks below it down to 1 are a step of their own for the candidates that the
    // first left; alone or above to leave it out.
    std::int64_t split_from = kTiled;
    std::int64_t alone = kAlone;
    std::int64_t tiled = kTiled;
    std::int64_t tile_blocks = kTileBlocks;
    // Whether a long step of a pair (the tiles, the walk alone) whose blocks share one power of
    // two, and so one threshold, takes the products of all of them into the minimums of each
    // candidate and compares the pair's smallest once with the threshold, in place of an AND of
    // the high bits a block and a candidate and a test for zero.
    bool one_comparison_a_step = false;
    // From this root the pairs of the groups' steps (the first step's blocks below f, the middle
    // step) take the blocks of each power of two into the minimums of each candidate and compare
    // them once with its threshold, in place of an AND of the high bits a block and a candidate;
    // alone or above to leave it out.
    std::int64_t one_comparison_from = kTiled;
};

}  // namespace prime::kernels::step_roots
