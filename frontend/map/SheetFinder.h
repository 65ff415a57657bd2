#pragma once
// Finding a sheet by its name and describing it: the name read by the core
// (sheetpick::ParseIssued, any spelling it takes: lowercase, Latin look-alike
// letters, the southern mark), its corners in degrees and in Gauss-Krüger
// coordinates of its zone (SK-42, through geo/: EPSG:4284 to EPSG:284xx),
// its neighbours, its parent and its children.

#include <QPointF>
#include <QString>
#include <array>
#include <optional>

#include "IssuedSheets.h"
#include "SheetId.h"

namespace map {

// The issued sheet named `typed` (UTF-8 text as the user typed it). Throws
// std::runtime_error with a Russian message for a name the core does not read.
sheetpick::IssuedSheet FindSheet(const QString& typed);

// A sheet's corners north-west, north-east, south-east, south-west as
// Gauss-Krüger x (northing) and y (easting, the zone number in front) in
// metres, in the 6-degree zone of the sheet's middle; none for a zone that
// has no EPSG code (zone 1, and 180 degrees to 174 west).
struct GaussKruger {
    int Zone;
    std::array<QPointF, 4> Corners;  // x = northing, y = easting
};
std::optional<GaussKruger> GaussKrugerCorners(const sheetpick::SheetEdges& edges);

// The sheet's name with the southern mark when `southMark`.
QString WrittenName(const sheetpick::SheetId& sheet, bool southMark = true);
QString WrittenName(const sheetpick::IssuedSheet& sheet, bool southMark = true);

// Several lines for the user: name, edges in degrees, corners in
// Gauss-Krüger, neighbours, parent and children (the next scale's).
QString Describe(const sheetpick::IssuedSheet& sheet, bool southMark = true);

// Arc-seconds as the map writes them, hemispheres as the graticule does:
// 55°45'00" с.ш., 37°33'45" в.д.
QString WrittenDms(double arcSeconds, bool latitude);

}  // namespace map
