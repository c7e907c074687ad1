// How one text reads through ReadBounds alone, which takes two: as a start with the largest end
// (accepted for 0 .. kMax - 1), and as an end with start 0 (accepted for 1 .. kMax).
#pragma once

#include <limits>
#include <optional>
#include <string_view>

#include "prime/listing.h"

namespace prime::known {

struct TwoWays {
    std::optional<Range> as_start;
    std::optional<Range> as_end;

    // The value the text reads as, when it reads as a whole number from 0 to the largest Bound:
    // the end where it is one, else the start (0, which no end can be).
    std::optional<Bound> Value() const {
        if (as_end) {
            return as_end->end;
        }
        if (as_start) {
            return as_start->start;
        }
        return std::nullopt;
    }
};

inline TwoWays ReadTwoWays(std::string_view text) {
    constexpr std::string_view kMaxText = "2147483647";
    static_assert(std::numeric_limits<Bound>::max() == 2147483647);
    return {ReadBounds(text, kMaxText), ReadBounds("0", text)};
}

}  // namespace prime::known
