#pragma once
// Gauss–Krüger coordinates of SK-42 for a sheet's corners: the transverse
// Mercator projection of the sheets' ellipsoid in 6-degree zones, zone n
// around the central meridian 6n - 3 degrees (east of 180 for n > 30), scale
// 1 on it, x the northing from the equator, y the easting with the zone
// number in its millions plus 500 000 m (7 412 345.6 lies in zone 7), as
// PROJ's EPSG:28400 + n define them. Krüger's series to the sixth order in
// the third flattening (Karney 2011), exact to a millimetre within a zone.

#include "AreaCover.h"
#include "SheetId.h"

namespace sheetweb {

struct GaussKrugerPoint {
    double X;  // northing, metres (negative south of the equator)
    double Y;  // easting with the zone number, metres
};

// The zone a sheet is drawn in: the one of its 1:1 000 000 sheet.
int GaussKrugerZone(const sheetpick::SheetId& sheet);

// A position (arc-seconds of the sheets' datum) in zone `zone` (1..60).
GaussKrugerPoint GaussKruger(sheetpick::LatLon point, int zone);

}  // namespace sheetweb
