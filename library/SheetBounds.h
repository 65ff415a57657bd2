#pragma once
// From a sheet's name back to the sheet: the naming rules of SheetGrid.h run
// in reverse. Take N-37-4-В-а-4 apart:
//   N-37    row N (14th from the equator), zone 37   S 187 200  W 129 600 (36°E)
//   -4      4th of 144 in N-37: column 3, 1st row from the north edge
//   -В      south-west quarter of N-37-4
//   -а      north-west quarter of N-37-4-В
//   -4      south-east quarter of N-37-4-В-а      S 200 700  W 135 225
// and the sheet covers 200 700 <= latitude < 200 850 and
// 135 225 <= longitude < 135 450, in arc-seconds.
//
// Round trip: for every sheet, the tree names any point inside these bounds,
// south and west edges included, with exactly this name.

#include <cstdint>
#include <string>
#include <string_view>

struct TSheetBounds {
    std::string Name;  // as the tree spells it, code page 1251
    int Scale;         // index into Scales: 0 = 1:1 000 000 ... 6 = 1:10 000
    // Whole arc-seconds. Latitudes run from the equator, 0 <= South < North
    // <= 331 200 (the top row W reaches 92 degrees, past the pole); longitudes
    // are east of Greenwich, -648 000 <= West < East <= 648 000.
    int32_t South, West, North, East;
};

// The scale and edges of the sheet `name`. The name is read in code page 1251
// or in UTF-8, and a Latin A, B or a may stand for the quadrant letters
// А, В and а that it looks like. Throws std::invalid_argument, saying what is
// wrong, for anything that is not the name of a sheet.
TSheetBounds SheetBounds(std::string_view name);
