#pragma once
// A sheet's identity: its scale, and its column and row in that scale's grid
// (see SheetGrid.h), with the hemisphere it lies in. Everything else about a
// sheet follows from these: its name, its edges, the sheets that hold it, the
// sheets it holds and the sheets around it.
//
// Take N-37-4-В-а-4 apart:
//   N-37     row N (13 from the equator), zone 37 (column 36 from 180°W)
//   -4       4th of 144 in N-37: 1st row from the north edge, 4th column
//   -В       3rd of 4 in N-37-4: south-west
//   -а       1st of 4 in N-37-4-В: north-west
//   -4       4th of 4 in N-37-4-В-а: south-east
// and the sheet is column 3 481, row 1 338 of the 1:10 000 grid: it covers
// 55°45' <= latitude < 55°47'30" and 37°33'45" <= longitude < 37°37'30".
//
// Round trips: Parse(id.Name()) == id for every northern sheet,
// Parse(id.MarkedName()) == id for every sheet, and Containing(scale, lat,
// lon) for a point inside id.Bounds(), south and west edges included, is id.
//
// South of the equator the names repeat those of the north. The southern
// mark " (Ю.П.)" after a name keeps the two apart where one list holds both.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SheetGrid.h"

namespace sheetpick {

// A sheet's edges in arc-seconds (whole or half). Latitudes are signed,
// south negative; longitudes east of Greenwich, -648 000 <= West < East <=
// 648 000. A sheet of row W reaches 92 degrees, past the pole.
struct SheetEdges {
    double South, West, North, East;
};

// ceil(2^32 / d) for d, the sheets of the finer scale `fine` across ([0]) and
// up ([1]) one of `coarse`: HolderReciprocals[k][coarse][fine]. For n and d
// below 2^16, as the grid's columns and rows are, n / d is (n * it) >> 32:
// the error, below d, times n stays below 2^32.
inline constexpr auto HolderReciprocals = [] {
    std::array<std::array<std::array<uint64_t, SheetScaleCount>, SheetScaleCount>, 2> reciprocal{};
    for (int coarse = 0; coarse < SheetScaleCount; ++coarse)
        for (int fine = coarse; fine < SheetScaleCount; ++fine)
            for (int k = 0; k < 2; ++k) {
                const auto d =
                    static_cast<uint64_t>(k == 0 ? Scales[coarse].Width / Scales[fine].Width
                                                 : Scales[coarse].Height / Scales[fine].Height);
                reciprocal[static_cast<size_t>(k)][static_cast<size_t>(coarse)]
                          [static_cast<size_t>(fine)] = ((uint64_t{1} << 32) + d - 1) / d;
            }
    return reciprocal;
}();
static_assert(ColumnsOf(SheetScaleCount - 1) < (1 << 16) &&
              RowsOf(SheetScaleCount - 1) < (1 << 16));

// Each scale's columns and rows, looked up: a sheet is checked every time one is made.
inline constexpr auto GridColumns = [] {
    std::array<int32_t, SheetScaleCount> columns{};
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        columns[static_cast<size_t>(scale)] = ColumnsOf(scale);
    return columns;
}();
inline constexpr auto GridRows = [] {
    std::array<int32_t, SheetScaleCount> rows{};
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        rows[static_cast<size_t>(scale)] = RowsOf(scale);
    return rows;
}();

// The southern mark, in code page 1251: " (Ю.П.)".
inline constexpr std::string_view SouthMark = " (\xDE.\xCF.)";
inline constexpr std::string_view SouthMarkUtf8 = " (\xD0\xAE.\xD0\x9F.)";  // the same in UTF-8

class SheetId {
public:
    // The 1:1 000 000 sheet in column 0 and row 0: a place to put a sheet in.
    SheetId() : SheetId(0, 0, 0, false) {}

    // The sheet of `scale` that holds the point: a point on the sheet's south
    // or west edge belongs to it. South of the equator the point is mirrored
    // (its latitude taken by its absolute value), as the tree does, and the
    // sheet is marked southern. Arc-seconds; any finite longitude, latitude
    // within -90..90 degrees; throws std::invalid_argument otherwise.
    static SheetId Containing(int scale, double latSeconds, double lonSeconds);

    // The sheet in `column` (0 at 180 degrees west) and `row` (0 at the
    // equator) of `scale`'s grid. Throws std::out_of_range off the grid.
    static SheetId At(int scale, int32_t column, int32_t row, bool southern = false) {
        if (scale < 0 || scale >= SheetScaleCount || column < 0 ||
            column >= GridColumns[static_cast<size_t>(scale)] || row < 0 ||
            row >= GridRows[static_cast<size_t>(scale)])
            RefuseAt(scale, column, row);
        return SheetId(scale, column, row, southern);
    }

    // The sheet named `name`, in code page 1251 or UTF-8, at any scale, in
    // any spelling SheetNameSpelling (CodePage.h) takes: lowercase, a Cyrillic
    // look-alike of the row letter, the Latin A and a for the Cyrillic А and
    // а, any dash or a minus sign between the parts. A Latin B is refused: it
    // is В by its look but Б as transliterated.
    // A southern mark at the end, "(Ю.П.)", "(ЮП)" or "(ю.п.)" with or
    // without a space before it, gives the southern sheet of that name.
    // Throws std::invalid_argument saying what is wrong.
    static SheetId Parse(std::string_view name);

    int Scale() const { return ScaleIndex; }
    int32_t Column() const { return ColumnIndex; }
    int32_t Row() const { return RowIndex; }
    bool Southern() const { return InSouth; }
    const ScaleRule& Rule() const { return Scales[ScaleIndex]; }

    // The name in code page 1251, exactly as the tree spells it.
    std::string Name() const;
    // Appends the name to `out`, in code page 1251 or in UTF-8.
    void AppendName(std::string& out, bool utf8) const;
    // The name followed by the southern mark for a southern sheet.
    std::string MarkedName() const;
    SheetEdges Bounds() const;

    // The sheet of a coarser (or the same) scale that holds this one.
    SheetId Parent(int scale) const {
        if (scale < 0 || scale > ScaleIndex)
            RefuseParent(scale);
        // Divided by multiplying, as a sheet is named or listed by its holders.
        const auto divide = [](int32_t n, uint64_t reciprocal) {
            return static_cast<int32_t>((static_cast<uint64_t>(n) * reciprocal) >> 32);
        };
        return SheetId(scale, divide(ColumnIndex, HolderReciprocals[0][scale][ScaleIndex]),
                       divide(RowIndex, HolderReciprocals[1][scale][ScaleIndex]), InSouth);
    }
    // The sheets of a finer (or the same) scale inside this one, in the
    // tree's order: columns from the west, each from the equator, and depth
    // first through the scales between.
    std::vector<SheetId> Children(int scale) const;
    // The sheets around this one, in the order north-west, north, north-east,
    // west, east, south-west, south, south-east, across every boundary: the
    // 180th meridian, and the equator into the mirrored sheets of the other
    // hemisphere. None beyond the pole: a sheet whose north edge reaches 90
    // degrees has no northern neighbours, so the list may hold fewer than eight.
    std::vector<SheetId> Neighbours() const;

    // Whether this sheet comes before `other`, of the same scale, in the
    // tree's lists: by the 1:1 000 000 sheet (rows from the equator, then
    // zones from 180 degrees west), then at each finer scale by column from
    // the west and row from the equator, as the tree walks its children; the
    // 1:5 000 and 1:2 000 sheets as children of their 1:10 000 sheet. A
    // northern sheet comes before the southern one of the same name.
    bool ListedBefore(const SheetId& other) const;

    // The sheet's place in that order as one number, computed once: for two
    // sheets of one scale, a.ListingKey() < b.ListingKey() exactly when
    // a.ListedBefore(b). FromListingKey(scale, key) gives the sheet back.
    uint64_t ListingKey() const;
    static SheetId FromListingKey(int scale, uint64_t key);
    // The key of the sheet of the coarser (or the same) `scale` that holds
    // the sheet whose key is `key`: Parent(scale).ListingKey(), taken from
    // the key alone (the finer scales' digits cleared).
    static uint64_t ParentKey(uint64_t key, int scale);

    friend bool operator==(const SheetId&, const SheetId&) = default;
    friend auto operator<=>(const SheetId&, const SheetId&) = default;

private:
    SheetId(int scale, int32_t column, int32_t row, bool southern)
        : ScaleIndex(static_cast<int8_t>(scale)),
          InSouth(southern),
          ColumnIndex(column),
          RowIndex(row) {}
    [[noreturn]] void RefuseParent(int scale) const;
    [[noreturn]] static void RefuseAt(int scale, int32_t column, int32_t row);
    // The sheet one row toward the pole (poleward) or toward the equator,
    // across the equator into the other hemisphere; false beyond the pole.
    bool Step(bool poleward, SheetId& to) const;

    int8_t ScaleIndex;
    bool InSouth;
    int32_t ColumnIndex;
    int32_t RowIndex;
};

// The names of the sheets of every scale from 1:1 000 000 down to `sheet`'s
// own that hold it: names[s] for scale s, each built on the name of the sheet
// its part counts across. `names` must hold sheet.Scale() + 1 strings; their
// storage is reused, so a caller naming many points allocates once.
void NameChain(const SheetId& sheet, std::span<std::string> names);

}  // namespace sheetpick
