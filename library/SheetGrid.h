#pragma once
// The sheet grid: how the seven scales cut the earth into map sheets and what
// each sheet is called. Constants and integer rules only; no state.
//
// Coordinates are whole arc-seconds in 32-bit signed integers:
//   latitude  phi: 0 at the equator toward the pole, 0 <= phi < 331 200 (92 degrees);
//   shifted longitude x: longitude + 180 degrees, 0 <= x < 1 296 000, so that
//   x = 0 is the 180th meridian and x = 648 000 is Greenwich.
// A sheet with south edge S and west edge W covers S <= phi < S + height and
// W <= x < W + width: a point on the south or west edge belongs to it, a point
// on the north or east edge to the neighbour.
//
// How a name grows, scale by scale, on N-37-4-В-а-4 (55°45'N 37°37'E):
//   N-37            1:1 000 000  row N (52..56 degrees), zone 37 (36..42 degrees E)
//   N-37-А          1:500 000    north-west quarter of N-37
//   N-37-II         1:200 000    2nd of 36, numbered row by row from the north-west
//   N-37-4          1:100 000    4th of 144, numbered across all of N-37 likewise
//   N-37-4-В        1:50 000     south-west quarter of N-37-4
//   N-37-4-В-а      1:25 000     north-west quarter of N-37-4-В
//   N-37-4-В-а-4    1:10 000     south-east quarter of N-37-4-В-а
// The 1:200 000 and 1:100 000 names are built on the 1:1 000 000 name, the
// other quarters on their parent's name. Names are code page 1251 bytes: the
// quadrant letters are Cyrillic (А Б В Г = C0..C3, а б в г = E0..E3).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t ArcSecondsPerDegree = 3600;
inline constexpr int32_t HalfTurn = 180 * ArcSecondsPerDegree;    // 648 000
inline constexpr int32_t FullTurn = 360 * ArcSecondsPerDegree;    // 1 296 000
inline constexpr int32_t QuarterTurn = 90 * ArcSecondsPerDegree;  // 324 000, the pole
inline constexpr int32_t GridTop = 92 * ArcSecondsPerDegree;      // 331 200, north edge of row W

inline constexpr int ScaleCount = 7;

// How a sheet's name adds to the text its parent hands down.
enum class NameRule : uint8_t {
    RowAndZone,       // "N-37": row letter, hyphen, zone
    CapitalQuadrant,  // "-А" "-Б" "-В" "-Г"
    SmallQuadrant,    // "-а" "-б" "-в" "-г"
    DigitQuadrant,    // "-1" "-2" "-3" "-4"
    RomanNumber,      // "-I" .. "-XXXVI", numbered across the 1:1 000 000 sheet
    DecimalNumber,    // "-1" .. "-144", numbered across the 1:1 000 000 sheet
};

struct ScaleRule {
    int32_t Denominator;
    const char* Title;  // as printed above a list of names, e.g. "1 : 10 000"
    int32_t Height;     // extent in latitude, arc-seconds
    int32_t Width;      // extent in shifted longitude, arc-seconds
    int Columns;        // block of these sheets inside the parent sheet
    int Rows;           // (for 1:1 000 000: zones and rows of the whole grid)
    NameRule Rule;
};

// Index 0 is 1:1 000 000, index 6 is 1:10 000; every list of scales in the
// system runs in this order.
inline constexpr std::array<ScaleRule, ScaleCount> Scales{{
    {1'000'000, "1 : 1 000 000", 14'400, 21'600, 60, 23, NameRule::RowAndZone},
    {500'000, "1 : 500 000", 7'200, 10'800, 2, 2, NameRule::CapitalQuadrant},
    {200'000, "1 : 200 000", 2'400, 3'600, 3, 3, NameRule::RomanNumber},
    {100'000, "1 : 100 000", 1'200, 1'800, 2, 2, NameRule::DecimalNumber},
    {50'000, "1 : 50 000", 600, 900, 2, 2, NameRule::CapitalQuadrant},
    {25'000, "1 : 25 000", 300, 450, 2, 2, NameRule::SmallQuadrant},
    {10'000, "1 : 10 000", 150, 225, 2, 2, NameRule::DigitQuadrant},
}};

inline constexpr int ZoneCount = Scales[0].Columns;  // 60
inline constexpr int RowCount = Scales[0].Rows;      // 23

// Row n of the 1:1 000 000 grid (from 1 at the equator) is RowLetters[n - 1].
inline constexpr std::string_view RowLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// RomanNumerals[n] for n = 1..36; index 0 is unused.
inline constexpr std::array<std::string_view, 37> RomanNumerals{
    "",    "I",    "II",    "III",    "IV",    "V",    "VI",   "VII",   "VIII",   "IX",
    "X",   "XI",   "XII",   "XIII",   "XIV",   "XV",   "XVI",  "XVII",  "XVIII",  "XIX",
    "XX",  "XXI",  "XXII",  "XXIII",  "XXIV",  "XXV",  "XXVI", "XXVII", "XXVIII", "XXIX",
    "XXX", "XXXI", "XXXII", "XXXIII", "XXXIV", "XXXV", "XXXVI"};

// Quadrant marks by k = column + 2 * row - 3: south-west, south-east, north-west, north-east.
inline constexpr std::array<std::string_view, 4> CapitalQuadrantMarks{"-\xC2", "-\xC3", "-\xC0",
                                                                      "-\xC1"};
inline constexpr std::array<std::string_view, 4> SmallQuadrantMarks{"-\xE2", "-\xE3", "-\xE0",
                                                                    "-\xE1"};
inline constexpr std::array<std::string_view, 4> DigitQuadrantMarks{"-3", "-4", "-1", "-2"};

// The name of the 1:1 000 000 sheet in zone 1..60 and row 1..23: "N-37".
std::string SheetName1000(int zone, int row);

// The name of a sheet of scale `scale` (1..6) placed at (column, row) of its
// parent's block, its own edges being (west, south). `handedDown` is the
// parent's name, or the 1:1 000 000 name for the numbered scales.
std::string ChildSheetName(int scale, std::string_view handedDown, int32_t west, int32_t south,
                           int column, int row);

// True where a scale's names are built on the 1:1 000 000 name rather than on
// the parent's own name.
constexpr bool IsNumbered(NameRule rule) {
    return rule == NameRule::RomanNumber || rule == NameRule::DecimalNumber;
}
