#pragma once
// Sheets in, layers out: writes the chosen sheets and the input they came from
// as GIS layers through OGR, in any format GDAL creates (GeoPackage,
// Shapefile, KML, GeoJSON, FlatGeobuf, CSV, GPX, MapInfo, DXF, XLSX,
// OpenFileGDB...), each shaped as that format can take it (LayerFormat.h).
//
// Two layers: `sheets`, a polygon per sheet with the fields of its record
// (SheetRecord.h: name, as text the format declares, scale "1:10000",
// denominator, southern, its edges south, west, north, east in degrees of the
// sheets' datum, and the input's file, layer, id and line), a shapefile's by
// their short names; and `input`, the input geometry with its file, layer,
// id and line.
// Formats that hold one layer a file (Shapefile, GeoJSON, FlatGeobuf, CSV,
// MapInfo) get the input beside the sheets: out.shp and out_input.shp. GPX
// holds the sheets as routes, input points as waypoints and input lines and
// outlines as tracks; DXF the sheets as outlines with their names as labels.
//
// Geometry is in the sheets' datum, or in the CRS asked for; formats that are
// WGS 84 by definition (GeoJSON, GPX, KML) always in WGS 84. A sheet's
// outline is geo::Outline's: within 0.1 m of the true one in the CRS written,
// and in longitude and latitude a vertex every minute (SheetOutline.h).
//
// Sheets are written as they come (memory stays flat); the input is kept and
// written at the end. Everything is written in a fresh folder beside the
// target (symbolic links followed) and put in place only when complete, so a
// failed or interrupted write leaves an earlier file as it was: renamed over a
// regular file, a folder (.gdb) swapped in, copied into a device or FIFO for a
// format that is one file (others are refused there). --append copies the
// GeoPackage and adds to the copy's layers. Every write and close is checked,
// whatever the driver makes of its return (CheckedFiles.h): a full disk is an
// error, never a truncated file put in place.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "Crs.h"
#include "LayerFormat.h"
#include "Shapes.h"
#include "SheetRecord.h"

namespace sheetpick::geo {

// A sheet as every writer records it (SheetRecord.h): its fields are the
// sheets' layer's fields, a shapefile's by their short names.
using sheetpick::SheetRecord;

// An input: its shapes and what it is (file, layer, id, line: the input
// layer's fields).
struct InputRecord : Shapes, InputSource {};

struct WriteOptions {
    std::string Path;
    std::string Driver;    // OGR driver name; empty: from the file name
    std::string SheetCrs;  // as the user gave it; the data are in this datum
    std::string ToCrs;     // empty: the sheets' datum
    TextEncoding Encoding = TextEncoding::Utf8;
    bool Append = false;    // add to the layers of an existing GeoPackage
    std::string LayerName;  // the sheets' layer; the input's is NAME_input. Empty: sheets, input
    // Told of the folder written in as soon as it is made (true) and once it
    // is gone (false): a signal handler may remove it meanwhile.
    std::function<void(const std::string& folder, bool made)> Scratch;
};

// Whether the options go together (the format, --append, --encoding, --to),
// before any file is touched. Throws GeoError naming the file and the clash.
void CheckWriteOptions(const WriteOptions& options);

class SheetLayerWriter {
public:
    // Checks the target and the format, makes the folder and the sheets'
    // layer. Throws GeoError naming the file and what is wrong.
    explicit SheetLayerWriter(WriteOptions options);
    // Without Commit: the folder removed, the target as it was.
    ~SheetLayerWriter();
    SheetLayerWriter(const SheetLayerWriter&) = delete;
    SheetLayerWriter& operator=(const SheetLayerWriter&) = delete;

    // Throws GeoError; the writer is then of no further use.
    void Add(const SheetRecord& sheet);
    void Add(InputRecord input);
    // Writes the input, closes the files and puts them in place. Throws
    // GeoError, leaving the target as it was.
    void Commit();

    // What to tell the user (a sheet past the zone of --to), once each.
    std::vector<Notice> TakeNotices();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes both layers at once, as above.
void WriteSheetLayers(const WriteOptions& options, std::span<const SheetRecord> sheets,
                      std::span<const InputRecord> inputs);

}  // namespace sheetpick::geo
