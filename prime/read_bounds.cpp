// Reading the two typed texts as a range. The notation is documented at ReadBounds.
//
// A text is read in two passes over its bytes, so that memory stays constant however long it
// is: the first checks the notation and counts where the decimal point falls relative to the
// first significant digit; the second takes the digits that the rounded value needs.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "prime/listing.h"

namespace prime {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes UTF-8 one code point at a time. Malformed, overlong and surrogate sequences give
// kInvalid, which no rule of the notation accepts.
class Utf8Cursor {
  public:
    explicit Utf8Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }

    char32_t Peek() const {
        std::size_t length = 0;
        return Decode(length);
    }

    char32_t Next() {
        std::size_t length = 0;
        const char32_t c = Decode(length);
        pos_ += length;
        return c;
    }

  private:
    char32_t Decode(std::size_t& length) const {
        const std::size_t left = text_.size() - pos_;
        const auto byte = [&](std::size_t k) {
            return static_cast<unsigned char>(text_[pos_ + k]);
        };
        const unsigned char lead = byte(0);
        length = 1;
        if (lead < 0x80) {
            return lead;
        }
        std::size_t count = 0;
        char32_t c = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            count = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            count = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            count = 4, c = lead & 0x07, least = 0x10000;
        } else {
            return kInvalid;
        }
        if (count > left) {
            return kInvalid;
        }
        for (std::size_t k = 1; k < count; ++k) {
            if ((byte(k) & 0xC0) != 0x80) {
                return kInvalid;
            }
            c = (c << 6) | (byte(k) & 0x3F);
        }
        length = count;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return kInvalid;
        }
        return c;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Characters that may surround a number: Unicode's White_Space property, and the marks that
// fix the reading direction, which right-to-left input methods and pasted text often carry.
bool IsPadding(char32_t c) {
    struct Run {
        char32_t first;
        char32_t last;
    };
    constexpr Run kPadding[] = {
        {0x0009, 0x000D},  // tab, line feed, vertical tab, form feed, carriage return
        {0x0020, 0x0020},  // space
        {0x0085, 0x0085},  // next line
        {0x00A0, 0x00A0},  // no-break space
        {0x061C, 0x061C},  // Arabic letter mark
        {0x1680, 0x1680},  // Ogham space mark
        {0x2000, 0x200A},  // en quad .. hair space
        {0x200E, 0x200F},  // left-to-right and right-to-left marks
        {0x2028, 0x202F},  // line and paragraph separators, the five embeddings and overrides,
                           // narrow no-break space
        {0x205F, 0x205F},  // medium mathematical space
        {0x2066, 0x2069},  // the four isolates
        {0x3000, 0x3000},  // ideographic space
    };
    for (const Run& run : kPadding) {
        if (c >= run.first && c <= run.last) {
            return true;
        }
    }
    return false;
}

enum class Script { kNone, kAscii, kArabicIndic, kExtendedArabicIndic };

struct Digit {
    Script script;
    int value;
};

std::optional<Digit> AsDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return Digit{Script::kAscii, static_cast<int>(c - U'0')};
    }
    if (c >= 0x0660 && c <= 0x0669) {
        return Digit{Script::kArabicIndic, static_cast<int>(c - 0x0660)};
    }
    if (c >= 0x06F0 && c <= 0x06F9) {
        return Digit{Script::kExtendedArabicIndic, static_cast<int>(c - 0x06F0)};
    }
    return std::nullopt;
}

bool IsSign(char32_t c) {
    return c == U'+' || c == U'-' || c == 0x2212;
}
bool IsNegativeSign(char32_t c) {
    return c == U'-' || c == 0x2212;
}
bool IsDecimalSeparator(char32_t c) {
    return c == U'.' || c == 0x066B;
}
bool IsGroupSeparator(char32_t c) {
    return c == U',' || c == 0x066C;
}

// Counts are held far below the int64 limit, so that adding a count to an exponent never
// overflows; no text that fits in memory comes near the cap.
constexpr std::int64_t kCountCap = std::int64_t{1} << 50;

std::int64_t Capped(std::int64_t n) {
    return n < kCountCap ? n : kCountCap;
}

// What the first pass learns of a well-formed number.
struct Shape {
    bool negative = false;
    std::size_t digits_begin = 0;  // byte range of the integer and fraction digits
    std::size_t digits_end = 0;
    bool any_significant = false;  // some digit is not 0
    // The value is 0.d1d2d3... * 10^point_shift, d1 being the first digit that is not 0.
    std::int64_t point_shift = 0;
};

// First pass: checks the notation and finds where the point falls.
std::optional<Shape> ReadShape(std::string_view text) {
    Utf8Cursor in(text);
    Shape shape;
    while (!in.AtEnd() && IsPadding(in.Peek())) {
        in.Next();
    }
    if (!in.AtEnd() && IsSign(in.Peek())) {
        shape.negative = IsNegativeSign(in.Next());
    }

    Script script = Script::kNone;
    // Takes one digit of the number's script, fixing the script on the first.
    const auto take_digit = [&](int& value) {
        if (in.AtEnd()) {
            return false;
        }
        const auto digit = AsDigit(in.Peek());
        if (!digit || (script != Script::kNone && digit->script != script)) {
            return false;
        }
        script = digit->script;
        value = digit->value;
        in.Next();
        return true;
    };

    shape.digits_begin = in.Position();
    std::int64_t significant_integer_digits = 0;
    std::int64_t zeros_after_point = 0;  // fraction zeros before the first significant digit
    std::int64_t digit_count = 0;

    // Integer part, with optional grouping.
    char32_t group_separator = 0;
    std::int64_t group_length = 0;
    int value = 0;
    for (;;) {
        if (take_digit(value)) {
            ++digit_count;
            ++group_length;
            if (value != 0) {
                shape.any_significant = true;
            }
            if (shape.any_significant) {
                significant_integer_digits = Capped(significant_integer_digits + 1);
            }
            if (group_separator != 0 && group_length > 3) {
                return std::nullopt;
            }
            continue;
        }
        if (in.AtEnd() || !IsGroupSeparator(in.Peek())) {
            break;
        }
        const char32_t separator = in.Next();
        const bool first_group_ok = group_separator == 0 && group_length >= 1 && group_length <= 3;
        const bool later_group_ok = group_separator == separator && group_length == 3;
        if (!first_group_ok && !later_group_ok) {
            return std::nullopt;
        }
        group_separator = separator;
        group_length = 0;
    }
    if (group_separator != 0 && group_length != 3) {
        return std::nullopt;  // "1,00", or a separator with nothing after it
    }

    // Fraction.
    if (!in.AtEnd() && IsDecimalSeparator(in.Peek())) {
        in.Next();
        while (take_digit(value)) {
            ++digit_count;
            if (value != 0) {
                shape.any_significant = true;
            } else if (!shape.any_significant) {
                zeros_after_point = Capped(zeros_after_point + 1);
            }
        }
    }
    if (digit_count == 0) {
        return std::nullopt;
    }
    shape.digits_end = in.Position();

    // Exponent. Its value saturates: anything past the cap already puts the number far outside
    // Bound, or rounds it to 0, so no loop runs over its magnitude.
    std::int64_t exponent = 0;
    if (!in.AtEnd() && (in.Peek() == U'e' || in.Peek() == U'E')) {
        in.Next();
        bool negative_exponent = false;
        if (!in.AtEnd() && IsSign(in.Peek())) {
            negative_exponent = IsNegativeSign(in.Next());
        }
        int exponent_digits = 0;
        while (take_digit(value)) {
            ++exponent_digits;
            exponent = Capped(exponent * 10 + value);
        }
        if (exponent_digits == 0) {
            return std::nullopt;
        }
        if (negative_exponent) {
            exponent = -exponent;
        }
    }

    while (!in.AtEnd() && IsPadding(in.Peek())) {
        in.Next();
    }
    if (!in.AtEnd()) {
        return std::nullopt;
    }

    shape.point_shift =
        (significant_integer_digits > 0 ? significant_integer_digits : -zeros_after_point) +
        exponent;
    return shape;
}

// Second pass: rounds the number, exactly and half to even, to a whole number.
std::optional<Bound> RoundToBound(std::string_view text, const Shape& shape) {
    if (!shape.any_significant) {
        return 0;  // "0", "-0.000", "0e99999"
    }
    // 0.d1d2... * 10^point_shift with d1 != 0 is at least 10^(point_shift - 1); past ten digits it
    // cannot fit.
    constexpr std::int64_t kMaxDigits = std::numeric_limits<Bound>::digits10 + 1;
    if (shape.point_shift > kMaxDigits) {
        return std::nullopt;
    }
    if (shape.point_shift < 0) {
        return 0;  // below 0.1
    }

    std::int64_t whole = 0;  // the first point_shift significant digits
    std::int64_t taken = 0;
    int rounding_digit = 0;  // the digit just after them
    bool beyond_is_non_zero = false;
    bool seen_rounding_digit = false;
    bool started = false;
    Utf8Cursor in(text.substr(shape.digits_begin, shape.digits_end - shape.digits_begin));
    while (!in.AtEnd()) {
        const auto digit = AsDigit(in.Next());
        if (!digit) {
            continue;  // a group or decimal separator
        }
        if (!started && digit->value == 0) {
            continue;
        }
        started = true;
        if (taken < shape.point_shift) {
            whole = whole * 10 + digit->value;
            ++taken;
        } else if (!seen_rounding_digit) {
            rounding_digit = digit->value;
            seen_rounding_digit = true;
        } else if (digit->value != 0) {
            beyond_is_non_zero = true;
            break;
        }
    }
    for (; taken < shape.point_shift; ++taken) {
        whole *= 10;  // significant digits ran out before the point: "12e3"
    }
    const bool round_up =
        rounding_digit > 5 || (rounding_digit == 5 && (beyond_is_non_zero || whole % 2 != 0));
    if (round_up) {
        ++whole;
    }

    const std::int64_t value = shape.negative ? -whole : whole;
    if (value < std::numeric_limits<Bound>::min() || value > std::numeric_limits<Bound>::max()) {
        return std::nullopt;
    }
    return static_cast<Bound>(value);
}

std::optional<Bound> ReadBound(std::string_view text) {
    const auto shape = ReadShape(text);
    if (!shape) {
        return std::nullopt;
    }
    return RoundToBound(text, *shape);
}

}  // namespace

std::optional<Range> ReadBounds(std::string_view start_text, std::string_view end_text) {
    const auto start = ReadBound(start_text);
    const auto end = ReadBound(end_text);
    if (!start || !end || *end <= *start || *start < 0) {
        return std::nullopt;
    }
    return Range{*start, *end};
}

}  // namespace prime
