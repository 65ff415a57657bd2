#pragma once
// The base map under the sheets: the countries of Natural Earth (1:10m,
// public domain), from the GeoPackage that Debian's qgis-common installs,
// read through geo/ like any other file. Drawn for orientation only, so its
// coordinates stay in WGS 84 (the hundred metres or so between it and the
// sheets' datum do not show at the scales it is drawn at), and vertices
// closer than a few seconds of arc are dropped.

#include <QPainterPath>
#include <QString>

namespace map {

inline constexpr const char* WorldMapFile = "/usr/share/qgis/resources/data/world_map.gpkg";

// The outlines of the countries in `file` (layer "countries") as one path in
// scene coordinates (x = longitude, y = -latitude, arc-seconds, longitudes
// from -180 to 180 degrees). Empty when the file is missing or unreadable.
QPainterPath ReadBaseMap(const QString& file);

// The base map of WorldMapFile, read once on first use.
const QPainterPath& WorldBaseMap();

}  // namespace map
