#pragma once
// The pieces that every part of reading requests shares (one coordinate in
// CoordinateReader.cpp, the cutting of a line in RequestCutter.cpp, ISO 6709
// in Iso6709.cpp): the limits of a coordinate, messages that quote the
// input, blanks and words, and numbers as written with their exact value in
// arc-seconds. Internal to the core, not installed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "SheetGrid.h"

namespace sheetpick::reading {

inline constexpr double SecondsPerDegree = ArcSecondsPerDegree;
inline constexpr double MaxLatitudeDegrees = QuarterTurn / ArcSecondsPerDegree;  // 90
// 360: east longitudes run to a whole turn.
inline constexpr double MaxLongitudeDegrees = FullTurn / ArcSecondsPerDegree;
inline constexpr int MaxDigits = 17;                // beyond this a number is not a coordinate
inline constexpr int MaxDecimals = 18;              // and 10^18 still fits the arithmetic

// `text` between double quotes, its control characters escaped.
std::string Quote(std::string_view text);

// Throws ReadError with `message`.
[[noreturn]] void Fail(const std::string& message);

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// True when `text` continues at `pos` with `word`; advances past it.
inline bool Take(std::string_view text, size_t& pos, std::string_view word) {
    if (pos + word.size() > text.size() || text[pos] != word[0] ||
        text.compare(pos, word.size(), word) != 0)
        return false;
    pos += word.size();
    return true;
}

inline void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

// A number as written: digits with at most one decimal point.
struct Number {
    uint64_t Mantissa = 0;  // all digits, the point left out
    int Decimals = 0;       // digits after the point
    int Digits = 0;
    bool Whole() const { return Decimals == 0; }
};

// Reads digits with at most one decimal point from `pos` on; the count of digits read.
inline int ScanNumber(std::string_view text, size_t& pos, Number& number) {
    bool point = false;
    number = {};
    int digits = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsDigit(c)) {
            if (number.Digits > 0 || c != '0')
                ++number.Digits;
            if (point)
                ++number.Decimals;
            number.Mantissa = number.Mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return digits;
}

// Few enough digits to be a coordinate.
inline bool Fits(const Number& number) {
    return number.Digits <= MaxDigits && number.Decimals <= MaxDecimals;
}

inline double Power10(int n) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return powers[n];
}

// whole + last * unit arc-seconds, `whole` and `unit` whole numbers: one
// fraction divided once, so that a written boundary such as 55.75 or
// 37:33:45 is met exactly.
inline double ArcSecondsOf(uint64_t whole, const Number& last, uint64_t unit) {
    const uint64_t scale = static_cast<uint64_t>(Power10(last.Decimals));
    const uint64_t limit = uint64_t{1} << 53;
    if (last.Mantissa <= limit / unit && whole <= limit / scale &&
        whole * scale + last.Mantissa * unit <= limit)
        return static_cast<double>(whole * scale + last.Mantissa * unit) / Power10(last.Decimals);
    return static_cast<double>(static_cast<long double>(whole) +
                               static_cast<long double>(last.Mantissa) * unit /
                                   static_cast<long double>(Power10(last.Decimals)));
}

}  // namespace sheetpick::reading
