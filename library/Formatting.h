#pragma once
// Numbers as the system writes them: decimal degrees of arc-seconds, and
// degrees, minutes and seconds with a hemisphere letter. UTF-8.

#include <cstdint>
#include <string>

namespace sheetpick {

// Decimal degrees of a number of arc-seconds, up to 8 decimals, no trailing
// zeros, never "-0": 200 850 -> "55.79166667", 200 700 -> "55.75". A value
// beyond any coordinate (10^15 degrees or more, or not finite) is written
// in the shortest form that reads back to it.
void AppendDegrees(std::string& out, double arcSeconds);
std::string Degrees(double arcSeconds);
// The same written at `at`, which has DegreesRoom characters of room; returns
// the end. For writers that put many numbers in one piece of output.
inline constexpr int DegreesRoom = 40;
char* WriteDegrees(char* at, double arcSeconds);

// A number as people write it, for messages: the shortest decimals that
// read back to it where it is below 10^15, else with an exponent:
// 648000 -> "648000", 0.1 -> "0.1", 1e300 -> "1e+300".
std::string PlainNumber(double value);

// Degrees, minutes and seconds of whole or half arc-seconds (the edges of
// 1:5 000 and 1:2 000 sheets) with the hemisphere letter: 200 700 as a
// latitude -> 55°45'00"N; -155 520 as a longitude -> 43°12'00"W; 136 687.5
// -> 37°58'07.5"E.
std::string Dms(double arcSeconds, bool latitude);

// A count in groups of three digits, as the lists and messages write counts:
// 12441600 -> "12 441 600".
std::string GroupedNumber(uint64_t count);

}  // namespace sheetpick
