#include "Formatting.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
bool AppendHalfSeconds(std::string& out, double arcSeconds) {
    constexpr double Largest = 1e9;  // keeps h * 125 000 within 64 bits
    const double halves = arcSeconds * 2;
    if (!(std::fabs(halves) <= Largest) || halves != std::trunc(halves))
        return false;
    constexpr int64_t Unit = 100'000'000;  // hundred-millionths of a degree
    const int64_t h = static_cast<int64_t>(std::fabs(halves));
    const int64_t units = (h * (Unit / 800) + 4) / 9;  // Unit / 7200, rounded
    if (units == 0) {
        out += '0';  // never "-0"
        return true;
    }
    char text[32];
    char* end = text;
    if (halves < 0)
        *end++ = '-';
    end = std::to_chars(end, text + sizeof text, units / Unit).ptr;
    if (int64_t fraction = units % Unit; fraction != 0) {
        *end++ = '.';
        for (int i = 7; i >= 0; --i, fraction /= 10)
            end[i] = static_cast<char>('0' + fraction % 10);
        end += 8;
        while (end[-1] == '0')  // no trailing zeros
            --end;
    }
    out.append(text, end);
    return true;
}

}  // namespace

void AppendDegrees(std::string& out, double arcSeconds) {
    if (AppendHalfSeconds(out, arcSeconds))
        return;
    const double degrees = arcSeconds / SecondsPerDegree;
    char text[64];
    if (!(std::fabs(degrees) < LargestFixed)) {
        out += PlainNumber(degrees);
        return;
    }
    auto length = static_cast<int>(WriteFixed(text, degrees, 8) - text);
    while (length > 0 && text[length - 1] == '0')
        --length;
    if (length > 0 && text[length - 1] == '.')
        --length;
    std::string_view digits(text, static_cast<size_t>(length));
    if (digits == "-0")
        digits = "0";
    out.append(digits);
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

}  // namespace sheetpick
