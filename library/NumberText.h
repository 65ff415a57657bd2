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

// `text` as a whole read as a number, as std::from_chars reads it: an
// optional minus sign, no leading blank or plus sign. False for anything else.
bool ReadWholeDouble(std::string_view text, double& value);

}  // namespace sheetpick
