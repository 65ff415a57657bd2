#include "Formatting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "NumberText.h"
#include "SheetGrid.h"

namespace sheetpick {

namespace {

constexpr double SecondsPerDegree = ArcSecondsPerDegree;
constexpr double LargestFixed = 1e15;  // "%.8f" of anything below fits the buffer

}  // namespace

void AppendDegrees(std::string& out, double arcSeconds) {
    const double degrees = arcSeconds / SecondsPerDegree;
    char text[64];
    if (!(std::fabs(degrees) < LargestFixed)) {
        out += PlainNumber(degrees);
        return;
    }
    int length = std::snprintf(text, sizeof text, "%.8f", degrees);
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
    std::snprintf(text, sizeof text, "%lld\u00B0%02lld'%02lld%s\"%c", value / 3600, value / 60 % 60,
                  value % 60, halves % 2 != 0 ? ".5" : "", hemisphere);
    return text;
}

}  // namespace sheetpick
