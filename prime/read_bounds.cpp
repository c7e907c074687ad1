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

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

    char32_t peek() const {
        std::size_t length = 0;
        return decode(length);
    }

    char32_t next() {
        std::size_t length = 0;
        const char32_t c = decode(length);
        pos_ += length;
        return c;
    }

  private:
    char32_t decode(std::size_t& length) const {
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
    std::size_t digitsBegin = 0;  // byte range of the integer and fraction digits
    std::size_t digitsEnd = 0;
    bool anySignificant = false;  // some digit is not 0
    // The value is 0.d1d2d3... * 10^pointShift, d1 being the first digit that is not 0.
    std::int64_t pointShift = 0;
};

// First pass: checks the notation and finds where the point falls.
std::optional<Shape> ReadShape(std::string_view text) {
    Utf8Cursor in(text);
    Shape shape;
    while (!in.atEnd() && IsPadding(in.peek())) {
        in.next();
    }
    if (!in.atEnd() && IsSign(in.peek())) {
        shape.negative = IsNegativeSign(in.next());
    }

    Script script = Script::kNone;
    // Takes one digit of the number's script, fixing the script on the first.
    const auto takeDigit = [&](int& value) {
        if (in.atEnd()) {
            return false;
        }
        const auto digit = AsDigit(in.peek());
        if (!digit || (script != Script::kNone && digit->script != script)) {
            return false;
        }
        script = digit->script;
        value = digit->value;
        in.next();
        return true;
    };

    shape.digitsBegin = in.position();
    std::int64_t significantIntegerDigits = 0;
    std::int64_t zerosAfterPoint = 0;  // fraction zeros before the first significant digit
    std::int64_t digitCount = 0;

    // Integer part, with optional grouping.
    char32_t groupSeparator = 0;
    std::int64_t groupLength = 0;
    int value = 0;
    for (;;) {
        if (takeDigit(value)) {
            ++digitCount;
            ++groupLength;
            if (value != 0) {
                shape.anySignificant = true;
            }
            if (shape.anySignificant) {
                significantIntegerDigits = Capped(significantIntegerDigits + 1);
            }
            if (groupSeparator != 0 && groupLength > 3) {
                return std::nullopt;
            }
            continue;
        }
        if (in.atEnd() || !IsGroupSeparator(in.peek())) {
            break;
        }
        const char32_t separator = in.next();
        const bool firstGroupOk = groupSeparator == 0 && groupLength >= 1 && groupLength <= 3;
        const bool laterGroupOk = groupSeparator == separator && groupLength == 3;
        if (!firstGroupOk && !laterGroupOk) {
            return std::nullopt;
        }
        groupSeparator = separator;
        groupLength = 0;
    }
    if (groupSeparator != 0 && groupLength != 3) {
        return std::nullopt;  // "1,00", or a separator with nothing after it
    }

    // Fraction.
    if (!in.atEnd() && IsDecimalSeparator(in.peek())) {
        in.next();
        while (takeDigit(value)) {
            ++digitCount;
            if (value != 0) {
                shape.anySignificant = true;
            } else if (!shape.anySignificant) {
                zerosAfterPoint = Capped(zerosAfterPoint + 1);
            }
        }
    }
    if (digitCount == 0) {
        return std::nullopt;
    }
    shape.digitsEnd = in.position();

    // Exponent. Its value saturates: anything past the cap already puts the number far outside
    // Bound, or rounds it to 0, so no loop runs over its magnitude.
    std::int64_t exponent = 0;
    if (!in.atEnd() && (in.peek() == U'e' || in.peek() == U'E')) {
        in.next();
        bool negativeExponent = false;
        if (!in.atEnd() && IsSign(in.peek())) {
            negativeExponent = IsNegativeSign(in.next());
        }
        int exponentDigits = 0;
        while (takeDigit(value)) {
            ++exponentDigits;
            exponent = Capped(exponent * 10 + value);
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }

    while (!in.atEnd() && IsPadding(in.peek())) {
        in.next();
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }

    shape.pointShift =
        (significantIntegerDigits > 0 ? significantIntegerDigits : -zerosAfterPoint) + exponent;
    return shape;
}

// Second pass: rounds the number, exactly and half to even, to a whole number.
std::optional<Bound> RoundToBound(std::string_view text, const Shape& shape) {
    if (!shape.anySignificant) {
        return 0;  // "0", "-0.000", "0e99999"
    }
    // 0.d1d2... * 10^shift with d1 != 0 is at least 10^(shift-1); past ten digits it cannot fit.
    constexpr std::int64_t kMaxDigits = std::numeric_limits<Bound>::digits10 + 1;
    if (shape.pointShift > kMaxDigits) {
        return std::nullopt;
    }
    if (shape.pointShift < 0) {
        return 0;  // below 0.1
    }

    std::int64_t whole = 0;  // the first pointShift significant digits
    std::int64_t taken = 0;
    int roundingDigit = 0;  // the digit just after them
    bool beyondIsNonZero = false;
    bool seenRoundingDigit = false;
    bool started = false;
    Utf8Cursor in(text.substr(shape.digitsBegin, shape.digitsEnd - shape.digitsBegin));
    while (!in.atEnd()) {
        const auto digit = AsDigit(in.next());
        if (!digit) {
            continue;  // a group or decimal separator
        }
        if (!started && digit->value == 0) {
            continue;
        }
        started = true;
        if (taken < shape.pointShift) {
            whole = whole * 10 + digit->value;
            ++taken;
        } else if (!seenRoundingDigit) {
            roundingDigit = digit->value;
            seenRoundingDigit = true;
        } else if (digit->value != 0) {
            beyondIsNonZero = true;
            break;
        }
    }
    for (; taken < shape.pointShift; ++taken) {
        whole *= 10;  // significant digits ran out before the point: "12e3"
    }
    const bool roundUp =
        roundingDigit > 5 || (roundingDigit == 5 && (beyondIsNonZero || whole % 2 != 0));
    if (roundUp) {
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
