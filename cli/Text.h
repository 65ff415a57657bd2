#pragma once
// Small text tools of the command-line tool: the two code pages, and numbers
// written as degrees.

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

enum class Encoding { Utf8, Cp1251 };

bool IsValidUtf8(std::string_view text);

// Appends code page 1251 text as UTF-8. Bytes 1251 leaves undefined become "?".
void AppendUtf8FromCp1251(std::string& out, std::string_view cp1251);
// The same into memory at `at`, which must have room for 3 bytes a byte and
// 3 more (it stores 4 bytes at a time); returns the end of what it wrote.
char* WriteUtf8FromCp1251(char* at, std::string_view cp1251);
std::string Utf8FromCp1251(std::string_view cp1251);

// Appends UTF-8 text in code page 1251; characters it cannot hold become "?".
void AppendCp1251FromUtf8(std::string& out, std::string_view utf8);

// A JSON string literal, quotes included, of UTF-8 text.
void AppendJsonString(std::string& out, std::string_view utf8);

// Decimal degrees of a number of arc-seconds, up to 8 decimals, no trailing
// zeros: 200 850 -> "55.79166667", 200 700 -> "55.75".
void AppendDegrees(std::string& out, double arcSeconds);
std::string Degrees(double arcSeconds);

// Degrees, minutes and seconds of whole arc-seconds with the hemisphere
// letter: 200 700 as a latitude -> 55°45'00"N; -155 520 as a longitude ->
// 43°12'00"W.
std::string Dms(int32_t arcSeconds, bool latitude);

}  // namespace cli
