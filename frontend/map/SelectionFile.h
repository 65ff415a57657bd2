#pragma once
// Saving the map window's selection and reading it back. The chosen sheets
// and the inputs they came from (files' features, drawn shapes) are written
// as GIS layers through geo/ (SheetLayerWriter.h: GeoPackage, GeoJSON, CSV,
// Shapefile, ... by the file's extension), or the sheets alone as the list
// file (.txt: code page 1251, CR LF, the composed list's titles and "end").
// Reopening takes back the inputs: the layer `input` of a GeoPackage, or the
// file `<name>_input.<ext>` written beside a one-layer format.

#include <QString>
#include <span>
#include <vector>

#include "IssuedSheets.h"
#include "map/MapInput.h"

namespace map {

// Writes `sheets` of `scale` (names with the southern mark when `southMark`)
// and `inputs` to `path`. Throws std::runtime_error (in Russian) naming the
// file when it cannot be written; an earlier file is then left as it was.
void SaveSelection(const QString& path, int scale, std::span<const sheetpick::IssuedSheet> sheets,
                   bool southMark, const std::vector<MapInput>& inputs);

// The inputs saved with a selection at `path`; of a list file (.txt), the
// outline of each sheet listed. Throws std::runtime_error (in Russian) for a
// file that holds none.
std::vector<MapInput> ReopenSelection(const QString& path);

}  // namespace map
