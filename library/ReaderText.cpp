#include "ReaderText.h"

#include "CodePage.h"
#include "CoordinateReader.h"
#include "NumberText.h"

namespace sheetpick::reading {

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += EscapeControls(text);
    quoted += '"';
    return quoted;
}

void Fail(const std::string& message) {
    throw ReadError(message);
}

namespace {

// Decimal digits times a small whole number, exactly.
std::string Times(std::string digits, uint64_t factor) {
    uint64_t carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const uint64_t product = static_cast<uint64_t>(digits[i] - '0') * factor + carry;
        digits[i] = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    return carry == 0 ? digits : std::to_string(carry) + digits;
}

// The sum of two strings of decimal digits.
std::string Plus(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        const int digit = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) +
                          (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        sum += static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    return std::string(sum.rbegin(), sum.rend());
}

}  // namespace

double LongArcSeconds(uint64_t whole, const Number& number, uint64_t unit) {
    // The value is digits * 10^-scale; times the unit, plus the whole seconds
    // at the same scale, then read once by the correctly rounding reader.
    std::string digits;
    for (const char c : number.Text)
        if (c != '.')
            digits += c;
    int scale = number.Decimals - number.Exponent;
    std::string product = Times(digits, unit);
    if (scale < 0) {
        product.append(static_cast<size_t>(-scale), '0');
        scale = 0;
    }
    std::string text =
        Plus(std::to_string(whole) + std::string(static_cast<size_t>(scale), '0'), product);
    if (scale > 0)
        text += "e-" + std::to_string(scale);
    double value = 0;
    if (!ReadWholeDouble(text, value))
        Fail("cannot read the number " + Quote(number.Text));
    return value;
}

}  // namespace sheetpick::reading
