#pragma once
// Inside geo/ only: an input file is read as what it is. GDAL is offered only
// the drivers of the formats the tools document, reads nothing from the
// network while it opens or reads an input, and an SQLite database or
// GeoPackage is looked at before GDAL opens it, so that none of its virtual
// tables reads another file.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheetpick::geo {

// The short names of the GDAL drivers an input may be read by, those of
// them this GDAL has, ending in a null pointer as GDALOpenEx wants them:
// GeoPackage, SQLite/SpatiaLite, FlatGeobuf, shapefile, KML and KMZ,
// MapInfo, DXF, ODS, XLSX, GML, GeoJSON (and its text sequences), GPX, CSV
// and the file geodatabase.
const char* const* InputDrivers();

// While one is alive, GDAL fetches no URL on this thread: every request a
// driver makes (a GeoJSON CRS given by a link, a WFS, a GML application
// schema, a remote file through /vsicurl/ or a cloud store) fails at once
// without a connection, and GML's cross-references are not resolved.
// Other threads are not touched.
class NetworkOff {
public:
    NetworkOff();
    ~NetworkOff();
    NetworkOff(const NetworkOff&) = delete;
    NetworkOff& operator=(const NetworkOff&) = delete;

    // The URLs refused since this one was made, each once.
    const std::vector<std::string>& Refused() const;

private:
    // The options this sets, as they were on this thread before.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    std::vector<std::string> refused_;
};

// The open options GDAL's `driver` gets for an input file, ending in a null
// pointer: a CSV file's coordinate columns by the names people give them; a
// GML file read without fetching its schema and without writing a .gfs file
// beside it.
const char* const* InputOpenOptions(const std::string& driver);

// Throws GeoError when the SQLite database or GeoPackage at `path` (a local
// file) holds a virtual table that is not the file's own index: an R-tree,
// and in a SpatiaLite database SpatiaLite's own spatial index, elementary
// geometries and nearest-neighbour tables. Any other (VirtualText,
// VirtualShape, VirtualOGR, ...) may read any file of the machine, /dev/zero
// for ever included. Read with SQLite alone, before GDAL opens it (GDAL
// opens a table to learn its columns).
// `driver`: GPKG or SQLite, as GDAL identified the file.
void CheckVirtualTables(const std::string& path, const std::string& driver);

}  // namespace sheetpick::geo
