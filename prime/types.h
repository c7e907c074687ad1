// The values that the listing hands around: the ends of a range and the lines it yields.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace prime {

// One end of a range.
using Bound = std::int32_t;

// The largest end of a range, and the largest candidate of a listing.
inline constexpr Bound kMaxBound = std::numeric_limits<Bound>::max();

// A range of whole numbers, both ends included. Every range that ReadBounds accepts satisfies
// 0 <= start < end.
struct Range {
    Bound start;
    Bound end;

    friend bool operator==(const Range&, const Range&) = default;
};

// One line of the listing: a prime, held as its value so that a list of millions of lines
// costs four bytes a line; its text is made only when it is shown.
class ItemText {
  public:
    constexpr explicit ItemText(Bound value) noexcept : value_(value) {}

    constexpr Bound value() const noexcept { return value_; }

    // The decimal digits of the value in ASCII: no sign, no blank, no leading zero, no grouping.
    std::string text() const;

    friend constexpr bool operator==(ItemText, ItemText) = default;

  private:
    Bound value_;
};

}  // namespace prime
