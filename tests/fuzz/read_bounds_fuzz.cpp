// Fuzzes ReadBounds with pairs of texts. Beyond running clean under the sanitizers, every pair
// must satisfy the properties below; a broken one is printed and aborts, which libFuzzer
// reports as a finding.
//
// Input: the start text, a NUL byte, then the end text (which may hold further NULs). An input
// without a NUL is a start text with an empty end.
//
// Properties, for start text s and end text e:
//  - an accepted range has 0 <= start < end;
//  - each text reads as one value or as nothing, and the answer for the pair follows from the
//    values of its two texts alone;
//  - a text that reads as a value is well-formed UTF-8 made only of characters that numbers
//    use, and reads as the same value without its grouping separators;
//  - writing the ASCII digits in Arabic-Indic or Extended Arabic-Indic ones, and '.' as U+066B
//    (or the reverse), changes nothing;
//  - white space and bidi marks around a text change nothing;
//  - a plain ASCII integer reads as std::from_chars reads it, and is rejected outside the
//    32-bit range; a plain ASCII decimal reads as exact rounding, half to even, in 128-bit
//    integers says, or where it is too long for that, as the double that std::from_chars
//    gives, rounded, wherever that double is far enough from a half to decide;
//  - the ends of an accepted range, written out (plainly, grouped, in Arabic-Indic digits), read
//    back as the same range.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "prime/listing.h"
#include "tests/read_two_ways.h"

namespace {

using prime::Bound;
using prime::kMaxBound;
using prime::Range;
using prime::ReadBounds;

constexpr std::string_view kMaxText = "2147483647";

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

std::string Shown(const std::optional<Range>& range) {
    if (!range) {
        return "rejected";
    }
    return "[" + std::to_string(range->start) + ", " + std::to_string(range->end) + "]";
}

std::string Shown(const std::optional<Bound>& value) {
    return value ? std::to_string(*value) : std::string("nothing");
}

struct Labelled {
    const char* label;
    std::string_view text;
};

// Prints the broken property with the texts it was seen on, and aborts: a finding.
[[noreturn]] void Fail(const char* property, std::initializer_list<Labelled> texts,
                       const std::string& got, const std::string& expected) {
    std::fprintf(stderr, "\nReadBounds broke a property: %s\n", property);
    for (const auto& [label, text] : texts) {
        std::fprintf(stderr, "  %-10s \"%s\"\n", label, Escaped(text).c_str());
    }
    std::fprintf(stderr, "  got:       %s\n  expected:  %s\n", got.c_str(), expected.c_str());
    std::abort();
}

void ExpectSame(const char* property, std::string_view start, std::string_view end,
                const std::optional<Range>& got, const std::optional<Range>& expected) {
    if (got != expected) {
        Fail(property, {{"start:", start}, {"end:", end}}, Shown(got), Shown(expected));
    }
}

// What ReadBounds makes of one text, as far as its answers show (tests/read_two_ways.h): the
// value, when the text reads as a whole number from 0 to kMaxBound, or nothing (not a number,
// negative, or too large). The two readings must agree with each other.
std::optional<Bound> ReadOne(std::string_view text) {
    const prime::known::TwoWays read = prime::known::ReadTwoWays(text);
    const auto& [as_start, as_end] = read;
    if (as_end && as_start && as_end->end != as_start->start) {
        Fail("a text reads as the same value as start and as end", {{"text:", text}},
             Shown(as_start), Shown(as_end));
    }
    if (as_start && !as_end && as_start->start != 0) {
        Fail("a start above 0 is also an end above 0", {{"start:", text}, {"end:", kMaxText}},
             Shown(as_start), "an end for start 0 too");
    }
    if (as_end && !as_start && as_end->end != kMaxBound) {
        Fail("an end below the largest is also a start below it", {{"start:", "0"}, {"end:", text}},
             Shown(as_end), "a start for the largest end too");
    }
    return read.Value();
}

void ExpectReadsAs(const char* property, std::string_view text, std::optional<Bound> expected,
                   std::string_view original) {
    const auto got = ReadOne(text);
    if (got != expected) {
        Fail(property, {{"text:", text}, {"made from:", original}}, Shown(got), Shown(expected));
    }
}

// The range rules applied to the values of the two texts.
std::optional<Range> Combined(std::optional<Bound> start, std::optional<Bound> end) {
    if (start && end && *start < *end) {
        return Range{*start, *end};
    }
    return std::nullopt;
}

// Whether the text holds the UTF-8 of one of the digits U+(base)..U+(base+9). Both digit blocks
// used here lie in U+0640..U+06FF, whose encoding is a lead byte 0xD9 or 0xDB and one
// continuation byte; a lead byte is never part of another sequence, so a byte search is exact.
bool HasDigitsFrom(std::string_view text, char32_t base) {
    const auto lead = static_cast<unsigned char>(0xC0 | (base >> 6));
    const auto first = static_cast<unsigned char>(0x80 | (base & 0x3F));
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        const auto b0 = static_cast<unsigned char>(text[k]);
        const auto b1 = static_cast<unsigned char>(text[k + 1]);
        if (b0 == lead && b1 >= first && b1 <= first + 9) {
            return true;
        }
    }
    return false;
}

bool HasAsciiDigits(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kArabicIndicZero = 0x0660;
constexpr char32_t kExtendedArabicIndicZero = 0x06F0;
constexpr char32_t kArabicDecimalSeparator = 0x066B;
constexpr char32_t kArabicThousandsSeparator = 0x066C;

// ASCII digits written from `zero` on, and '.' as U+066B; every other byte is kept.
std::string FromAsciiDigits(std::string_view text, char32_t zero) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            AppendUtf8(out, zero + static_cast<char32_t>(c - '0'));
        } else if (c == '.') {
            AppendUtf8(out, kArabicDecimalSeparator);
        } else {
            out += c;
        }
    }
    return out;
}

// Arabic-Indic digits written in ASCII, and U+066B as '.'; every other byte is kept.
std::string ToAsciiDigits(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto b0 = static_cast<unsigned char>(text[k]);
        const auto b1 = k + 1 < text.size() ? static_cast<unsigned char>(text[k + 1]) : 0;
        if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
            out += static_cast<char>('0' + (b1 - 0xA0));
            ++k;
        } else if (b0 == 0xD9 && b1 == 0xAB) {
            out += '.';
            ++k;
        } else {
            out += text[k];
        }
    }
    return out;
}

// Every Unicode White_Space character and every bidi mark, in both orders.
const std::string kPadding =
    "\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
    "\u200A\u2028\u2029\u202F\u205F\u3000\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u202E\u2066"
    "\u2067\u2068\u2069";
const std::string kPaddingReversed =
    "\u2069\u2068\u2067\u2066\u202E\u202D\u202C\u202B\u202A\u061C\u200F\u200E\u3000\u205F\u202F"
    "\u2029\u2028\u200A\u2009\u2008\u2007\u2006\u2005\u2004\u2003\u2002\u2001\u2000\u1680\u00A0"
    "\u0085 \r\f\v\n\t";

// Digits of the value in groups of three, each group after the first led by `separator`.
std::string Grouped(Bound value, char32_t separator) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            AppendUtf8(out, separator);
        }
        out += digits[k];
    }
    return out;
}

// What an independent reading says a plain ASCII number must read as. `decided` is false
// where it makes no claim; `value` is as for ReadOne.
struct Reference {
    bool decided;
    std::optional<Bound> value;
};

constexpr Reference kNoClaim{false, std::nullopt};

// An optional '-' and ASCII digits, read by std::from_chars into a Bound.
Reference IntegerReference(std::string_view text) {
    const std::string_view magnitude = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (magnitude.empty() || magnitude.find_first_not_of("0123456789") != std::string_view::npos) {
        return kNoClaim;
    }
    Bound value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        return {true, std::nullopt};
    }
    return {true, value >= 0 ? std::optional<Bound>(value) : std::nullopt};
}

// A compiler extension of GCC and clang; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 Wide;  // NOLINT(modernize-use-using)

// Whole numbers at most this long (10^38 < 2^128) are worked in Wide.
constexpr std::size_t kWideDigits = 38;

Wide PowerOfTen(std::size_t n) {
    Wide power = 1;
    while (n-- > 0) {
        power *= 10;
    }
    return power;
}

// A decimal in ASCII (optional sign, digits with at most one '.', optional exponent), rounded
// exactly, half to even, by integer division of its significant digits by a power of ten.
// Decided when there are at most 30 significant digits.
Reference ExactReference(std::string_view text) {
    std::size_t k = 0;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
        negative = text[k++] == '-';
    }
    std::string digits;
    std::int64_t scale = 0;  // the value is digits * 10^scale
    bool point = false;
    for (; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9') {
            digits += text[k];
            scale -= point ? 1 : 0;
        } else if (text[k] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) {
        return kNoClaim;
    }
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        ++k;
        bool negative_exponent = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            negative_exponent = text[k++] == '-';
        }
        const std::size_t exponent_begin = k;
        std::int64_t exponent = 0;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[k] - '0'), 1'000'000'000);
        }
        if (k == exponent_begin) {
            return kNoClaim;
        }
        scale += negative_exponent ? -exponent : exponent;
    }
    if (k != text.size()) {
        return kNoClaim;
    }

    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (digits.empty()) {
        return {true, 0};
    }
    if (digits.size() > 30) {
        return kNoClaim;
    }
    Wide m = 0;
    for (const char c : digits) {
        m = m * 10 + static_cast<unsigned>(c - '0');
    }
    Wide whole = 0;
    if (scale >= 0) {
        if (static_cast<std::int64_t>(digits.size()) + scale > 10) {
            return {true, std::nullopt};  // at least 10^10
        }
        whole = m * PowerOfTen(static_cast<std::size_t>(scale));
    } else if (-scale > static_cast<std::int64_t>(kWideDigits)) {
        whole = 0;  // below 10^30 / 10^38
    } else {
        const Wide divisor = PowerOfTen(static_cast<std::size_t>(-scale));
        whole = m / divisor;
        const Wide twice_rest = 2 * (m % divisor);
        if (twice_rest > divisor || (twice_rest == divisor && whole % 2 == 1)) {
            ++whole;
        }
    }
    if (whole == 0) {
        return {true, 0};
    }
    if (negative || whole > static_cast<Wide>(kMaxBound)) {
        return {true, std::nullopt};
    }
    return {true, static_cast<Bound>(whole)};
}

// A decimal in ASCII read by std::from_chars as a double, for texts too long for
// ExactReference: decided only where the double is far enough from a half.
Reference DoubleReference(std::string_view text) {
    double number = 0;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, number, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number)) {
        return kNoClaim;
    }
    // The double is within |number| * 2^-53 of the text's exact value: below 2^32 that is less
    // than 1e-6, so unless it lies that close to a half the nearest whole number is the same.
    if (number >= 2147483649.0 || number <= -1.0) {
        return {true, std::nullopt};  // beyond kMaxBound + 0.5, or below -0.5
    }
    const double nearest = std::nearbyint(number);
    if (std::fabs(number - nearest) > 0.5 - 1e-6) {
        return kNoClaim;
    }
    if (nearest < 0.0 || nearest > static_cast<double>(kMaxBound)) {
        return {true, std::nullopt};
    }
    return {true, static_cast<Bound>(nearest)};
}

// The code points of well-formed UTF-8, checked against the table of well-formed byte
// sequences in the Unicode standard (no overlong form, no surrogate, nothing past U+10FFFF).
std::optional<std::u32string> WellFormedUtf8(std::string_view text) {
    std::u32string out;
    std::size_t k = 0;
    const auto at = [&](std::size_t n) {
        return k + n < text.size() ? static_cast<unsigned char>(text[k + n]) : 0u;
    };
    const auto in_range = [](unsigned byte, unsigned low, unsigned high) {
        return byte >= low && byte <= high;
    };
    while (k < text.size()) {
        const unsigned b0 = at(0);
        std::size_t length = 0;
        unsigned low = 0x80;  // the range of the second byte
        unsigned high = 0xBF;
        if (b0 < 0x80) {
            length = 1;
        } else if (in_range(b0, 0xC2, 0xDF)) {
            length = 2;
        } else if (in_range(b0, 0xE0, 0xEF)) {
            length = 3;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (in_range(b0, 0xF0, 0xF4)) {
            length = 4;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            return std::nullopt;
        }
        if (length > 1 && !in_range(at(1), low, high)) {
            return std::nullopt;
        }
        for (std::size_t n = 2; n < length; ++n) {
            if (!in_range(at(n), 0x80, 0xBF)) {
                return std::nullopt;
            }
        }
        char32_t c = length == 1 ? b0 : b0 & (0x7Fu >> length);
        for (std::size_t n = 1; n < length; ++n) {
            c = (c << 6) | (at(n) & 0x3Fu);
        }
        out += c;
        k += length;
    }
    return out;
}

// Whether a character may appear anywhere in a number of the notation.
bool OfTheNotation(char32_t c) {
    static const std::u32string kPaddingCharacters = *WellFormedUtf8(kPadding);
    static const std::u32string kOthers =
        U"+-\u22120123456789\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"
        U"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9.\u066B,\u066CeE";
    return kPaddingCharacters.find(c) != std::u32string::npos ||
           kOthers.find(c) != std::u32string::npos;
}

// The text without its grouping separators, ',' and U+066C.
std::string WithoutGrouping(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == ',') {
            continue;
        }
        if (text.substr(k, 2) == "\u066C") {
            ++k;
            continue;
        }
        out += text[k];
    }
    return out;
}

void CheckText(std::string_view text, std::optional<Bound> value) {
    if (value) {
        const auto characters = WellFormedUtf8(text);
        if (!characters) {
            Fail("text that is not UTF-8 is rejected", {{"text:", text}}, Shown(value), "nothing");
        }
        for (const char32_t c : *characters) {
            if (!OfTheNotation(c)) {
                Fail("text with a character foreign to numbers is rejected", {{"text:", text}},
                     Shown(value), "nothing");
            }
        }
        // Grouping separators are never read as anything but separators: where they are
        // accepted, the number without them is the same number.
        ExpectReadsAs("the same number without its grouping separators", WithoutGrouping(text),
                      value, text);
    }
    if (!HasDigitsFrom(text, kArabicIndicZero)) {
        ExpectReadsAs("ASCII digits written in Arabic-Indic",
                      FromAsciiDigits(text, kArabicIndicZero), value, text);
    } else if (!HasAsciiDigits(text)) {
        ExpectReadsAs("Arabic-Indic digits written in ASCII", ToAsciiDigits(text), value, text);
    }
    if (!HasDigitsFrom(text, kExtendedArabicIndicZero)) {
        ExpectReadsAs("ASCII digits written in Extended Arabic-Indic",
                      FromAsciiDigits(text, kExtendedArabicIndicZero), value, text);
    }

    std::string padded = kPadding;
    padded += text;
    padded += kPaddingReversed;
    ExpectReadsAs("white space and bidi marks around the text", padded, value, text);

    const struct {
        const char* name;
        Reference (*reference)(std::string_view);
    } references[] = {{"agreement with std::from_chars on integers", IntegerReference},
                      {"agreement with exact decimal rounding", ExactReference},
                      {"agreement with std::from_chars on decimals", DoubleReference}};
    for (const auto& [name, reference] : references) {
        const Reference expected = reference(text);
        if (expected.decided && expected.value != value) {
            Fail(name, {{"text:", text}}, Shown(value), Shown(expected.value));
        }
    }
}

void CheckRoundTrip(const Range& range, std::string_view start, std::string_view end) {
    ExpectSame("the ends written out read back", start, end,
               ReadBounds(std::to_string(range.start), std::to_string(range.end)), range);
    ExpectSame("the ends written with ',' groups read back", start, end,
               ReadBounds(Grouped(range.start, U','), Grouped(range.end, U',')), range);
    ExpectSame(
        "the ends written in Arabic-Indic digits with U+066C groups read back", start, end,
        ReadBounds(
            FromAsciiDigits(Grouped(range.start, kArabicThousandsSeparator), kArabicIndicZero),
            FromAsciiDigits(Grouped(range.end, kArabicThousandsSeparator), kArabicIndicZero)),
        range);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view start = input.substr(0, split);
    const std::string_view end =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const auto range = ReadBounds(start, end);
    if (range && !(0 <= range->start && range->start < range->end)) {
        Fail("an accepted range has 0 <= start < end", {{"start:", start}, {"end:", end}},
             Shown(range), "rejected");
    }

    const auto start_value = ReadOne(start);
    const auto end_value = ReadOne(end);
    ExpectSame("the pair follows from its two texts", start, end, range,
               Combined(start_value, end_value));
    CheckText(start, start_value);
    CheckText(end, end_value);

    std::string padded_start = kPadding;
    padded_start += start;
    padded_start += kPaddingReversed;
    std::string padded_end = kPaddingReversed;
    padded_end += end;
    padded_end += kPadding;
    ExpectSame("white space and bidi marks around both texts", start, end,
               ReadBounds(padded_start, padded_end), range);
    if (!HasDigitsFrom(start, kArabicIndicZero) && !HasDigitsFrom(end, kArabicIndicZero)) {
        ExpectSame("both texts written in Arabic-Indic digits", start, end,
                   ReadBounds(FromAsciiDigits(start, kArabicIndicZero),
                              FromAsciiDigits(end, kArabicIndicZero)),
                   range);
    }

    if (range) {
        CheckRoundTrip(*range, start, end);
    }
    return 0;
}
