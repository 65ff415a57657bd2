#pragma once
// Reading requests: one line of text holds a point (two coordinates) or a
// segment (four), latitude first unless told otherwise, separated by white
// space or by commas. A coordinate is written as people write it:
//   55°45'30.25"N   55d45'30.25"   55:45:30.25   55.758403   -43.2   N55.75
//   55°45′30″ с.ш.  37°37' в.д.    55° 45' 30" N   (spaces between parts)
// Hemisphere letters N S E W, or с.ш. ю.ш. в.д. з.д., stand before or after
// the number and say which coordinate it is, whatever the order.
//
// Every failure is a ReadError whose message quotes the offending text.

#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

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
};

// The request on one line, comments and surrounding blanks already removed.
// Throws ReadError.
Request ReadRequest(std::string_view line, const ReaderOptions& options);

// The line without a "#" comment and without blanks (and a carriage return)
// at either end; empty for a line that holds no request.
std::string_view RequestText(std::string_view line);

}  // namespace cli
