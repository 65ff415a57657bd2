#include "Formatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "NumberText.h"
#include "SheetGrid.h"

namespace sheetpick {

namespace {

constexpr double SecondsPerDegree = ArcSecondsPerDegree;
constexpr double LargestFixed = 1e15;  // "%.8f" of anything below fits the buffer

// Whole and half arc-seconds (every sheet edge) by integer arithmetic, as
// "%.8f" would write them: h half-seconds are h * 10^8 / 7200 = h * 125 000 / 9
// hundred-millionths of a degree, which is never halfway between two of them,
// so rounding the exact quotient rounds as printf does the nearest double.
// False for any other value.
// "00" to "99", for writing two digits at once.
struct DigitPairTable {
    char Text[200];
    constexpr DigitPairTable() : Text() {
        for (int i = 0; i < 100; ++i) {
            Text[2 * i] = static_cast<char>('0' + i / 10);
            Text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairTable DigitPairs;

// False for any other value, leaving `at` as it was.
bool WriteHalfSeconds(char*& at, double arcSeconds) {
    constexpr double Largest = 1e9;  // keeps h * 125 000 within 64 bits
    const double halves = arcSeconds * 2;
    if (!(std::fabs(halves) <= Largest) || halves != std::trunc(halves))
        return false;
    constexpr int64_t Unit = 100'000'000;  // hundred-millionths of a degree
    const int64_t h = static_cast<int64_t>(std::fabs(halves));
    const int64_t units = (h * (Unit / 800) + 4) / 9;  // Unit / 7200, rounded
    char* end = at;
    if (units == 0) {
        *end++ = '0';  // never "-0"
        at = end;
        return true;
    }
    if (halves < 0)
        *end++ = '-';
    end = std::to_chars(end, end + 24, units / Unit).ptr;
    if (auto fraction = static_cast<uint32_t>(units % Unit); fraction != 0) {
        *end++ = '.';
        for (int i = 6; i >= 0; i -= 2, fraction /= 100)  // two digits at a time
            std::memcpy(end + i, DigitPairs.Text + 2 * (fraction % 100), 2);
        end += 8;
        while (end[-1] == '0')  // no trailing zeros
            --end;
    }
    at = end;
    return true;
}

}  // namespace

char* WriteDegrees(char* at, double arcSeconds) {
    if (WriteHalfSeconds(at, arcSeconds))
        return at;
    const double degrees = arcSeconds / SecondsPerDegree;
    if (!(std::fabs(degrees) < LargestFixed)) {
        const std::string text = PlainNumber(degrees);  // at most 24 characters
        return std::copy(text.begin(), text.end(), at);
    }
    char* end = WriteFixed(at, degrees, 8);
    while (end > at && end[-1] == '0')
        --end;
    if (end > at && end[-1] == '.')
        --end;
    if (end - at == 2 && at[0] == '-' && at[1] == '0') {  // never "-0"
        at[0] = '0';
        return at + 1;
    }
    return end;
}

void AppendDegrees(std::string& out, double arcSeconds) {
    char text[DegreesRoom];
    out.append(text, WriteDegrees(text, arcSeconds));
}

std::string Degrees(double arcSeconds) {
    std::string out;
    AppendDegrees(out, arcSeconds);
    return out;
}

std::string PlainNumber(double value) {
    return std::fabs(value) < LargestFixed ? ShortestFixed(value) : ShortestGeneral(value);
}

std::string Dms(double arcSeconds, bool latitude) {
    const char hemisphere = latitude ? (arcSeconds < 0 ? 'S' : 'N') : (arcSeconds < 0 ? 'W' : 'E');
    const long long halves = std::llround(std::fabs(arcSeconds) * 2);
    const long long value = halves / 2;
    char text[48];
    std::snprintf(text, sizeof text, "%lld\u00B0%02lld'%02lld%s\"%c", value / ArcSecondsPerDegree,
                  value / ArcSecondsPerMinute % 60, value % ArcSecondsPerMinute,
                  halves % 2 != 0 ? ".5" : "", hemisphere);
    return text;
}

std::string GroupedNumber(uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ' ';
        text += digits[i];
    }
    return text;
}

}  // namespace sheetpick
