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
inline constexpr int MaxDigits = 17;    // beyond this a number is not a coordinate
inline constexpr int MaxDecimals = 18;  // and 10^18 still fits the arithmetic
// Numbers past those two limits, or with an exponent (as programs write
// doubles: 0.0011121877453013351, 8.05898e-05), are read exactly by their
// digits: up to this many significant digits, to this power of ten.
inline constexpr int MaxLongDigits = 40;
inline constexpr int MaxPowerOfTen = 400;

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
    uint64_t Mantissa = 0;  // all digits, the point left out (only where Fits)
    int Decimals = 0;       // digits after the point
    int Digits = 0;         // significant digits
    int Exponent = 0;       // the power of ten written after "e"
    std::string_view Text;  // the digits and the point, without the exponent
    bool Whole() const { return Decimals == 0 && Exponent == 0; }
    // Read by its digits, not by Mantissa: past MaxDigits or MaxDecimals, or
    // with an exponent.
    bool Long() const { return Exponent != 0 || Digits > MaxDigits || Decimals > MaxDecimals; }
};

// Reads digits with at most one decimal point from `pos` on, and an
// exponent ("e-05", "E+3", "e7") where one follows the digits and ends the
// number (a blank, a comma or the end next); the count of digits read.
inline int ScanNumber(std::string_view text, size_t& pos, Number& number) {
    bool point = false;
    number = {};
    const size_t start = pos;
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
    number.Text = text.substr(start, pos - start);
    if (digits > 0 && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t at = pos + 1;
        const bool minus = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        int exponent = 0, exponentDigits = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at, ++exponentDigits)
            if (exponent < 100'000)
                exponent = exponent * 10 + (text[at] - '0');
        if (exponentDigits > 0 &&
            (at == text.size() || IsBlank(text[at]) || text[at] == ',' || text[at] == ';')) {
            number.Exponent = minus ? -exponent : exponent;
            if (number.Exponent == 0)
                number.Exponent = 0;  // "1e0": no exponent to speak of
            pos = at;
        }
    }
    return digits;
}

// Few enough digits to be a coordinate.
inline bool Fits(const Number& number) {
    if (!number.Long())
        return true;
    // Whole digits past MaxDigits are no coordinate, however written.
    return number.Digits <= MaxLongDigits && number.Decimals - number.Exponent <= MaxPowerOfTen &&
           number.Digits - number.Decimals + number.Exponent <= MaxDigits;
}

// whole + number * unit arc-seconds, exactly, rounded once: for a Long number.
double LongArcSeconds(uint64_t whole, const Number& number, uint64_t unit);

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
    if (last.Long())
        return LongArcSeconds(whole, last, unit);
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
