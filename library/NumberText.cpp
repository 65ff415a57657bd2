#include "NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace sheetpick {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define SHEETPICK_CHARCONV_DOUBLES 1
#endif

namespace {

#ifndef SHEETPICK_CHARCONV_DOUBLES
// The fewest digits of printf's `conversion` ("f" or "g") that read back to `value`.
std::string Shortest(double value, char conversion, int mostDigits) {
    char format[8] = {'%', '.', '*', conversion, '\0'};
    std::string text;
    for (int digits = conversion == 'g' ? 1 : 0; digits <= mostDigits; ++digits) {
        const int length = std::snprintf(nullptr, 0, format, digits, value);
        text.assign(static_cast<size_t>(length) + 1, '\0');
        std::snprintf(text.data(), text.size(), format, digits, value);
        text.pop_back();
        if (std::strtod(text.c_str(), nullptr) == value)
            break;
    }
    return text;
}
#endif

}  // namespace

std::string ShortestFixed(double value) {
#ifdef SHEETPICK_CHARCONV_DOUBLES
    char text[400];
    return std::string(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
#else
    return Shortest(value, 'f', 340);  // enough decimals for the smallest double
#endif
}

std::string ShortestGeneral(double value) {
#ifdef SHEETPICK_CHARCONV_DOUBLES
    char text[64];
    return std::string(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::general).ptr);
#else
    return Shortest(value, 'g', 17);
#endif
}

char* WriteFixed(char* out, double value, int decimals) {
#ifdef SHEETPICK_CHARCONV_DOUBLES
    return std::to_chars(out, out + 24 + decimals, value, std::chars_format::fixed, decimals).ptr;
#else
    return out + std::snprintf(out, static_cast<size_t>(24 + decimals), "%.*f", decimals, value);
#endif
}

bool ReadWholeDouble(std::string_view text, double& value) {
#ifdef SHEETPICK_CHARCONV_DOUBLES
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
#else
    // strtod also takes blanks, a plus sign and hexadecimal: from_chars does not.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits[0] == '+' || digits[0] == ' ' || digits[0] == '\t' ||
        digits[0] == '\n' || digits[0] == '\r' || digits[0] == '\f' || digits[0] == '\v' ||
        digits.starts_with("0x") || digits.starts_with("0X"))
        return false;
    const std::string copy(text);
    char* end = nullptr;
    const double read = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size())
        return false;
    value = read;
    return true;
#endif
}

}  // namespace sheetpick
