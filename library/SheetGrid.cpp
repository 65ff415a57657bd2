#include "SheetGrid.h"

#include <charconv>
#include <cmath>

namespace sheetpick {

namespace {

void AppendDecimal(std::string& text, int value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Index of the letter `part` in `letters`, or -1. A Latin A (a) stands for
// А (а), which it is by its look and as transliterated alike; a Latin B,
// which looks like В but transliterates Б, stands for neither.
int ReadLetter(std::string_view part, std::string_view letters, int count) {
    if (part.size() != 1)
        return -1;
    const bool capital = letters == CapitalLetters;
    const char latinA = capital ? 'A' : 'a';
    if (part[0] == latinA)
        return 0;
    const size_t n = letters.substr(0, count).find(part[0]);
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

}  // namespace

int ReadDecimal(std::string_view part, int limit) {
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

void AppendNamePart(std::string& name, int scale, int32_t column, int32_t row) {
    const ScaleRule& rule = Scales[scale];
    if (rule.Rule == Numbering::RowAndZone) {
        name += RowLetters[row];
        name += '-';
        AppendDecimal(name, column + 1);
        return;
    }
    const int n = NumberInAcross(scale, column, row);
    switch (rule.Rule) {
        case Numbering::CapitalLetter:
            name += '-';
            name += CapitalLetters[n];
            break;
        case Numbering::SmallLetter:
            name += '-';
            name += SmallLetters[n];
            break;
        case Numbering::Decimal:
            name += '-';
            AppendDecimal(name, n + 1);
            break;
        case Numbering::Roman:
            name += '-';
            name.append(RomanNumerals[n + 1]);
            break;
        case Numbering::ParenDecimal:
            name += "-(";
            AppendDecimal(name, n + 1);
            name += ')';
            break;
        case Numbering::ParenSmall:
            name.pop_back();  // the parent's closing parenthesis
            name += '-';
            name += SmallLetters[n];
            name += ')';
            break;
        case Numbering::RowAndZone:
            break;
    }
}

int ReadNamePart(int scale, std::string_view part) {
    const int count = PerRow(scale) * PerColumn(scale);
    switch (Scales[scale].Rule) {
        case Numbering::CapitalLetter:
        case Numbering::SmallLetter:
        case Numbering::ParenSmall:
            return ReadLetter(
                part,
                Scales[scale].Rule == Numbering::CapitalLetter ? CapitalLetters : SmallLetters,
                count);
        case Numbering::Decimal:
        case Numbering::ParenDecimal:
            return ReadDecimal(part, count) - 1;
        case Numbering::Roman:
            for (int n = 1; n <= count; ++n)
                if (part == RomanNumerals[n])
                    return n - 1;
            return -1;
        case Numbering::RowAndZone:
            break;
    }
    return -1;
}

double FoldLongitude(double lon) {
    constexpr double half = HalfTurn, full = FullTurn;
    lon = std::fmod(lon, full);
    if (lon > half)
        lon -= full;
    else if (lon <= -half)
        lon += full;
    return lon;
}

}  // namespace sheetpick
