#include "SheetId.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "CodePage.h"

namespace sheetpick {

namespace {

constexpr int64_t FullTurnUnits = int64_t{FullTurn} * UnitsPerSecond;
constexpr int64_t HalfTurnUnits = int64_t{HalfTurn} * UnitsPerSecond;
constexpr int64_t PoleUnits = int64_t{QuarterTurn} * UnitsPerSecond;

// Messages are put together in code page 1251, as names are held, and
// leave the core in UTF-8, as every message of the core does.
[[noreturn]] void Reject(const std::string& why) {
    throw std::invalid_argument(Utf8FromCp1251(why));
}

std::string Quoted(std::string_view part) {
    return '"' + EscapeControls(part) + '"';
}

// Why a Latin letter in place of a Cyrillic one is not read: B is В by its
// look but Б as transliterated (V and G are В and Г only as transliterated).
std::string LatinLetterNote(std::string_view part) {
    if (part.size() != 1 || std::string_view("BbVvGg").find(part[0]) == std::string_view::npos)
        return {};
    return "; write the letter in Cyrillic: a Latin B is \xC2 by its look but \xC1 as "
           "transliterated, so only A and a stand for \xC0 and \xE0";
}

// One part of a name: the text between hyphens, and whether it stood inside
// the parentheses that the 1:5 000 and 1:2 000 parts are written in.
struct NamePart {
    std::string_view Text;
    bool InParentheses;
};

// "N-37-4-(256-и)" -> N, 37, 4, (256), (и). Parentheses open a part and close
// the name; anything else about them is refused.
std::vector<NamePart> SplitName(std::string_view name) {
    std::vector<NamePart> parts;
    bool inside = false;
    for (size_t start = 0;;) {
        if (!inside && start < name.size() && name[start] == '(') {
            inside = true;
            ++start;
        }
        size_t end = name.find_first_of(inside ? "-)" : "-", start);
        if (end == std::string_view::npos)
            end = name.size();
        parts.push_back({name.substr(start, end - start), inside});
        if (end == name.size()) {
            if (inside)
                Reject("the parenthesis in " + Quoted(name) + " is not closed");
            break;
        }
        if (name[end] == ')') {
            if (end + 1 != name.size())
                Reject("nothing follows the closing parenthesis in " + Quoted(name));
            break;
        }
        start = end + 1;
    }
    for (const auto& part : parts)
        if (part.Text.find_first_of("()") != std::string_view::npos)
            Reject("the parentheses in " + Quoted(name) + " are misplaced");
    return parts;
}

// The length of the southern mark at the end of `text` (code page 1251),
// the space before it included: "(Ю.П.)", "(ЮП)", "(ю.п.)" and the like, the
// letters in either case, each with or without its full stop; 0 if none.
size_t SouthMarkLength(std::string_view text) {
    if (!text.ends_with(')'))
        return 0;
    const size_t open = text.rfind('(');
    if (open == std::string_view::npos)
        return 0;
    std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    const auto take = [&inside](char upper, char lower) {
        if (inside.empty() || (inside[0] != upper && inside[0] != lower))
            return false;
        inside.remove_prefix(1);
        if (!inside.empty() && inside[0] == '.')
            inside.remove_prefix(1);
        return true;
    };
    if (!take('\xDE', '\xFE') || !take('\xCF', '\xEF') || !inside.empty())
        return 0;
    return text.size() - open + (open > 0 && text[open - 1] == ' ' ? 1 : 0);
}

// "500 000" of "1 : 500 000".
std::string_view ScaleNumber(int scale) {
    return std::string_view(Scales[scale].Title).substr(4);
}

// What may follow a sheet of `scale`, as a message lists it.
std::string ExpectedAfter(int scale) {
    std::string expected;
    for (int next = scale + 1; next < SheetScaleCount; ++next) {
        if (Scales[next].Across != scale)
            continue;
        if (!expected.empty())
            expected += ", ";
        const int count = PerRow(next) * PerColumn(next);
        const std::string last = std::to_string(count);
        switch (Scales[next].Rule) {
            case Numbering::CapitalLetter:
            case Numbering::SmallLetter:
            case Numbering::ParenSmall: {
                const std::string_view letters =
                    Scales[next].Rule == Numbering::CapitalLetter ? CapitalLetters : SmallLetters;
                const bool paren = Scales[next].Rule == Numbering::ParenSmall;
                for (int n = 0; n < count; ++n) {
                    if (n > 0)
                        expected += ' ';
                    expected += letters[n];
                }
                if (paren)
                    expected += " in the parentheses";
                break;
            }
            case Numbering::Decimal:
                if (count == 4)
                    expected += "1 2 3 4";
                else
                    expected += "1 to " + last;
                break;
            case Numbering::Roman:
                expected += "I to " + std::string(RomanNumerals[count]);
                break;
            case Numbering::ParenDecimal:
                expected += "(1) to (" + last + ")";
                break;
            case Numbering::RowAndZone:
                break;
        }
    }
    return expected;
}

// The scale whose sheets the part names inside a sheet of `scale`, and the
// number it gives; -1 for both if none reads it.
std::pair<int, int> ReadPartAfter(int scale, const NamePart& part) {
    for (int next = scale + 1; next < SheetScaleCount; ++next) {
        if (Scales[next].Across != scale)
            continue;
        const bool paren = Scales[next].Rule == Numbering::ParenDecimal ||
                           Scales[next].Rule == Numbering::ParenSmall;
        if (paren != part.InParentheses)
            continue;
        if (const int n = ReadNamePart(next, part.Text); n >= 0)
            return {next, n};
    }
    return {-1, -1};
}

}  // namespace

SheetId SheetId::Containing(int scale, double latSeconds, double lonSeconds) {
    if (scale < 0 || scale >= SheetScaleCount)
        throw std::invalid_argument("scale index " + std::to_string(scale) + " is outside 0.." +
                                    std::to_string(SheetScaleCount - 1));
    if (!std::isfinite(latSeconds) || std::fabs(latSeconds) > QuarterTurn)
        throw std::invalid_argument("latitude " + std::to_string(latSeconds) +
                                    " arc-seconds is outside -" + std::to_string(QuarterTurn) +
                                    ".." + std::to_string(QuarterTurn) + " (90 degrees)");
    if (!std::isfinite(lonSeconds))
        throw std::invalid_argument("longitude " + std::to_string(lonSeconds) +
                                    " arc-seconds is not a number");
    // Whole grid units, rounded down, computed exactly: doubling is exact, and
    // so are fmod and floor.
    const auto y = static_cast<int64_t>(std::floor(std::fabs(latSeconds) * UnitsPerSecond));
    const auto east = static_cast<int64_t>(
        std::floor(std::fmod(lonSeconds * UnitsPerSecond, static_cast<double>(FullTurnUnits))));
    const int64_t x = ((east + HalfTurnUnits) % FullTurnUnits + FullTurnUnits) % FullTurnUnits;
    const ScaleRule& rule = Scales[scale];
    return SheetId(scale, static_cast<int32_t>(x / rule.Width),
                   static_cast<int32_t>(y / rule.Height), latSeconds < 0);
}

void SheetId::RefuseAt(int scale, int32_t column, int32_t row) {
    throw std::out_of_range("no sheet in column " + std::to_string(column) + ", row " +
                            std::to_string(row) + " of scale index " + std::to_string(scale));
}

SheetId SheetId::Parse(std::string_view written) {
    // The mark first, on the text as written: the spelling of a name's parts
    // is not for it.
    std::string plain = Cp1251FromEither(written);
    const size_t mark = SouthMarkLength(plain);
    if (mark > 0) {
        plain.resize(plain.size() - mark);
        if (plain.empty() || SouthMarkLength(plain) > 0)
            Reject((plain.empty() ? "no sheet name before the southern mark in "
                                  : "two southern marks in ") +
                   Quoted(Cp1251FromEither(written)));
        SheetId sheet = Parse(plain);
        sheet.InSouth = true;
        return sheet;
    }
    const std::string text = SheetNameSpelling(written);
    if (text.empty())
        Reject("an empty name");
    const std::vector<NamePart> parts = SplitName(text);

    // 1:1 000 000: row letter and zone.
    const std::string_view letter = parts[0].Text;
    const size_t row = letter.size() == 1 ? RowLetters.find(letter[0]) : std::string_view::npos;
    if (row == std::string_view::npos || parts[0].InParentheses)
        Reject("the row " + Quoted(letter) + " is not a letter A to W");
    if (parts.size() < 2)
        Reject("no zone after the row letter " + std::string(letter));
    const int zone = parts[1].InParentheses ? 0 : ReadDecimal(parts[1].Text, ZoneCount);
    if (zone == 0)
        Reject("the zone " + Quoted(parts[1].Text) + " is not a number 1 to 60");
    SheetId sheet(0, zone - 1, static_cast<int32_t>(row), false);

    for (size_t i = 2; i < parts.size(); ++i) {
        const int scale = sheet.Scale();
        const std::string expected = ExpectedAfter(scale);
        if (expected.empty())
            Reject("nothing follows a 1:" + std::string(ScaleNumber(scale)) + " name such as " +
                   sheet.Name());
        const auto [next, n] = ReadPartAfter(scale, parts[i]);
        if (next < 0)
            Reject(Quoted(parts[i].Text) + " after " + sheet.Name() + " is none of " + expected +
                   LatinLetterNote(parts[i].Text));
        const int perRow = PerRow(next), perColumn = PerColumn(next);
        sheet = SheetId(next, sheet.Column() * perRow + n % perRow,
                        sheet.Row() * perColumn + (perColumn - 1 - n / perRow), false);
    }
    return sheet;
}

void NameChain(const SheetId& sheet, std::span<std::string> names) {
    for (int scale = 0; scale <= sheet.Scale(); ++scale) {
        std::string& name = names[scale];
        if (scale == 0)
            name.clear();
        else
            name.assign(names[Scales[scale].Across]);
        const SheetId holder = sheet.Parent(scale);
        AppendNamePart(name, scale, holder.Column(), holder.Row());
    }
}

std::string SheetId::MarkedName() const {
    std::string name = Name();
    if (InSouth)
        name += SouthMark;
    return name;
}

bool SheetId::ListedBefore(const SheetId& other) const {
    if (ScaleIndex != other.ScaleIndex)
        return ScaleIndex < other.ScaleIndex;
    return ListingKey() < other.ListingKey();
}

// The key, from its high bits down: the 1:1 000 000 row (5 bits) and zone
// (6 bits); then for each finer scale down to 1:2 000 the column and the row
// (2 bits each) inside the sheet of the scale before it, zero below the
// sheet's own scale; last the hemisphere, northern first. Each scale's sheets
// nest in those of the one before, at most three across and three up.
namespace {
constexpr int KeyLevels = SheetScaleCount - 1;
// How many sheets of `scale` lie across and up one of the scale before it,
// in tables: they are read for every sheet named or keyed.
constexpr auto Across = [] {
    std::array<int32_t, SheetScaleCount> across{1};
    for (int scale = 1; scale < SheetScaleCount; ++scale)
        across[scale] = Scales[scale - 1].Width / Scales[scale].Width;
    return across;
}();
constexpr auto Up = [] {
    std::array<int32_t, SheetScaleCount> up{1};
    for (int scale = 1; scale < SheetScaleCount; ++scale)
        up[scale] = Scales[scale - 1].Height / Scales[scale].Height;
    return up;
}();
// How many sheets of the finer scale `fine` lie across and up one of `coarse`.
constexpr auto Nested = [](bool across) {
    std::array<std::array<int32_t, SheetScaleCount>, SheetScaleCount> ratio{};
    for (int coarse = 0; coarse < SheetScaleCount; ++coarse)
        for (int fine = coarse; fine < SheetScaleCount; ++fine)
            ratio[coarse][fine] = across ? Scales[coarse].Width / Scales[fine].Width
                                         : Scales[coarse].Height / Scales[fine].Height;
    return ratio;
};
constexpr auto NestedAcross = Nested(true), NestedUp = Nested(false);
constexpr int32_t AcrossOf(int scale) {
    return Across[scale];
}
constexpr int32_t UpOf(int scale) {
    return Up[scale];
}
}  // namespace

namespace {

// A part of a name as written (the zone and row of a 1:1 000 000 sheet, or
// "-XXIV", "-(180)", "-\xE8)"), in both code pages.
struct PartText {
    uint8_t Size[2];  // code page 1251, UTF-8
    char Text[2][14];
};

// Every part of every scale, made once from the naming rules: a name is then
// its holders' parts copied one after another.
struct PartTables {
    // Parts[scale][n], n as NumberInAcross; for 1:1 000 000, n = row * zones + zone.
    std::array<std::vector<PartText>, SheetScaleCount> Parts;
    PartTables() {
        for (int scale = 0; scale < SheetScaleCount; ++scale) {
            const bool million = scale == 0;
            const int count = million ? RowCount * ZoneCount : PerRow(scale) * PerColumn(scale);
            for (int n = 0; n < count; ++n) {
                const int32_t column = million ? n % ZoneCount : n % PerRow(scale);
                const int32_t row =
                    million ? n / ZoneCount : PerColumn(scale) - 1 - n / PerRow(scale);
                // A 1:2 000 part reopens its holder's closing parenthesis.
                const bool reopens = Scales[scale].Rule == Numbering::ParenSmall;
                std::string cp1251 = reopens ? ")" : "";
                AppendNamePart(cp1251, scale, column, row);
                std::string utf8;
                AppendUtf8FromCp1251(utf8, cp1251);
                PartText part{};
                for (int page = 0; page < 2; ++page) {
                    const std::string& text = page == 0 ? cp1251 : utf8;
                    part.Size[page] = static_cast<uint8_t>(text.size());
                    text.copy(part.Text[page], sizeof part.Text[page]);
                }
                Parts[scale].push_back(part);
            }
        }
    }
};

const PartTables& Tables() {
    static const PartTables tables;
    return tables;
}

}  // namespace

std::string SheetId::Name() const {
    std::string name;
    AppendName(name, false);
    return name;
}

namespace {

// Writes the parts of the sheet of `Holder` that holds the sheet of `Sheet` at
// (column, row), its holders' parts first; returns the size written. The
// scales are constants, so the divisions are too.
template <int Sheet, int Holder>
size_t WriteParts(char* text, uint32_t column, uint32_t row, const PartTables& tables, int page) {
    size_t size = 0;
    if constexpr (Holder != 0)
        size = WriteParts<Sheet, Scales[Holder].Across>(text, column, row, tables, page);
    constexpr auto across = static_cast<uint32_t>(NestedAcross[Holder][Sheet]);
    constexpr auto up = static_cast<uint32_t>(NestedUp[Holder][Sheet]);
    const uint32_t c = column / across, r = row / up;
    const uint32_t n = Holder == 0 ? r * ZoneCount + c
                                   : static_cast<uint32_t>(NumberInAcross(
                                         Holder, static_cast<int32_t>(c), static_cast<int32_t>(r)));
    const PartText& part = tables.Parts[Holder][n];
    if constexpr (Scales[Holder].Rule == Numbering::ParenSmall)
        --size;  // the holder's closing parenthesis, written again after the letter
    std::memcpy(text + size, part.Text[page], sizeof part.Text[page]);
    return size + part.Size[page];
}

template <int Sheet>
void AppendNameAt(std::string& out, uint32_t column, uint32_t row, int page) {
    char text[64];
    out.append(text, WriteParts<Sheet, Sheet>(text, column, row, Tables(), page));
}

}  // namespace

void SheetId::AppendName(std::string& out, bool utf8) const {
    const auto column = static_cast<uint32_t>(ColumnIndex), row = static_cast<uint32_t>(RowIndex);
    const int page = utf8 ? 1 : 0;
    switch (ScaleIndex) {
        case 0:
            return AppendNameAt<0>(out, column, row, page);
        case 1:
            return AppendNameAt<1>(out, column, row, page);
        case 2:
            return AppendNameAt<2>(out, column, row, page);
        case 3:
            return AppendNameAt<3>(out, column, row, page);
        case 4:
            return AppendNameAt<4>(out, column, row, page);
        case 5:
            return AppendNameAt<5>(out, column, row, page);
        case 6:
            return AppendNameAt<6>(out, column, row, page);
        case 7:
            return AppendNameAt<7>(out, column, row, page);
        case 8:
            return AppendNameAt<8>(out, column, row, page);
        default:
            break;
    }
    static_assert(SheetScaleCount == 9, "a case for every scale");
}

namespace {

// The listing key of the sheet of `Scale` at (column, row): from the scale up,
// its column and row inside the sheet that holds it, until the 1:1 000 000
// sheet is left. The scale is a constant, and so are the divisions.
template <int Scale>
uint64_t KeyAt(uint32_t column, uint32_t row, bool southern) {
    uint64_t digits = 0;
    [&]<size_t... Level>(std::index_sequence<Level...>) {
        // From the finest level up: Level 0 is Scale itself.
        ((digits |=
          [&] {
              constexpr int scale = Scale - static_cast<int>(Level);
              constexpr auto across = static_cast<uint32_t>(AcrossOf(scale));
              constexpr auto up = static_cast<uint32_t>(UpOf(scale));
              const uint64_t digit = uint64_t{column % across} << 2 | uint64_t{row % up};
              column /= across;
              row /= up;
              return digit << 4 * (KeyLevels - scale);
          }()),
         ...);
    }
    (std::make_index_sequence<Scale>());
    const uint64_t million = uint64_t{row} << 6 | uint64_t{column};
    return (million << 4 * KeyLevels | digits) << 1 | (southern ? 1u : 0u);
}

}  // namespace

uint64_t SheetId::ListingKey() const {
    const auto column = static_cast<uint32_t>(ColumnIndex), row = static_cast<uint32_t>(RowIndex);
    switch (ScaleIndex) {
        case 0:
            return KeyAt<0>(column, row, InSouth);
        case 1:
            return KeyAt<1>(column, row, InSouth);
        case 2:
            return KeyAt<2>(column, row, InSouth);
        case 3:
            return KeyAt<3>(column, row, InSouth);
        case 4:
            return KeyAt<4>(column, row, InSouth);
        case 5:
            return KeyAt<5>(column, row, InSouth);
        case 6:
            return KeyAt<6>(column, row, InSouth);
        case 7:
            return KeyAt<7>(column, row, InSouth);
        default:
            return KeyAt<8>(column, row, InSouth);
    }
}

uint64_t SheetId::ParentKey(uint64_t key, int scale) {
    // Below the 1:1 000 000 sheet: a 4-bit digit a finer scale, then the hemisphere.
    const int finerBits = 4 * (KeyLevels - scale);
    const uint64_t finer = ((uint64_t{1} << finerBits) - 1) << 1;
    return key & ~finer;
}

namespace {

// The column and row of the sheet of `Scale` whose key is `key`: the digits of
// each level from the 1:1 000 000 sheet down, the scale a constant.
template <int Scale>
void PlaceOfKey(uint64_t key, int32_t& column, int32_t& row) {
    key >>= 1;
    int32_t c = 0, r = 0;
    int32_t across = 1, up = 1;  // sheets of Scale in a 1:1 000 000 sheet, each way
    [&]<size_t... Level>(std::index_sequence<Level...>) {
        (([&] {
             constexpr int level = static_cast<int>(Level) + 1;
             const auto digits = static_cast<int32_t>((key >> 4 * (KeyLevels - level)) & 15u);
             c = c * AcrossOf(level) + (digits >> 2);
             r = r * UpOf(level) + (digits & 3);
             across *= AcrossOf(level);
             up *= UpOf(level);
         }()),
         ...);
    }
    (std::make_index_sequence<Scale>());
    key >>= 4 * KeyLevels;
    column = c + static_cast<int32_t>(key & 63u) * across;
    row = r + static_cast<int32_t>(key >> 6) * up;
}

}  // namespace

SheetId SheetId::FromListingKey(int scale, uint64_t key) {
    int32_t column = 0, row = 0;
    switch (scale) {
        case 0:
            PlaceOfKey<0>(key, column, row);
            break;
        case 1:
            PlaceOfKey<1>(key, column, row);
            break;
        case 2:
            PlaceOfKey<2>(key, column, row);
            break;
        case 3:
            PlaceOfKey<3>(key, column, row);
            break;
        case 4:
            PlaceOfKey<4>(key, column, row);
            break;
        case 5:
            PlaceOfKey<5>(key, column, row);
            break;
        case 6:
            PlaceOfKey<6>(key, column, row);
            break;
        case 7:
            PlaceOfKey<7>(key, column, row);
            break;
        default:
            PlaceOfKey<8>(key, column, row);
            break;
    }
    return At(scale, column, row, key & 1u);
}

SheetEdges SheetId::Bounds() const {
    const ScaleRule& rule = Rule();
    constexpr double unit = 1.0 / UnitsPerSecond;
    const double south = static_cast<double>(RowIndex) * rule.Height * unit;
    const double north = static_cast<double>(RowIndex + 1) * rule.Height * unit;
    const double west = static_cast<double>(ColumnIndex) * rule.Width * unit - HalfTurn;
    const double east = west + rule.Width * unit;
    if (InSouth)
        return {-north, west, -south, east};
    return {south, west, north, east};
}

void SheetId::RefuseParent(int scale) const {
    throw std::invalid_argument("scale index " + std::to_string(scale) + " is not coarser than " +
                                std::to_string(ScaleIndex));
}

std::vector<SheetId> SheetId::Children(int scale) const {
    if (scale < ScaleIndex || scale >= SheetScaleCount)
        throw std::invalid_argument("scale index " + std::to_string(scale) + " is not finer than " +
                                    std::to_string(ScaleIndex));
    if (scale == ScaleIndex)
        return {*this};
    std::vector<SheetId> children;
    const ScaleRule& next = Scales[ScaleIndex + 1];
    for (int c = 0; c < next.Columns; ++c)
        for (int r = 0; r < next.Rows; ++r) {
            const SheetId child(ScaleIndex + 1, ColumnIndex * next.Columns + c,
                                RowIndex * next.Rows + r, InSouth);
            const auto below = child.Children(scale);
            children.insert(children.end(), below.begin(), below.end());
        }
    return children;
}

bool SheetId::Step(bool poleward, SheetId& to) const {
    const int64_t height = Rule().Height;
    to = *this;
    if (poleward) {
        if ((RowIndex + 1) * height >= PoleUnits)
            return false;
        ++to.RowIndex;
    } else if (RowIndex > 0) {
        --to.RowIndex;
    } else {
        to.InSouth = !InSouth;  // the mirrored row across the equator
    }
    return true;
}

std::vector<SheetId> SheetId::Neighbours() const {
    std::vector<SheetId> around;
    around.reserve(8);
    const int32_t columns = ColumnsOf(ScaleIndex);
    // North first: toward the pole in the north, toward the equator in the south.
    SheetId north = *this, south = *this;
    const bool hasNorth = Step(!InSouth, north);
    const bool hasSouth = Step(InSouth, south);
    const auto row = [&](const SheetId& middle, bool withMiddle) {
        for (int d = -1; d <= 1; ++d) {
            if (d == 0 && !withMiddle)
                continue;
            SheetId sheet = middle;
            sheet.ColumnIndex = (ColumnIndex + d + columns) % columns;
            around.push_back(sheet);
        }
    };
    if (hasNorth)
        row(north, true);
    row(*this, false);
    if (hasSouth)
        row(south, true);
    return around;
}

}  // namespace sheetpick
