#include "Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

// Unicode of the code page 1251 bytes 80..BF; 0 where 1251 has no character.
constexpr char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t FromCp1251(unsigned char c) {
    if (c < 0x80)
        return c;
    if (c >= 0xC0)
        return 0x0410 + (c - 0xC0);
    return Cp1251High[c - 0x80];
}

void AppendCodePoint(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The next character of UTF-8 text, or -1 for a byte that starts none.
int32_t NextCodePoint(std::string_view text, size_t& pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    size_t length;
    char32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, code = c & 0x07;
    } else {
        return -1;
    }
    if (pos + length > text.size())
        return -1;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    pos += length;
    return static_cast<int32_t>(code);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (NextCodePoint(text, pos) < 0)
            return false;
    }
    return true;
}

namespace {

// UTF-8 of every code page 1251 byte, up to four bytes and their number, so
// that a byte converts with one store and one step.
struct Utf8Table {
    uint32_t Bytes[256];
    uint8_t Length[256];
    Utf8Table() {
        for (int c = 0; c < 256; ++c) {
            const char32_t code = FromCp1251(static_cast<unsigned char>(c));
            std::string utf8;
            AppendCodePoint(utf8, code == 0 && c != 0 ? U'?' : code);
            char bytes[4] = {0, 0, 0, 0};
            std::memcpy(bytes, utf8.data(), utf8.size());
            std::memcpy(&Bytes[c], bytes, 4);
            Length[c] = static_cast<uint8_t>(utf8.size());
        }
    }
};
const Utf8Table Utf8Of;

}  // namespace

char* WriteUtf8FromCp1251(char* at, std::string_view cp1251) {
    for (char ch : cp1251) {
        const auto c = static_cast<unsigned char>(ch);
        std::memcpy(at, &Utf8Of.Bytes[c], 4);
        at += Utf8Of.Length[c];
    }
    return at;
}

void AppendUtf8FromCp1251(std::string& out, std::string_view cp1251) {
    char chunk[3 * 64 + 4];
    while (!cp1251.empty()) {
        const std::string_view part = cp1251.substr(0, 64);
        out.append(chunk, WriteUtf8FromCp1251(chunk, part));
        cp1251.remove_prefix(part.size());
    }
}

std::string Utf8FromCp1251(std::string_view cp1251) {
    std::string out;
    AppendUtf8FromCp1251(out, cp1251);
    return out;
}

void AppendCp1251FromUtf8(std::string& out, std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        const int32_t code = NextCodePoint(utf8, pos);
        if (code < 0) {
            out += '?';
            ++pos;
            continue;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
            continue;
        }
        if (code >= 0x0410 && code <= 0x044F) {
            out += static_cast<char>(code - 0x0410 + 0xC0);
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 64; ++i)
            if (Cp1251High[i] == static_cast<char16_t>(code)) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        out += byte;
    }
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendDegrees(std::string& out, double arcSeconds) {
    char text[48];
    int length = std::snprintf(text, sizeof text, "%.8f", arcSeconds / 3600.0);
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

std::string Dms(int32_t arcSeconds, bool latitude) {
    const char hemisphere = latitude ? (arcSeconds < 0 ? 'S' : 'N') : (arcSeconds < 0 ? 'W' : 'E');
    const int32_t value = std::abs(arcSeconds);
    char text[40];
    std::snprintf(text, sizeof text, "%d\u00B0%02d'%02d\"%c", value / 3600, value / 60 % 60,
                  value % 60, hemisphere);
    return text;
}

}  // namespace cli
