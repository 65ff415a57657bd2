#pragma once
// The sheet grid: how each scale cuts the earth into map sheets and what each
// sheet is called. Constants and integer rules only; no state.
//
// Edges are counted in grid units of half an arc-second, the largest unit
// that divides every edge (a 1:5 000 sheet is 112.5" wide):
//   latitude from the equator toward the pole, in each hemisphere alike;
//   shifted longitude x = longitude + 180 degrees, 0 <= x < 360 degrees, so
//   that x = 0 is the 180th meridian and x = 180 degrees is Greenwich.
// The sheets of one scale form a grid of columns (from x = 0 eastward) and
// rows (from the equator). The sheet in column c and row r covers
//   r * Height <= latitude < (r + 1) * Height,  c * Width <= x < (c + 1) * Width:
// a point on the south or west edge belongs to it, a point on the north or
// east edge to the neighbour. South of the equator the grid is the mirror
// image of the north, names included.
//
// How a name grows, scale by scale, on N-37-4-В-а-4 (55°45'N 37°37'E):
//   N-37            1:1 000 000  row N (52..56 degrees), zone 37 (36..42 degrees E)
//   N-37-А          1:500 000    1st of 4 in N-37, counted row by row from the north-west
//   N-37-II         1:200 000    2nd of 36 in N-37
//   N-37-4          1:100 000    4th of 144 in N-37
//   N-37-4-В        1:50 000     3rd of 4 in N-37-4 (south-west)
//   N-37-4-В-а      1:25 000     1st of 4 in N-37-4-В (north-west)
//   N-37-4-В-а-4    1:10 000     4th of 4 in N-37-4-В-а (south-east)
//   N-37-4-(180)    1:5 000      180th of 256 in N-37-4
//   N-37-4-(180-и)  1:2 000      9th of 9 in N-37-4-(180)
// Each part numbers the sheet inside the sheet of a coarser scale (its
// `Across` scale), whose name it follows. Names are code page 1251 bytes: the
// letters А Б В Г are C0..C3, а .. и are E0..E8.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheetpick {

inline constexpr int32_t UnitsPerSecond = 2;  // the grid unit is half an arc-second
inline constexpr int32_t ArcSecondsPerMinute = 60;
inline constexpr int32_t ArcSecondsPerDegree = 60 * ArcSecondsPerMinute;  // 3 600
inline constexpr int32_t HalfTurn = 180 * ArcSecondsPerDegree;            // 648 000 arc-seconds
inline constexpr int32_t FullTurn = 360 * ArcSecondsPerDegree;            // 1 296 000
inline constexpr int32_t QuarterTurn = 90 * ArcSecondsPerDegree;          // 324 000, the pole
inline constexpr int32_t GridTop = 92 * ArcSecondsPerDegree;  // 331 200, north edge of row W

// Degrees held as binary doubles (Python, QGIS, files read by OGR) into
// arc-seconds. A decimal such as 69°20' has no exact double, so the plain
// product lands a few 1e-11" to either side of the edge by chance
// (69.33333333333333 * 3600 = 249599.99999999997). The rule: a double that is
// the nearest double to a point of the half-second lattice (k / 7200 degrees)
// stands for that point exactly, and is k / 2 seconds; any other double is its
// rounded product. So the edges that DegreesOf gives for a sheet name that
// sheet again (a corner is its sheet's south-west corner), while a double
// anywhere else moves by less than 1e-10". Exact decimal text is read exactly
// elsewhere (CoordinateReader) and needs no such rule.
inline double ArcSecondsOfDegrees(double degrees) {
    constexpr double UnitsPerDegree = double(ArcSecondsPerDegree) * UnitsPerSecond;  // 7 200
    const double seconds = degrees * ArcSecondsPerDegree;
    const double units = std::nearbyint(seconds * UnitsPerSecond);
    // Only a product within a hair of the lattice can be one of its doubles;
    // the division decides it (correctly rounded, as DegreesOf makes them).
    if (std::fabs(seconds * UnitsPerSecond - units) < 1e-6 && units / UnitsPerDegree == degrees)
        return units / UnitsPerSecond;
    return seconds;
}

// Arc-seconds as degrees: the nearest double, so that a lattice point comes
// back through ArcSecondsOfDegrees unchanged. A zero is +0.
inline double DegreesOf(double seconds) {
    return seconds / ArcSecondsPerDegree + 0.0;
}

// How a part of a name writes the sheet's number n (0-based, row by row from
// the north-west) inside its `Across` sheet.
enum class Numbering : uint8_t {
    RowAndZone,     // "N-37": row letter, hyphen, zone (the 1:1 000 000 grid itself)
    CapitalLetter,  // "-А" "-Б" "-В" "-Г"
    SmallLetter,    // "-а" "-б" "-в" "-г"
    Decimal,        // "-1" .. "-144"
    Roman,          // "-I" .. "-XXXVI"
    ParenDecimal,   // "-(1)" .. "-(256)"
    ParenSmall,     // "-(256-а)" .. "-(256-и)": a letter inside the parentheses before it
};

struct ScaleRule {
    int32_t Denominator;
    const char* Title;  // as printed above a list of names, e.g. "1 : 10 000"
    int32_t Height;     // extent in latitude, grid units
    int32_t Width;      // extent in shifted longitude, grid units
    int Columns;        // block of these sheets inside a sheet of the next coarser scale
    int Rows;           // (for 1:1 000 000: zones and rows of the whole grid)
    int Across;         // the scale whose sheet the number counts across
    Numbering Rule;
};

// Index 0 is 1:1 000 000, index 6 is 1:10 000: the seven scales of the tree
// of chosen sheets, in the order every list of them runs. 1:5 000 and
// 1:2 000 follow as 7 and 8.
inline constexpr int ScaleCount = 7;
inline constexpr int SheetScaleCount = 9;
inline constexpr std::array<ScaleRule, SheetScaleCount> Scales{{
    {1'000'000, "1 : 1 000 000", 28'800, 43'200, 60, 23, 0, Numbering::RowAndZone},
    {500'000, "1 : 500 000", 14'400, 21'600, 2, 2, 0, Numbering::CapitalLetter},
    {200'000, "1 : 200 000", 4'800, 7'200, 3, 3, 0, Numbering::Roman},
    {100'000, "1 : 100 000", 2'400, 3'600, 2, 2, 0, Numbering::Decimal},
    {50'000, "1 : 50 000", 1'200, 1'800, 2, 2, 3, Numbering::CapitalLetter},
    {25'000, "1 : 25 000", 600, 900, 2, 2, 4, Numbering::SmallLetter},
    {10'000, "1 : 10 000", 300, 450, 2, 2, 5, Numbering::Decimal},
    {5'000, "1 : 5 000", 150, 225, 2, 2, 3, Numbering::ParenDecimal},
    {2'000, "1 : 2 000", 50, 75, 3, 3, 7, Numbering::ParenSmall},
}};

inline constexpr int ZoneCount = Scales[0].Columns;  // 60
inline constexpr int RowCount = Scales[0].Rows;      // 23

// Whole arc-seconds of a scale's edges, for the seven scales whose edges are whole.
constexpr int32_t SecondsHigh(int scale) {
    return Scales[scale].Height / UnitsPerSecond;
}
constexpr int32_t SecondsWide(int scale) {
    return Scales[scale].Width / UnitsPerSecond;
}

// Sheets of `scale` across one sheet of its `Across` scale, in a row and in a column.
constexpr int PerRow(int scale) {
    return Scales[Scales[scale].Across].Width / Scales[scale].Width;
}
constexpr int PerColumn(int scale) {
    return Scales[Scales[scale].Across].Height / Scales[scale].Height;
}

// Sheets of `scale` in a whole turn of longitude, and rows from the equator
// to the north edge of row W.
constexpr int32_t ColumnsOf(int scale) {
    return FullTurn * UnitsPerSecond / Scales[scale].Width;
}
constexpr int32_t RowsOf(int scale) {
    return GridTop * UnitsPerSecond / Scales[scale].Height;
}

// Longitudes. A longitude (arc-seconds, or degrees with turn = 360) moved by
// whole turns to lie within half a turn of `near`: the form a vertex takes
// when the leg from `near` to it runs the short way round (one exactly half a
// turn away goes to the turn farther from `lon`'s own, as std::round has it).
inline double NearestTurn(double lon, double near, double turn = FullTurn) {
    const double turns = std::round((lon - near) / turn);
    return turns == 0 ? lon : lon - turn * turns;
}

// A longitude folded into -180 < lon <= 180 degrees (arc-seconds).
double FoldLongitude(double lon);

// Row n of the 1:1 000 000 grid (from 1 at the equator) is RowLetters[n - 1].
inline constexpr std::string_view RowLetters = "ABCDEFGHIJKLMNOPQRSTUVW";

// RomanNumerals[n] for n = 1..36; index 0 is unused.
inline constexpr std::array<std::string_view, 37> RomanNumerals{
    "",    "I",    "II",    "III",    "IV",    "V",    "VI",   "VII",   "VIII",   "IX",
    "X",   "XI",   "XII",   "XIII",   "XIV",   "XV",   "XVI",  "XVII",  "XVIII",  "XIX",
    "XX",  "XXI",  "XXII",  "XXIII",  "XXIV",  "XXV",  "XXVI", "XXVII", "XXVIII", "XXIX",
    "XXX", "XXXI", "XXXII", "XXXIII", "XXXIV", "XXXV", "XXXVI"};

// Letters in number order, code page 1251: А Б В Г, and а б в г д е ж з и.
inline constexpr std::string_view CapitalLetters = "\xC0\xC1\xC2\xC3";
inline constexpr std::string_view SmallLetters = "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8";

// Number (0-based, row by row from the north-west) of the sheet at (column,
// row) of `scale`'s grid inside the sheet of its `Across` scale that holds it.
constexpr int NumberInAcross(int scale, int32_t column, int32_t row) {
    const int perRow = PerRow(scale), perColumn = PerColumn(scale);
    return column % perRow + perRow * (perColumn - 1 - row % perColumn);
}

// A decimal number without sign or leading zero, 1..limit, as a name writes
// zones and numbers; 0 if `part` is none.
int ReadDecimal(std::string_view part, int limit);

// Appends to `name` the part that names the sheet at (column, row) of
// `scale`'s grid. `name` must hold the name of the sheet of the `Across`
// scale that contains it; for 1:1 000 000 it is empty.
void AppendNamePart(std::string& name, int scale, int32_t column, int32_t row);

// The number (0-based, as NumberInAcross) that `part` gives a sheet of `scale`
// inside its `Across` sheet, or -1 if `part` is no such number. `part` is the
// text between two hyphens, parentheses removed.
int ReadNamePart(int scale, std::string_view part);

}  // namespace sheetpick
