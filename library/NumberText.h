#pragma once
// Doubles to and from text, shortest and locale-free, as std::to_chars and
// std::from_chars give them. A standard library without them for doubles
// (libc++ of Debian's emscripten, which builds the core for the browser) gets
// the same results from printf and strtod. Internal header, not installed.

#include <string>
#include <string_view>

namespace sheetpick {

// The shortest text that reads back to `value`: in fixed notation (no
// exponent) or in the general one ("1e+300").
std::string ShortestFixed(double value);
std::string ShortestGeneral(double value);

// `value` in fixed notation with `decimals` digits after the point, as
// printf's "%.*f" writes it, into `out` (room for 24 + decimals characters);
// returns the end. For |value| below 1e15.
char* WriteFixed(char* out, double value, int decimals);

// `text` as a whole read as a number, as std::from_chars reads it: an
// optional minus sign, no leading blank or plus sign. False for anything else.
bool ReadWholeDouble(std::string_view text, double& value);

}  // namespace sheetpick
