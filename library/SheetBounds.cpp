#include "SheetBounds.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "SheetGrid.h"

namespace {

// The Cyrillic letters that may occur in a name, as UTF-8 turns into code
// page 1251: А..Я and а..я are U+0410..U+044F, the bytes C0..FF. Any other
// character of two bytes or more becomes "?", so that what is quoted back
// stays readable; a byte that starts no valid UTF-8 sequence is taken as
// code page 1251 already.
std::string ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            out += static_cast<char>(c);
            continue;
        }
        bool valid = true;
        for (size_t k = 1; k < length; ++k)
            valid = valid && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            out += static_cast<char>(c);
            continue;
        }
        if (length == 2) {
            const int code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            out += code >= 0x410 && code <= 0x44F ? static_cast<char>(code - 0x410 + 0xC0) : '?';
        } else {
            out += '?';
        }
        i += length - 1;
    }
    return out;
}

[[noreturn]] void Reject(const std::string& why) {
    throw std::invalid_argument(why);
}

std::string Quoted(std::string_view part) {
    std::string quoted;
    quoted.reserve(part.size() + 2);
    quoted += '"';
    quoted.append(part);
    quoted += '"';
    return quoted;
}

// A decimal number without sign or leading zero, 1..limit; 0 if it is none.
int Decimal(std::string_view part, int limit) {
    if (part.empty() || part.size() > 3 || part[0] == '0')
        return 0;
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= limit ? value : 0;
}

int Roman(std::string_view part) {
    for (int n = 1; n < static_cast<int>(RomanNumerals.size()); ++n)
        if (part == RomanNumerals[n])
            return n;
    return 0;
}

// The quadrant (0..3 as in the mark tables: south-west, south-east,
// north-west, north-east) that `part` marks, or -1. `lookAlikes` are the Latin
// letters accepted for the marks, '\0' where none looks alike.
int Quadrant(std::string_view part, const std::array<std::string_view, 4>& marks,
             const char (&lookAlikes)[4]) {
    if (part.size() != 1)
        return -1;
    for (int k = 0; k < 4; ++k)
        if (part[0] == marks[k][1] || (lookAlikes[k] != '\0' && part[0] == lookAlikes[k]))
            return k;
    return -1;
}

// Latin look-alikes in mark order (В Г А Б, в г а б): A for А, B for В, a for а.
constexpr char CapitalLookAlikes[4] = {'B', '\0', 'A', '\0'};
constexpr char SmallLookAlikes[4] = {'\0', '\0', 'a', '\0'};
constexpr char NoLookAlikes[4] = {'\0', '\0', '\0', '\0'};

}  // namespace

TSheetBounds SheetBounds(std::string_view name) {
    const std::string text = ToCp1251(name);
    if (text.empty())
        Reject("an empty name");

    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t hyphen = text.find('-', start);
        parts.emplace_back(std::string_view(text).substr(start, hyphen - start));
        if (hyphen == std::string::npos)
            break;
        start = hyphen + 1;
    }

    TSheetBounds sheet{};
    // Edges of the sheet read so far, in shifted longitude x = longitude + 180 degrees.
    int32_t west = 0, south = 0;

    // 1:1 000 000: row letter and zone.
    const std::string_view letter = parts[0];
    const size_t row = RowLetters.find(letter.size() == 1 ? letter[0] : '\0');
    if (letter.size() != 1 || row == std::string_view::npos || static_cast<int>(row) >= RowCount)
        Reject("the row " + Quoted(letter) + " is not a letter A to W");
    if (parts.size() < 2)
        Reject("no zone after the row letter " + std::string(letter));
    const int zone = Decimal(parts[1], ZoneCount);
    if (zone == 0)
        Reject("the zone " + Quoted(parts[1]) + " is not a number 1 to 60");
    west = (zone - 1) * Scales[0].Width;
    south = static_cast<int32_t>(row) * Scales[0].Height;
    sheet.Name = SheetName1000(zone, static_cast<int>(row) + 1);
    sheet.Scale = 0;

    // Places a child sheet at (column, row) of the current sheet's block.
    const auto descend = [&](int scale, int column, int blockRow) {
        west += (column - 1) * Scales[scale].Width;
        south += (blockRow - 1) * Scales[scale].Height;
        sheet.Name = ChildSheetName(scale, sheet.Name, west, south, column, blockRow);
        sheet.Scale = scale;
    };
    // Quadrant k of the mark tables is column k % 2 + 1, row k / 2 + 1.
    const auto descendQuadrant = [&](int scale, int k) { descend(scale, k % 2 + 1, k / 2 + 1); };
    // A sheet numbered n across the 1:1 000 000 sheet, row by row from the north-west.
    const auto descendNumbered = [&](int scale, int n) {
        const int perRow = Scales[0].Width / Scales[scale].Width;
        const int perColumn = Scales[0].Height / Scales[scale].Height;
        const int c = (n - 1) % perRow, r = perColumn - 1 - (n - 1) / perRow;
        west += c * Scales[scale].Width;
        south += r * Scales[scale].Height;
        const std::string million = sheet.Name;
        sheet.Name = ChildSheetName(scale, million, west, south, 1, 1);
        sheet.Scale = scale;
    };

    if (parts.size() >= 3) {
        const std::string_view part = parts[2];
        const int quadrant = Quadrant(part, CapitalQuadrantMarks, CapitalLookAlikes);
        if (quadrant >= 0) {
            descendQuadrant(1, quadrant);
            if (parts.size() > 3)
                Reject("nothing follows a 1:500 000 name such as " + sheet.Name);
        } else if (const int roman = Roman(part); roman > 0) {
            descendNumbered(2, roman);
            if (parts.size() > 3)
                Reject("nothing follows a 1:200 000 name such as " + sheet.Name);
        } else if (const int number = Decimal(part, 144); number > 0) {
            descendNumbered(3, number);
        } else {
            Reject(Quoted(part) + " after " + sheet.Name +
                   " is none of \xC0 \xC1 \xC2 \xC3, I to XXXVI, 1 to 144");
        }
    }
    struct Level {
        const std::array<std::string_view, 4>& Marks;
        const char (&LookAlikes)[4];
        const char* Expected;
    };
    const Level levels[] = {
        {CapitalQuadrantMarks, CapitalLookAlikes, "\xC0 \xC1 \xC2 \xC3"},
        {SmallQuadrantMarks, SmallLookAlikes, "\xE0 \xE1 \xE2 \xE3"},
        {DigitQuadrantMarks, NoLookAlikes, "1 2 3 4"},
    };
    for (size_t i = 3; i < parts.size(); ++i) {
        if (i - 3 >= std::size(levels))
            Reject("nothing follows a 1:10 000 name such as " + sheet.Name);
        const Level& level = levels[i - 3];
        const int quadrant = Quadrant(parts[i], level.Marks, level.LookAlikes);
        if (quadrant < 0)
            Reject(Quoted(parts[i]) + " after " + sheet.Name + " is none of " + level.Expected);
        descendQuadrant(static_cast<int>(i) + 1, quadrant);
    }

    sheet.South = south;
    sheet.North = south + Scales[sheet.Scale].Height;
    sheet.West = west - HalfTurn;
    sheet.East = sheet.West + Scales[sheet.Scale].Width;
    return sheet;
}
