#pragma once
// Cutting a line into coordinates (in RequestCutter.cpp): its fields, the
// pairing of coordinates into the ends of a request, and the choice among
// the ways a line of marked fields can be cut, refusing a line that reads
// two ways. Internal to the core, not installed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CoordinateReader.h"

namespace sheetpick::reading {

struct Span {
    size_t Begin, End;
    bool CommaBefore;  // a comma stands between this field and the one before
};

inline std::string_view Text(std::string_view line, Span span) {
    return line.substr(span.Begin, span.End - span.Begin);
}

// Fields between blanks and commas; a comma stands between two fields.
// Throws ReadError for an empty field or too many fields.
std::vector<Span> Fields(std::string_view line);

// Why `count` coordinates in `line` make no request.
std::string CountMessage(size_t count, std::string_view line);

// Coordinates (read from `texts`) made into a request, two to an end;
// empty, or why not.
std::string MakeRequest(const std::vector<Coordinate>& coordinates,
                        const std::vector<std::string_view>& texts, const ReaderOptions& options,
                        Request& request);

// The reading of a line whose fields carry marks or hemisphere letters: the
// fields are cut into 2 or 4 coordinates in every way that gives each a
// valid reading (see ReadRequest in CoordinateReader.h for the rule). Throws
// ReadError.
Request ReadMarkedLine(std::string_view line, const std::vector<Span>& fields,
                       const ReaderOptions& options);

}  // namespace sheetpick::reading
