#include "SheetGrid.h"

#include <charconv>

namespace {

void AppendDecimal(std::string& text, int value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Place of a numbered sheet inside its 1:1 000 000 sheet: numbered row by
// row from the north edge southward, each row from west to east, from 1.
int NumberInMillionSheet(const ScaleRule& scale, int32_t west, int32_t south) {
    const ScaleRule& million = Scales[0];
    const int perRow = million.Width / scale.Width;
    const int perColumn = million.Height / scale.Height;
    const int32_t millionWest = west / million.Width * million.Width;
    const int32_t millionSouth = south / million.Height * million.Height;
    const int c = (west - millionWest) / scale.Width;
    const int r = (south - millionSouth) / scale.Height;
    return (c + 1) + perRow * (perColumn - 1 - r);
}

}  // namespace

std::string SheetName1000(int zone, int row) {
    std::string name;
    name.reserve(5);
    name += RowLetters[row - 1];
    name += '-';
    AppendDecimal(name, zone);
    return name;
}

std::string ChildSheetName(int scale, std::string_view handedDown, int32_t west, int32_t south,
                           int column, int row) {
    const ScaleRule& rule = Scales[scale];
    std::string name;
    name.reserve(handedDown.size() + 7);
    name.append(handedDown);
    const int quadrant = column + 2 * row - 3;
    switch (rule.Rule) {
        case NameRule::CapitalQuadrant:
            name.append(CapitalQuadrantMarks[quadrant]);
            break;
        case NameRule::SmallQuadrant:
            name.append(SmallQuadrantMarks[quadrant]);
            break;
        case NameRule::DigitQuadrant:
            name.append(DigitQuadrantMarks[quadrant]);
            break;
        case NameRule::RomanNumber:
            name += '-';
            name.append(RomanNumerals[NumberInMillionSheet(rule, west, south)]);
            break;
        case NameRule::DecimalNumber:
            name += '-';
            AppendDecimal(name, NumberInMillionSheet(rule, west, south));
            break;
        case NameRule::RowAndZone:
            break;  // only the root grid names by row and zone
    }
    return name;
}
