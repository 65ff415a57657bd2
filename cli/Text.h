#pragma once
// Small text tools of the command-line tool: the code page it writes, and
// JSON strings. The conversions and the number formats are the core's
// (CodePage.h, Formatting.h).

#include <string>
#include <string_view>

namespace cli {

enum class Encoding { Utf8, Cp1251 };

// A JSON string literal, quotes included, of UTF-8 text.
void AppendJsonString(std::string& out, std::string_view utf8);

// An error's text with the way out where there is one: a position outside
// every published datum shift can still be answered on WGS 84 itself.
std::string WithWayOut(std::string_view why);

}  // namespace cli
