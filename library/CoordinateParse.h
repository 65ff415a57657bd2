#pragma once
// The reading of one coordinate (in CoordinateReader.cpp) as the cutting of
// a line into coordinates (RequestCutter.cpp) needs it: what it found
// besides the value, and numbers standing apart read as the parts of one
// coordinate. Internal to the core, not installed.

#include <cstddef>
#include <string_view>

#include "CoordinateReader.h"

namespace sheetpick::reading {

struct Hemisphere {
    Axis Kind = Axis::Unknown;
    bool Negative = false;
};

// A hemisphere letter N S E W (either case), or с.ш. ю.ш. в.д. з.д. with
// or without their dots, in either case, at `pos`; advances past it. Kind
// Unknown if there is none.
Hemisphere TakeHemisphere(std::string_view text, size_t& pos);

// What the reading of one coordinate found besides its value.
struct Parsed {
    Coordinate Value;
    bool DegreesMarked = false;  // its first part is marked as degrees (° d or a colon)
    bool FirstIsDegrees = false;
};

// One coordinate. With `blankParts`, numbers without marks that stand apart
// are the successive parts of one coordinate ("N 55 45 30"), which only a
// hemisphere letter can make plain: without one it is refused. Throws
// ReadError.
Parsed ParseCoordinate(std::string_view token, bool blankParts);

}  // namespace sheetpick::reading
