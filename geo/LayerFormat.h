#pragma once
// What each GIS format can take, so that the layer writer shapes the sheets
// and the input for it as ogr2ogr would, or refuses the format up front with
// the reason: one layer a file or many, one geometry type a layer, WGS 84 by
// definition, attributes without geometry, 64-bit integers, a declared text
// encoding, a fixed schema (GPX, DXF), one file or several.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace sheetpick::geo {

// The text encoding of written attributes, where a format lets it be chosen.
enum class TextEncoding { Utf8, Cp1251 };

struct LayerFormat {
    std::string Driver;            // GDAL's short name
    bool OneLayerAFile = false;    // the input layer goes to a file of its own beside
    bool OneTypeALayer = false;    // the input layer is split by geometry kind
    bool Wgs84Only = false;        // GeoJSON, GPX, KML: WGS 84 by definition
    bool Geometry = true;          // false: a spreadsheet, attributes only
    bool Integer64 = true;         // else 64-bit fields are written as Real, as ogr2ogr does
    bool Gpx = false;              // waypoints, routes and tracks, in that order
    bool Dxf = false;              // one layer of entities, no fields: names as labels
    bool OneFile = false;          // the whole output is the one file (a FIFO can take it)
    bool Appends = false;          // --append: GeoPackage
    bool ShortFieldNames = false;  // fields named by their short names (SheetRecord.h): shapefiles
    bool Transactions = false;     // written in batches of one transaction
    std::vector<std::string> LayerOptions;  // creation options of every layer
};

// The format of the GDAL driver `driver` with attribute text in `encoding`.
// Throws GeoError for a driver that writes no vector file, and for an
// encoding the format cannot declare (GeoPackage, GeoJSON, KML... are UTF-8
// by definition; shapefiles declare either in a .cpg; MapInfo tables are
// always written in code page 1251, as MapInfo declares no UTF-8).
LayerFormat FormatOf(const std::string& driver, TextEncoding encoding);

// The OGR driver for `path` by its extension, among the usual GIS formats
// (GeoPackage, Shapefile, KML/KMZ, GeoJSON, FlatGeobuf, CSV, GPX, GML,
// SQLite, MapInfo, DXF, XLSX, ODS, a .gdb folder); an empty string for any
// other name.
std::string DriverForName(const std::string& path);

// The extensions the usual GIS formats of DriverForName go by, as GDAL 3.6
// declares them: a name with none of them is not a layer file, which a caller
// may know without waking GDAL (MightBeLayerFile).
inline constexpr std::string_view UsualLayerExtensions[] = {
    "gpkg",     "shp", "dbf", "shz",  "kml",  "kmz", "json",   "geojson", "geojsonl",
    "geojsons", "fgb", "csv", "gpx",  "gml",  "xml", "sqlite", "db",      "tab",
    "mif",      "mid", "dxf", "xlsx", "xlsm", "ods", "gdb",    "zip"};

// Whether DriverForName(path) may find a driver: the file name's extension
// is one of UsualLayerExtensions (in any case). Needs no GDAL.
inline bool MightBeLayerFile(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(UsualLayerExtensions), std::end(UsualLayerExtensions), extension) !=
           std::end(UsualLayerExtensions);
}

// True when `name` is a GDAL driver that creates vector files.
bool IsLayerDriver(const std::string& name);

}  // namespace sheetpick::geo
