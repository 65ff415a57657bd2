#pragma once
// Opens the GIS side of sheetpick-cli (GisSide.h) only when a run needs it:
// a CRS option (--from, --to, --sheet-crs, --gk), --bbox, layers written
// through OGR, GeoJSON drawn in WGS 84, or an input file that is not plainly
// lines of coordinates. Then the module sheetpick-cli-gis.so, which links
// GDAL and PROJ, is loaded from beside the program (a build folder) or from
// the package's private library folder; any other run never loads them.

#include <memory>
#include <string>

#include "Crs.h"
#include "GisSide.h"
#include "Options.h"

namespace cli {

// The module is not where it should be, or cannot be loaded: the message
// says where it was looked for and why it failed.
struct GisMissing : sheetpick::geo::GeoError {
    using GeoError::GeoError;
};

// The GIS side of this run: the module's when the options need it, else one
// that reads typed lines itself and opens the module only for a file that
// may be a GIS file. Throws GeoError for an unusable CRS, GisMissing.
std::unique_ptr<GisSide> MakeGis(const Options& options);

// The OGR driver an output file name asks for (geo::DriverForName), without
// GDAL for a name that cannot be a layer file. Throws GisMissing.
std::string LayerDriverFor(const std::string& path);
// Whether `name` is a GDAL vector driver (geo::IsLayerDriver). Throws GisMissing.
bool IsLayerFormat(const std::string& name);

// A run of --georef (scans placed from their sheets' names), whole, inside
// the module: its exit status. AsksGeoref: whether the arguments hold --georef.
bool AsksGeoref(int argc, const char* const* argv);
int GeorefMain(int argc, const char* const* argv);

// What the module gives the program: one table, checked by its stamp.
// `scratch` is told of each scratch folder the layer writer makes (true)
// and puts away (false), for the program to remove on a signal.
using ScratchFolders = void (*)(const std::string& folder, bool made);
struct GisEntry {
    unsigned Stamp;  // GisEntryStamp of the build that made it
    GisSide* (*Make)(const Options& options, ScratchFolders scratch);
    std::string (*DriverForName)(const std::string& path);
    bool (*IsLayerDriver)(const std::string& name);
    int (*Georef)(int argc, const char* const* argv);  // GeorefRun.h
};
inline constexpr unsigned GisEntryStamp = 0x5350'0000u + sizeof(Options) + sizeof(GisEntry);

}  // namespace cli

// The one name the module exports.
extern "C" const cli::GisEntry* sheetpick_cli_gis_entry();
