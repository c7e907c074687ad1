// The inverses of a table's blocks from 1 on (BlockInverses, divisor_table.h), a vector of slots
// at a time, for a vector kernel's target region: GCC's vector extensions take on the region's
// instruction set, so each kernel's copy makes a vector of its own width of inverses an
// instruction at a time.
//
// Include this inside a kernel's target region (target_begin.h), after <algorithm>, <bit>,
// <cstddef>, <cstdint>, <cstring> and prime/kernels/divisor_table.h.
#pragma once

#if !defined(PRIME_KERNEL_REGION)
#error "include this inside a kernel's target region (target_begin.h)"
#endif

// BlockInverses, in vectors of Lanes: a vector type of GCC's (vector_size) of 32-bit unsigned
// lanes, as many as divide 128.
template <class Lanes>
void FillBlockInverses(std::uint32_t* block_zero, std::int64_t root) {
    constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(std::uint32_t);
    constexpr std::size_t kVectors = DivisorTable::kSortedWidth / kLanes;
    // Each vector's slots' offsets and powers of two (kSlotOffsets, whose offsets are all
    // positive, and kSlotShifts).
    Lanes offsets[kVectors];
    Lanes shifts[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v) {
        std::memcpy(&offsets[v], kSlotOffsets.data() + kLanes * v, sizeof(Lanes));
        std::memcpy(&shifts[v], kSlotShifts.data() + kLanes * v, sizeof(Lanes));
    }
    for (std::int64_t c = 1; c <= root / DivisorTable::kSortedWidth; ++c) {
        std::uint32_t* block = block_zero + DivisorTable::kSortedWidth * c;
        // The largest offset of the block that the table holds: the whole block but in the
        // block of the root.
        const auto within = static_cast<std::uint32_t>(
            std::min<std::int64_t>(root - DivisorTable::kSortedWidth * c, 127));
        const auto first = static_cast<std::uint32_t>(DivisorTable::kSortedWidth * c);
        for (std::size_t v = 0; v < kVectors; ++v) {
            const Lanes odd = (first + offsets[v]) >> shifts[v];
            // As InverseOfOdd: right to 5 bits, then three Newton steps.
            Lanes inverse = (odd * 3U) ^ 2U;
            for (int step = 0; step < 3; ++step) {
                inverse *= 2U - odd * inverse;
            }
            const Lanes kept = offsets[v] <= within ? inverse : Lanes{} + 1U;
            std::memcpy(block + kLanes * v, &kept, sizeof(Lanes));
        }
        // Slot 127, the divisor 128c, whose odd part is that of c.
        const auto odd_c =
            static_cast<std::uint32_t>(c) >> std::countr_zero(static_cast<std::uint64_t>(c));
        block[DivisorTable::kSortedWidth - 1] = InverseOfOdd(odd_c);
    }
}
