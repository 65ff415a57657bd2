// The module sheetpick-cli-gis.so: GisRun and geo/ behind one exported table.
#include "GeorefRun.h"
#include "GisModule.h"
#include "GisRun.h"
#include "LayerFormat.h"

namespace {

cli::GisSide* Make(const cli::Options& options, cli::ScratchFolders scratch) {
    return new cli::GisRun(options, scratch);
}

const cli::GisEntry Entry{cli::GisEntryStamp, Make, sheetpick::geo::DriverForName,
                          sheetpick::geo::IsLayerDriver, cli::GeorefRun};

}  // namespace

extern "C" __attribute__((visibility("default"))) const cli::GisEntry* sheetpick_cli_gis_entry() {
    return &Entry;
}
