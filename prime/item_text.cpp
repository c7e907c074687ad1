// The text of a listed line, made only when the line is shown.

#include <charconv>
#include <string>

#include "prime/types.h"

namespace prime {

std::string ItemText::text() const {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value_);
    return {digits, result.ptr};
}

}  // namespace prime
