#pragma once
// sheetpick-cli --georef: scans placed on the ground from their sheets'
// names (geo/ScanGeoref.h), run inside the GIS module.

namespace cli {

// The whole run, from the program's arguments; returns the exit status
// (0 done, 1 a scan failed, 2 a usage error).
int GeorefRun(int argc, const char* const* argv);

}  // namespace cli
