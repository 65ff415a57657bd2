#pragma once
// Sheets in, layers out: writes the chosen sheets and the input they came from
// as GIS layers through OGR (GeoPackage, Shapefile, KML, GeoJSON, FlatGeobuf,
// CSV, or any driver GDAL can create).
//
// Two layers: `sheets`, a polygon per sheet with its name (UTF-8), scale
// ("1:10 000"), denominator, the input's layer, id and line, and its edges
// south, west, north, east in degrees of the sheets' datum; and `input`, the
// input geometry with its layer, id and line. Formats that hold one layer a
// file (Shapefile, GeoJSON, FlatGeobuf, CSV) get the input beside the sheets:
// out.shp and out_input.shp.
//
// Geometry is in the sheets' datum, or in the CRS asked for; GeoJSON always in
// WGS 84 (RFC 7946). A sheet's edges get a vertex at least every 3'45" before
// any transformation, so its outline stays right in another datum or
// projection.
//
// Replacing: everything is written beside the target first and renamed over
// it only when complete, so a failed write leaves an earlier file as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "AreaCover.h"

namespace sheetpick::geo {

struct SheetRecord {
    std::string Name;  // UTF-8
    int Denominator;
    double South, West, North, East;  // arc-seconds, latitude signed
    std::string InputLayer, InputId;  // of the input it came from
    int64_t InputLine = 0;            // of a typed or text input; 0: none
};

struct InputRecord {
    std::string Layer, Id;
    int64_t Line = 0;
    std::vector<LatLon> Points;
    std::vector<std::vector<LatLon>> Routes;
    std::vector<AreaPolygon> Areas;
};

struct WriteOptions {
    std::string Path;
    std::string Driver;    // OGR driver name; empty: from the file name
    std::string SheetCrs;  // as the user gave it; the data are in this datum
    std::string ToCrs;     // empty: the sheets' datum
};

// The OGR driver for `path` by its extension, among the usual GIS formats
// (GeoPackage, Shapefile, KML/KMZ, GeoJSON, FlatGeobuf, CSV, GPX, GML,
// SQLite, MapInfo); an empty string for any other name.
std::string DriverForName(const std::string& path);

// True when `name` is a GDAL driver that creates vector files.
bool IsLayerDriver(const std::string& name);

// Writes both layers. Throws GeoError naming the file and what failed; the
// file at options.Path is then as it was.
void WriteSheetLayers(const WriteOptions& options, std::span<const SheetRecord> sheets,
                      std::span<const InputRecord> inputs);

}  // namespace sheetpick::geo
