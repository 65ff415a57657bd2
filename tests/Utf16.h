#pragma once
// UTF-16 test input: the bytes of a text the compiler encoded (u"..."), with
// a byte-order mark, in either byte order, as Windows programs save "Unicode".

#include <string>
#include <string_view>

inline std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
