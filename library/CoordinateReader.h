#pragma once
// Reading requests: one line of text holds a point (two coordinates) or a
// segment (four), latitude first unless told otherwise, separated by white
// space or by commas. A coordinate is written as people write it:
//   55°45'30.25"N   55d45'30.25"   55d45'30s   55:45:30.25   55.758403   -43.2
//   N55.75   55°45′30″ с.ш.   37°37' в.д.   55° 45' 30" N   N 55 45.5
// Hemisphere letters N S E W, or с.ш. ю.ш. в.д. з.д., stand before or after
// the number and say which coordinate it is, whatever the order. A small s
// right after seconds marks them (55d45'30s); after a first number it is
// South (55.75s); after a number that could be minutes or seconds (55d45s)
// it is refused.
//
// How a line is cut into coordinates:
//  - Bare numbers (a sign, digits, a decimal point) are each a coordinate in
//    degrees: two make a point, four a segment ("55 45 37 37" is a segment,
//    never 55°45' 37°37'). Any other count is refused: three numbers or more
//    might be degrees, minutes and seconds of fewer coordinates, which no
//    rule can tell apart.
//  - Otherwise the fields are cut in every way into coordinates that can
//    each be read (numbers standing apart without marks are the parts of one
//    coordinate only under a hemisphere letter, and a coordinate begins with
//    its degrees). The cuts in which every coordinate carries a hemisphere
//    letter or a degree sign decide, if there are any; otherwise all cuts do.
//    They must all give one and the same point or segment; a line that could
//    also be one or three coordinates, or two different requests, is refused
//    with the readings named: "N55° 45' E37° 37'" and "51 30 N 0 30 W" are
//    points, "55 N 37" and "N55 37" are refused.
//  - ISO 6709: "+55.75+037.62", "+554500+0373700/" (a height and the closing
//    slash may be given), one field a point, two a segment; latitude first
//    whatever LongitudeFirst says.
//
// Every failure is a ReadError whose message quotes the offending text, its
// control characters escaped.

#include <stdexcept>
#include <string>
#include <string_view>

namespace sheetpick {

class ReadError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

enum class Axis { Unknown, Latitude, Longitude };

struct Coordinate {
    double ArcSeconds = 0;      // signed: north and east positive
    Axis Kind = Axis::Unknown;  // what a hemisphere letter says it is
};

// One coordinate in degrees, minutes and seconds. Minutes and seconds below
// 60; only the last part may have decimals. Throws ReadError.
Coordinate ReadCoordinate(std::string_view text);

struct ReaderOptions {
    bool LongitudeFirst = false;  // -w: longitude, then latitude
    bool ArcSeconds = false;      // plain numbers of arc-seconds, passed on as they are
};

struct Request {
    int Ends = 0;            // 1 for a point, 2 for a segment
    double Lat[2] = {0, 0};  // arc-seconds, north positive
    double Lon[2] = {0, 0};  // arc-seconds, east positive

    // Index of the far end: a point is a segment whose ends coincide.
    int Far() const { return Ends - 1; }
};

// The request on one line, comments and surrounding blanks already removed.
// Throws ReadError.
Request ReadRequest(std::string_view line, const ReaderOptions& options);

// The line without a "#" comment and without blanks (and a carriage return)
// at either end; empty for a line that holds no request.
std::string_view RequestText(std::string_view line);

}  // namespace sheetpick
