#pragma once
// Features in, geometry in the sheets' datum out: opens a vector dataset of
// the formats the tools document (GPX, KML/KMZ, GeoJSON, Shapefile,
// GeoPackage, FlatGeobuf, CSV with coordinate columns, MapInfo, DXF, GML,
// SQLite, ODS, XLSX, file geodatabases) by GDAL's own identification, and yields
// each feature of the chosen layers as points, routes and areas in arc-seconds
// of the sheets' datum, transformed by PROJ from the layer's own CRS.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "Crs.h"
#include "Shapes.h"

namespace sheetpick::geo {

struct ReadOptions {
    std::vector<std::string> Layers;  // layers to read; empty: all
    std::string IdField;              // empty: `name` where a layer has it, else the FID
    std::string SheetCrs = DefaultSheetCrs;
    // The CRS of a layer that states none (a CSV of coordinates, say); empty:
    // the sheets' datum, with a notice naming --from.
    std::string FallbackCrs;
};

// One feature, its geometry taken apart: points and multipoints are points,
// each line string a route, each polygon an area. Longitudes keep the turn the
// file gives them, a datum shift notwithstanding, so a polygon of a geographic
// layer is taken as drawn (AreaPolygon): across the 180th meridian where its
// coordinates go past 180 degrees, never the short way round. A polygon of a
// projected layer, whose edges are short, has each vertex joined to the next
// the short way round (UnwrapLongitudes).
struct Feature : Shapes {
    std::string Layer;
    std::string Id;
    // Not empty when the feature (or, with an empty Id, the whole layer) could
    // not be read; it names the file, layer and feature and says why.
    std::string Error;
    // What to tell the user about the file, each kind once a file, with the
    // first feature it concerns: a layer that states no CRS (taken as the
    // fallback), a ballpark transformation, a position past a zone's overlap.
    std::vector<Notice> Notices;
};

// The most a .zip or .kmz may expand to, by its directory: a small archive
// of a few gigabytes of repeated text takes that much memory and time.
inline constexpr uint64_t MaxExpandedInput = uint64_t{1} << 30;

class FeatureSource {
public:
    // The dataset at `path`, or nullptr when GDAL does not recognise it as a
    // vector dataset with geometry (the caller reads it as lines of text).
    // Throws GeoError with GDAL's reason for a file GDAL recognises but cannot
    // open (a shapefile without its .shx, a damaged GeoPackage), and for an
    // archive that expands past MaxExpandedInput.
    // Only an existing file or folder is opened (never a URL, a /vsi path or
    // a connection string), only by the drivers of those formats (never
    // GDAL's virtual format or a web service, whose files point at other
    // files or at the network), and the file is read without the network:
    // what it asks for (a CRS by a link, a schema) is not fetched, and said
    // once as a Notice::Offline. An SQLite database or GeoPackage holding a
    // virtual table other than its own index is refused (GeoError): such a
    // table may read any file of the machine. A local .zip or .kmz is read
    // through GDAL's zip support: the archive itself, or the one GIS file
    // inside it (several are refused, and so is a database: GeoError).
    // Throws GeoError for a CRS that cannot be resolved.
    static std::unique_ptr<FeatureSource> Open(const std::string& path, const ReadOptions& options);
    ~FeatureSource();

    std::string DriverName() const;

    // Every file GDAL reads for this input (GDALGetFileList): the file
    // itself and the files beside it (a shapefile's .shx, .dbf, .prj and
    // .cpg, a MapInfo table's .dat, .map and .id...), every file of a folder
    // input, and the folder itself.
    std::vector<std::string> Files() const;

    // Calls `sink` for every feature of the chosen layers, in order, with the
    // network off as while opening. A layer
    // that does not exist, or whose CRS PROJ cannot take to the sheets' datum,
    // gives one Feature with Error set and an empty Id; so does an error GDAL
    // reports while reading a layer, which ends that layer.
    void ForEach(const std::function<void(const Feature&)>& sink);

    // The operation PROJ used for the last position, with its accuracy.
    std::string LastOperation() const;

private:
    FeatureSource() = default;
    struct State;
    std::unique_ptr<State> state_;
};

// Which of `files` (an input's, as FeatureSource::Files gives them) writing
// `output` would replace, or empty when none: the same file or folder
// (through a symbolic or hard link, or a /proc path, too), or a file of the
// same folder that the output's layers write beside it: `layerDriver` (empty
// for a text file) names their GDAL driver. A shapefile written to
// polys.shp writes polys.shx, .dbf, .prj and .cpg too (a MapInfo table its
// .dat, .map, .id), and a format of one layer a file writes the input layer
// beside it (polys_input.shp, polys_input_points.shp...). Names are compared
// whatever their case.
std::string FileReplaced(const std::vector<std::string>& files, const std::string& output,
                         const std::string& layerDriver);

// Geometry handed over as WKB (ISO, heights and measures allowed), in a CRS
// given apart from it, with its coordinates east first, taken apart as a
// file's feature is: the same checks and the same transformation into the
// sheets' datum. For callers that hold geometries of their own, such as the
// database extension. Not for use by two threads at once.
class WkbReader {
public:
    // Both CRSs as resolved WKT (ResolveCrs, ResolveSheetCrs).
    WkbReader(const std::string& sourceWkt, const std::string& sheetWkt);
    ~WkbReader();

    // Fills the points, routes and areas of `out`, emptied first. Throws
    // GeoError for bytes that are not WKB, an empty geometry, too many
    // vertices, a polygon that is not valid, a geometry type that is not a
    // point, line or polygon, or a coordinate that cannot be transformed; the
    // message ends with the geometry as WKT, cut short.
    void Read(std::span<const unsigned char> wkb, Feature& out);

    // The operation PROJ used for the last position, with its accuracy.
    std::string LastOperation() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sheetpick::geo
