#pragma once
// Gauss–Krüger input (--gk): lines of x (northing) and y (easting with the
// zone number in its millions, as surveyors write it: 6181234.50 7412345.60
// lies in zone 7) in SK-42's 6-degree zones, taken into the sheets' datum
// through PROJ. Zone n is EPSG:28400 + n, Pulkovo 1942 / Gauss-Kruger zone n,
// around the central meridian 6n - 3 degrees (east of 180 degrees for n > 30);
// PROJ knows zones 2 to 32. A zone is taken wherever its projection converts,
// past its edges too (surveys keep whole regions in one zone); a position
// past the zone's overlap is noticed once a run.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CoordinateReader.h"
#include "Crs.h"

namespace cli {

class GaussKrugerReader {
public:
    // `sheetCrs`: the sheets' datum (by default SK-42 itself).
    explicit GaussKrugerReader(std::string sheetCrs = sheetpick::geo::DefaultSheetCrs);

    // A point (x y) or a segment (x y x y), blanks or commas between the
    // numbers, metres. Throws ReadError for what is not such a line (with a
    // word on the decimal comma where the line holds one), for a zone PROJ has
    // no system for, and for a position the projection cannot convert.
    sheetpick::Request Read(std::string_view line);

    // What to tell the user since the last call, each kind once a run.
    std::vector<sheetpick::geo::Notice> TakeNotices();

    // One point: latitude and longitude in arc-seconds of the sheets' datum.
    sheetpick::LatLon Point(double x, double y);

private:
    // A point in the zone its y names, and how far past the zone's edge it
    // lies (negative inside); its notices not yet said.
    struct Located {
        int Zone = 0;
        sheetpick::LatLon Point;
        double PastDegrees = 0;
        std::vector<sheetpick::geo::Notice> Notices;
    };
    Located Locate(double x, double y);
    sheetpick::Request ReadNumbers(std::string_view line);
    std::string SheetCrs;
    std::vector<sheetpick::geo::Notice> Notices;
    bool Said[sheetpick::geo::Notice::KindCount] = {};
    std::map<int, std::unique_ptr<sheetpick::geo::TypedCoordinates>> Zones;
};

}  // namespace cli
