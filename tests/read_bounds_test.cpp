#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "prime/listing.h"
#include "tests/read_two_ways.h"

namespace prime {

// Lets failed comparisons of optional ranges print readably.
void PrintTo(const Range& range, std::ostream* out) {
    *out << "[" << range.start << ", " << range.end << "]";
}

namespace {

constexpr const char* kMaxText = "2147483647";

// The range rules, on plain numbers.
struct RangeCase {
    const char* start;
    const char* end;
    std::optional<Range> expected;
};

class RangeRules : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeRules, AcceptsOnlyNonNegativeStartBelowEnd) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(ReadBounds(c.start, c.end), c.expected) << '"' << c.start << "\", \"" << c.end << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeRules,
    testing::Values(RangeCase{"10", "30", Range{10, 30}}, RangeCase{"0", "1", Range{0, 1}},
                    RangeCase{"0", kMaxText, Range{0, kMaxBound}},
                    RangeCase{"2147483646", kMaxText, Range{kMaxBound - 1, kMaxBound}},
                    RangeCase{"5", "5", std::nullopt},    // the ends may not be equal
                    RangeCase{"6", "5", std::nullopt},    // nor reversed
                    RangeCase{"-1", "10", std::nullopt},  // the start may not be negative
                    RangeCase{"-10", "-5", std::nullopt}, RangeCase{"", "10", std::nullopt},
                    RangeCase{"10", "", std::nullopt}, RangeCase{"abc", "10", std::nullopt},
                    RangeCase{"1", "xyz", std::nullopt}, RangeCase{"2.5", "10", Range{2, 10}},
                    // Both ends round to 2: equal, so rejected.
                    RangeCase{"2.5", "1.5", std::nullopt},
                    // -0.4 rounds to 0, which is not negative.
                    RangeCase{"-0.4", "3", Range{0, 3}}));

// How one text reads. `value` is the whole number it rounds to, or nullopt where the text is
// not a number of the accepted notation or its value lies outside Bound.
struct NotationCase {
    std::string text;
    std::optional<std::int64_t> value;
};

// How a text reads through the public interface (tests/read_two_ways.h); where it reads both
// ways, the two must agree.
std::optional<std::int64_t> ReadOne(const std::string& text) {
    const known::TwoWays read = known::ReadTwoWays(text);
    if (read.as_start && read.as_end) {
        EXPECT_EQ(read.as_start->start, read.as_end->end)
            << "the text read two ways: \"" << text << '"';
    }
    return read.Value();
}

void PrintTo(const NotationCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << '"' << c.start << "\", \"" << c.end << '"';
}

class Notation : public testing::TestWithParam<NotationCase> {};

TEST_P(Notation, ReadsAsExpected) {
    const NotationCase& c = GetParam();
    std::optional<std::int64_t> expected = c.value;
    if (expected && *expected < 0) {
        expected.reset();  // a negative number is never a start nor an end
    }
    EXPECT_EQ(ReadOne(c.text), expected) << '"' << c.text << '"';
}

const std::string kHundredDigits(100, '9');

INSTANTIATE_TEST_SUITE_P(Plain, Notation,
                         testing::Values(NotationCase{"0", 0}, NotationCase{"7", 7},
                                         NotationCase{"007", 7}, NotationCase{"+5", 5},
                                         NotationCase{"-0", 0},
                                         NotationCase{"2147483647", kMaxBound},
                                         NotationCase{"2147483648", std::nullopt},
                                         NotationCase{"99999999999", std::nullopt},
                                         NotationCase{"-2147483648", -2147483648LL}));

INSTANTIATE_TEST_SUITE_P(
    Rounding, Notation,
    testing::Values(NotationCase{"2.5", 2}, NotationCase{"3.5", 4}, NotationCase{"0.5", 0},
                    NotationCase{"1.5", 2}, NotationCase{"0.51", 1}, NotationCase{"0.49999", 0},
                    NotationCase{"-0.4", 0}, NotationCase{"-0.5", 0}, NotationCase{"-1.5", -2},
                    NotationCase{"2.5000000000000000000001", 3},
                    NotationCase{"2.4999999999999999999999", 2},
                    NotationCase{"2147483647.4", kMaxBound},
                    NotationCase{"2147483646.5", kMaxBound - 1},  // half to even: down
                    NotationCase{"2147483647.5", std::nullopt},   // rounds up, out of Bound
                    NotationCase{".5", 0}, NotationCase{".51", 1}, NotationCase{"5.", 5},
                    NotationCase{"0.000", 0}));

INSTANTIATE_TEST_SUITE_P(
    Exponent, Notation,
    testing::Values(NotationCase{"1e3", 1000}, NotationCase{"1E+3", 1000}, NotationCase{"12e-1", 1},
                    NotationCase{"15e-1", 2}, NotationCase{"25e-1", 2}, NotationCase{"0.0125e2", 1},
                    NotationCase{"2.147483647e9", kMaxBound},
                    NotationCase{"2.147483648e9", std::nullopt}, NotationCase{"1e\u22122", 0},
                    NotationCase{"1e999999999", std::nullopt}, NotationCase{"1e-999999999", 0},
                    NotationCase{"0e999999999", 0},
                    NotationCase{"1e" + kHundredDigits, std::nullopt},
                    NotationCase{"1e-" + kHundredDigits, 0}, NotationCase{"1e", std::nullopt},
                    NotationCase{"1e+", std::nullopt}, NotationCase{"e3", std::nullopt},
                    NotationCase{"1e3.5", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Grouping, Notation,
    testing::Values(NotationCase{"1,000,000", 1000000}, NotationCase{"12,345", 12345},
                    NotationCase{"1,000.5", 1000}, NotationCase{"1,000e3", 1000000},
                    NotationCase{"1,00", std::nullopt}, NotationCase{"2,5", std::nullopt},
                    NotationCase{"1000,000", std::nullopt}, NotationCase{",000", std::nullopt},
                    NotationCase{"1,", std::nullopt}, NotationCase{"1,,000", std::nullopt},
                    NotationCase{"1,0000", std::nullopt}, NotationCase{"1.000,5", std::nullopt},
                    NotationCase{"1,000\u066C000", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    ArabicDigits, Notation,
    testing::Values(NotationCase{"\u0661\u0662\u0663", 123},
                    NotationCase{"\u06F1\u06F2\u06F3", 123}, NotationCase{"\u0662\u066B\u0665", 2},
                    NotationCase{"\u0663\u066B\u0665", 4}, NotationCase{"\u0661.\u0665", 2},
                    NotationCase{"\u0661\u066C\u0660\u0660\u0660", 1000},
                    NotationCase{"\u0661e\u0663", 1000}, NotationCase{"\u2212\u0660", 0},
                    NotationCase{"\u0661\u06623", std::nullopt},  // scripts mixed
                    NotationCase{"\u0661\u06F2", std::nullopt},
                    NotationCase{"1e\u0663", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Padding, Notation,
    testing::Values(NotationCase{" 42 ", 42}, NotationCase{"\t42\r\n", 42},
                    NotationCase{"\u00A0\u300042\u2003", 42}, NotationCase{"\u200F42\u200E", 42},
                    NotationCase{"\u2067 42 \u2069", 42}, NotationCase{"\u061C-0.4\u202C", 0},
                    NotationCase{"4 2", std::nullopt}, NotationCase{"- 5", std::nullopt},
                    NotationCase{"4\u200E2", std::nullopt}, NotationCase{"   ", std::nullopt},
                    NotationCase{"\u200F", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    NotANumber, Notation,
    testing::Values(NotationCase{"", std::nullopt}, NotationCase{"+", std::nullopt},
                    NotationCase{"-", std::nullopt}, NotationCase{".", std::nullopt},
                    NotationCase{"abc", std::nullopt}, NotationCase{"12abc", std::nullopt},
                    NotationCase{"5-", std::nullopt}, NotationCase{"--5", std::nullopt},
                    NotationCase{"+-5", std::nullopt}, NotationCase{"0x10", std::nullopt},
                    NotationCase{"1_000", std::nullopt}, NotationCase{"inf", std::nullopt},
                    NotationCase{"nan", std::nullopt}, NotationCase{"1..2", std::nullopt},
                    NotationCase{std::string("4\0"
                                             "2",
                                             3),
                                 std::nullopt},
                    NotationCase{"\xff", std::nullopt},      // not UTF-8
                    NotationCase{"\xC0\xB5", std::nullopt},  // overlong '5'
                    NotationCase{"\xD9", std::nullopt},      // cut-off sequence
                    NotationCase{"\xED\xA0\x80"
                                 "5",
                                 std::nullopt}));  // a surrogate

// Every character the reader takes as padding or as a separator, one by one, and the near
// misses that look alike or sit next to them in Unicode, which it must refuse. Written from
// Unicode's White_Space list and the bidi marks, not from the reader's own table.
struct CharacterCase {
    char32_t c;
    const char* what;
};

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void PrintTo(const CharacterCase& c, std::ostream* out) {
    *out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c.c) << " (" << c.what
         << ")";
}

constexpr CharacterCase kPaddingCharacters[] = {
    {0x0009, "tab"},
    {0x000A, "line feed"},
    {0x000B, "vertical tab"},
    {0x000C, "form feed"},
    {0x000D, "carriage return"},
    {0x0020, "space"},
    {0x0085, "next line"},
    {0x00A0, "no-break space"},
    {0x061C, "Arabic letter mark"},
    {0x1680, "Ogham space mark"},
    {0x2000, "en quad"},
    {0x2001, "em quad"},
    {0x2002, "en space"},
    {0x2003, "em space"},
    {0x2004, "three-per-em space"},
    {0x2005, "four-per-em space"},
    {0x2006, "six-per-em space"},
    {0x2007, "figure space"},
    {0x2008, "punctuation space"},
    {0x2009, "thin space"},
    {0x200A, "hair space"},
    {0x200E, "left-to-right mark"},
    {0x200F, "right-to-left mark"},
    {0x2028, "line separator"},
    {0x2029, "paragraph separator"},
    {0x202A, "left-to-right embedding"},
    {0x202B, "right-to-left embedding"},
    {0x202C, "pop directional formatting"},
    {0x202D, "left-to-right override"},
    {0x202E, "right-to-left override"},
    {0x202F, "narrow no-break space"},
    {0x205F, "medium mathematical space"},
    {0x2066, "left-to-right isolate"},
    {0x2067, "right-to-left isolate"},
    {0x2068, "first strong isolate"},
    {0x2069, "pop directional isolate"},
    {0x3000, "ideographic space"},
};

constexpr CharacterCase kNotPadding[] = {
    {0x0000, "null"},
    {0x0008, "backspace"},
    {0x000E, "shift out"},
    {0x001F, "unit separator"},
    {0x0084, "C1 control before next line"},
    {0x0086, "C1 control after next line"},
    {0x00AD, "soft hyphen"},
    {0x061B, "Arabic semicolon"},
    {0x061D, "Arabic end of text mark"},
    {0x1681, "Ogham letter beith"},
    {0x180E, "Mongolian vowel separator, white space no more"},
    {0x200B, "zero width space"},
    {0x200C, "zero width non-joiner"},
    {0x200D, "zero width joiner"},
    {0x2027, "hyphenation point"},
    {0x2030, "per mille sign"},
    {0x205E, "vertical four dots"},
    {0x2060, "word joiner"},
    {0x2065, "unassigned, before the isolates"},
    {0x206A, "inhibit symmetric swapping"},
    {0x2FFF, "before ideographic space"},
    {0x3001, "ideographic comma"},
    {0xFEFF, "byte order mark"},
    {0xE0020, "tag space"},
};

class PaddingCharacter : public testing::TestWithParam<CharacterCase> {};

TEST_P(PaddingCharacter, SurroundsANumberButNeverSplitsIt) {
    const std::string pad = Utf8(GetParam().c);
    EXPECT_EQ(ReadOne(pad + "42"), 42);
    EXPECT_EQ(ReadOne("42" + pad), 42);
    EXPECT_EQ(ReadOne(pad + pad + "-0.4" + pad), 0);
    EXPECT_EQ(ReadOne("4" + pad + "2"), std::nullopt);
    EXPECT_EQ(ReadOne("-" + pad + "5"), std::nullopt);
    EXPECT_EQ(ReadOne(pad), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, PaddingCharacter, testing::ValuesIn(kPaddingCharacters));

class NearMissOfPadding : public testing::TestWithParam<CharacterCase> {};

TEST_P(NearMissOfPadding, IsRefusedOnEitherSide) {
    const std::string c = Utf8(GetParam().c);
    EXPECT_EQ(ReadOne(c + "42"), std::nullopt);
    EXPECT_EQ(ReadOne("42" + c), std::nullopt);
    EXPECT_EQ(ReadOne(" " + c + " 42"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, NearMissOfPadding, testing::ValuesIn(kNotPadding));

// Separators inside a number: each accepted one in its place, and look-alikes that are not
// taken for it (Arabic comma and full stop, fullwidth forms, apostrophes that some locales group
// with, the middle dot, spaces between groups).
struct SeparatorCase {
    char32_t c;
    const char* what;
    std::optional<std::int64_t> grouped;  // "1" c "234"
    std::optional<std::int64_t> decimal;  // "2" c "5"
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c.c) << " (" << c.what
         << ")";
}

constexpr SeparatorCase kSeparators[] = {
    {U',', "comma", 1234, std::nullopt},
    {0x066C, "Arabic thousands separator", 1234, std::nullopt},
    {U'.', "full stop", 1, 2},  // "1.234" is a decimal: 1
    {0x066B, "Arabic decimal separator", 1, 2},
    {0x060C, "Arabic comma", std::nullopt, std::nullopt},
    {0x06D4, "Arabic full stop", std::nullopt, std::nullopt},
    {0x066A, "Arabic percent sign", std::nullopt, std::nullopt},
    {0xFF0C, "fullwidth comma", std::nullopt, std::nullopt},
    {0xFF0E, "fullwidth full stop", std::nullopt, std::nullopt},
    {0xFE50, "small comma", std::nullopt, std::nullopt},
    {0x2024, "one dot leader", std::nullopt, std::nullopt},
    {0x00B7, "middle dot", std::nullopt, std::nullopt},
    {U'\'', "apostrophe", std::nullopt, std::nullopt},
    {0x2019, "right single quotation mark", std::nullopt, std::nullopt},
    {U'_', "low line", std::nullopt, std::nullopt},
    {U' ', "space", std::nullopt, std::nullopt},
    {0x00A0, "no-break space", std::nullopt, std::nullopt},
    {0x202F, "narrow no-break space", std::nullopt, std::nullopt},
};

class Separator : public testing::TestWithParam<SeparatorCase> {};

TEST_P(Separator, IsTakenOnlyWhereItBelongs) {
    const SeparatorCase& c = GetParam();
    const std::string s = Utf8(c.c);
    EXPECT_EQ(ReadOne("1" + s + "234"), c.grouped);
    EXPECT_EQ(ReadOne("2" + s + "5"), c.decimal);
}

INSTANTIATE_TEST_SUITE_P(Table, Separator, testing::ValuesIn(kSeparators));

// Very long texts are read whole; the answer depends on every digit.
TEST(NotationLength, LongTextsAreReadExactly) {
    const std::string zeros(1'000'000, '0');
    EXPECT_EQ(ReadOne(zeros + "17"), 17);
    EXPECT_EQ(ReadOne("0." + zeros + "1"), 0);
    EXPECT_EQ(ReadOne("2.5" + zeros), 2);
    EXPECT_EQ(ReadOne("2.5" + zeros + "1"), 3);
    EXPECT_EQ(ReadOne("1" + zeros), std::nullopt);
    EXPECT_EQ(ReadOne("1" + zeros + "e-1000000"), 1);
    EXPECT_EQ(ReadOne(std::string(1'000'000, ' ') + "9"), 9);
}

}  // namespace
}  // namespace prime
