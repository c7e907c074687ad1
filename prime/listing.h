// The prime listing: turning two typed texts into a range of whole numbers, and enumerating
// the primes of that range by trial division, one line at a time.
//
// Nothing here keeps state between calls, allocates beyond one call, or knows of any window.
#pragma once

#include <optional>
#include <string_view>

#include "prime/line_sink.h"
#include "prime/types.h"

namespace prime {

// Reads the texts of the start box and the end box (UTF-8, start first) as a range.
//
// Each text must be one number, in this notation and no other:
//  - any Unicode White_Space and bidi marks (U+200E, U+200F, U+061C, U+202A..U+202E,
//    U+2066..U+2069) before and after it, nowhere else;
//  - an optional sign: '+', '-' or U+2212;
//  - digits all of one script: ASCII 0-9, Arabic-Indic U+0660..U+0669 or Extended
//    Arabic-Indic U+06F0..U+06F9;
//  - an optional decimal separator, '.' or U+066B, with at least one digit before or after it;
//  - grouping separators, ',' or U+066C (one kind per text), in the integer part only, each
//    followed by exactly three digits, the first group having one to three;
//  - an optional exponent: 'e' or 'E', an optional sign, and digits of the number's script.
//
// The number is rounded exactly, on its decimal digits, to the nearest whole number, an exact
// half to the even neighbour ("2.5" gives 2, "3.5" gives 4, "-0.5" gives 0).
//
// Returns the range, or nullopt when a text is not such a number, when its rounded value lies
// outside Bound, when end <= start, or when start < 0. Takes time linear in the length of the
// texts and constant memory, whatever the size of an exponent.
std::optional<Range> ReadBounds(std::string_view start_text, std::string_view end_text);

// Calls sink(ItemText) once for every prime of the closed range [start, end], in ascending
// order, each as soon as it is found.
//
// Precondition: 0 <= start < end, as ReadBounds guarantees; end may be the largest Bound.
// The method is trial division: for each candidate i the divisors j = r, r-1, ..., 2 are tried
// in turn, r being the nearest whole number to the square root of i, so a prime costs exactly
// r - 1 trials and any other candidate at most that many. The call is synchronous and keeps
// nothing once it returns. It runs the widest kernel that the processor supports
// (prime/kernels/); prime/plain_listing.h holds the same method written out literally.
void ListPrimes(Bound start, Bound end, LineSink sink);

}  // namespace prime
