#pragma once
// Requests written in ISO 6709 (in Iso6709.cpp). Internal to the core, not
// installed.

#include <string_view>
#include <vector>

#include "CoordinateReader.h"

namespace sheetpick::reading {

// The request in `fields` when they are ISO 6709, one field a point
// ("+55.75+037.62", "+554500+0373700+120/"), two a segment, latitude first
// whatever the options say; false, `request` untouched, when they are not.
// Throws ReadError for a point outside -90..90 degrees of latitude or
// -180..180 of longitude.
bool ReadIsoRequest(const std::vector<std::string_view>& fields, Request& request);

}  // namespace sheetpick::reading
