#pragma once
// Inside geo/ only: files written through GDAL with every write and close
// checked. Many of GDAL's drivers (GeoJSON, KML, CSV...) ignore what a write
// returns, so that a full disk leaves a truncated file that looks finished.
// A path given to GDAL as CheckedPath(real) is written through a file system
// of ours that passes everything on to the real one and remembers the first
// write, flush or close that failed, under the file's path.

#include <filesystem>
#include <string>

namespace sheetpick::geo {

// `real` (an absolute path) as GDAL opens it through the checking file system.
std::string CheckedPath(const std::filesystem::path& real);

// The first failure of a write to a file in `folder` (or below) since the last
// call, as "o.geojson: No space left on device"; empty when none failed.
std::string TakeWriteFailure(const std::filesystem::path& folder);

}  // namespace sheetpick::geo
