#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sheetpick {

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

constexpr char32_t CyrillicCapitalA = 0x0410;  // А..Я, а..я: U+0410..U+044F = bytes C0..FF

char32_t FromCp1251(unsigned char c) {
    if (c < 0x80)
        return c;
    if (c >= 0xC0)
        return CyrillicCapitalA + (c - 0xC0);
    return Cp1251High[c - 0x80];
}

// The 1251 byte of a character, or '?' where 1251 has none.
char ToCp1251(char32_t code) {
    if (code < 0x80)
        return static_cast<char>(code);
    if (code >= CyrillicCapitalA && code < CyrillicCapitalA + 64)
        return static_cast<char>(code - CyrillicCapitalA + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (Cp1251High[i] != 0 && Cp1251High[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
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

char* WriteUtf8FromCp1251(char* at, std::string_view cp1251) {
    for (char ch : cp1251) {
        const auto c = static_cast<unsigned char>(ch);
        std::memcpy(at, &Utf8Of.Bytes[c], 4);
        at += Utf8Of.Length[c];
    }
    return at;
}

void AppendUtf8FromCp1251(std::string& out, std::string_view cp1251) {
    if (cp1251.size() <= 16) {  // a name or a part of one: byte by byte
        for (const char ch : cp1251) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x80)
                out += ch;
            else
                out.append(reinterpret_cast<const char*>(&Utf8Of.Bytes[c]), Utf8Of.Length[c]);
        }
        return;
    }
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
        out += ToCp1251(static_cast<char32_t>(code));
    }
}

std::string Cp1251FromUtf8(std::string_view utf8) {
    std::string out;
    AppendCp1251FromUtf8(out, utf8);
    return out;
}

std::string Cp1251FromEither(std::string_view text) {
    return IsValidUtf8(text) ? Cp1251FromUtf8(text) : std::string(text);
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const auto c = static_cast<unsigned char>(text[pos]);
        char escape[8];
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c == 0xC2 && pos + 1 < text.size() &&
                   static_cast<unsigned char>(text[pos + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[pos + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned char>(text[pos + 1]));
            out += escape;
            ++pos;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// The characters of a text read as UTF-8 if it is UTF-8, else as 1251.
std::vector<char32_t> Characters(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    if (IsValidUtf8(text)) {
        for (size_t pos = 0; pos < text.size();)
            out.push_back(static_cast<char32_t>(NextCodePoint(text, pos)));
    } else {
        for (char c : text)
            out.push_back(FromCp1251(static_cast<unsigned char>(c)));
    }
    return out;
}

bool IsDash(char32_t c) {
    return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

char32_t LatinCapital(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// А Б В Г and а б в г: U+0410..U+0413 and U+0430..U+0433.
constexpr char32_t CapitalQuadrant[4] = {0x0410, 0x0411, 0x0412, 0x0413};
constexpr char32_t SmallQuadrant[4] = {0x0430, 0x0431, 0x0432, 0x0433};

// The Latin capital that a Cyrillic letter (either case) looks like, or 0.
char32_t LatinLookAlike(char32_t c) {
    static constexpr struct {
        char32_t Capital, Small, Latin;
    } pairs[] = {
        {0x0410, 0x0430, U'A'}, {0x0412, 0x0432, U'B'}, {0x0415, 0x0435, U'E'},
        {0x041A, 0x043A, U'K'}, {0x041C, 0x043C, U'M'}, {0x041D, 0x043D, U'H'},
        {0x041E, 0x043E, U'O'}, {0x0420, 0x0440, U'P'}, {0x0421, 0x0441, U'C'},
        {0x0422, 0x0442, U'T'}, {0x0425, 0x0445, U'X'}, {0x0423, 0x0443, U'Y'},
    };
    for (const auto& pair : pairs)
        if (c == pair.Capital || c == pair.Small)
            return pair.Latin;
    return 0;
}

// The row letter: a Latin capital.
void SpellRow(std::u32string& part) {
    if (part.size() != 1)
        return;
    if (const char32_t latin = LatinLookAlike(part[0]))
        part[0] = latin;
    else
        part[0] = LatinCapital(part[0]);
}

// A Roman numeral in Latin capitals (a Cyrillic Х for X included); false
// if the part is none.
bool SpellRoman(std::u32string& part) {
    std::u32string roman;
    for (char32_t c : part) {
        const char32_t latin = c == 0x0425 || c == 0x0445 ? U'X' : LatinCapital(c);
        if (latin != U'I' && latin != U'V' && latin != U'X')
            return false;
        roman += latin;
    }
    if (roman.empty())
        return false;
    part = roman;
    return true;
}

// A quadrant letter: capitals take either case, and A B a b for А В; small
// letters take a for а and stay as written otherwise.
void SpellQuadrant(std::u32string& part, bool capital) {
    if (part.size() != 1)
        return;
    char32_t& c = part[0];
    for (int k = 0; k < 4; ++k) {
        if (capital && c == SmallQuadrant[k])
            c = CapitalQuadrant[k];
    }
    // A Latin A is А both by its look and as transliterated; a Latin B is
    // В by its look but Б as transliterated, so it is left to be refused.
    if (capital && (c == U'A' || c == U'a'))
        c = CapitalQuadrant[0];
    else if (!capital && c == U'a')
        c = SmallQuadrant[0];
}

}  // namespace

// A row letter and a dash: one letter (ASCII, code page 1251, or two bytes
// of UTF-8), then a hyphen, or a dash or minus sign of UTF-8 (U+2010..U+2015,
// U+2212), so that look-alikes and typed dashes reach the parser.
bool BeginsName(std::string_view token) {
    if (token.empty())
        return false;
    const auto first = static_cast<unsigned char>(token[0]);
    const size_t letter = first >= 0xC2 && first < 0xE0 ? 2 : 1;
    if (token.size() <= letter || (first < 0x80 && !std::isalpha(first)))
        return false;
    const std::string_view rest = token.substr(letter);
    if (rest[0] == '-')
        return true;
    if (rest.size() < 3)
        return false;
    const auto a = static_cast<unsigned char>(rest[0]), b = static_cast<unsigned char>(rest[1]),
               c = static_cast<unsigned char>(rest[2]);
    return (a == 0xE2 && b == 0x80 && c >= 0x90 && c <= 0x95) ||
           (a == 0xE2 && b == 0x88 && c == 0x92);
}

std::vector<std::string_view> SheetNamesOnLine(std::string_view line) {
    static constexpr std::string_view Apart = " \t\r\v\f,";
    std::vector<std::string_view> names;
    const char* begin = nullptr;  // of the name being read
    bool afterComma = false;
    for (size_t pos = 0; pos < line.size();) {
        if (Apart.find(line[pos]) != std::string_view::npos) {
            afterComma = afterComma || line[pos] == ',';
            ++pos;
            continue;
        }
        const size_t end = std::min(line.find_first_of(Apart, pos), line.size());
        const std::string_view token = line.substr(pos, end - pos);
        // A southern mark standing apart, or the last parts of a joined
        // name, carry the name before them on; anything else starts one.
        const bool carriesOn = begin != nullptr && ((token.front() == '(' && !afterComma) ||
                                                    (afterComma && !BeginsName(token)));
        if (carriesOn) {
            names.back() = std::string_view(begin, static_cast<size_t>(line.data() + end - begin));
        } else {
            begin = line.data() + pos;
            names.push_back(token);
        }
        afterComma = false;
        pos = end;
    }
    return names;
}

std::string SheetNameSpelling(std::string_view name) {
    std::vector<std::u32string> parts(1);
    for (char32_t c : Characters(name)) {
        if (IsDash(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    SpellRow(parts[0]);
    if (parts.size() > 2 && !SpellRoman(parts[2]))
        SpellQuadrant(parts[2], true);
    if (parts.size() > 3)
        SpellQuadrant(parts[3], true);
    if (parts.size() > 4)
        SpellQuadrant(parts[4], false);

    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '-';
        for (char32_t c : parts[i])
            out += ToCp1251(c);
    }
    return out;
}

}  // namespace sheetpick
