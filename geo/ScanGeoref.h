#pragma once
// A scanned sheet placed on the ground from its sheet alone: the four corners
// of its inner frame in the scan's pixels tie it to the sheet's corners, and
// GDAL warps it into the sheet's Gauss-Kruger zone (or any CRS asked), cuts
// the collar off along the sheet's outline and writes a Cloud Optimized
// GeoTIFF. The printed map is drawn in its zone's projection, so that the
// scan's pixels and the zone's metres are one projective map apart (the
// scanner's rotation, scale and tilt), fixed exactly by the four corners.
//
// Pixels are GDAL's: x to the right and y down from the image's top-left
// corner, the centre of the first pixel at (0.5, 0.5).

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Crs.h"
#include "SheetId.h"

namespace sheetpick::geo {

struct ScanPixel {
    double X, Y;
};
// The inner frame's corners: north-west, north-east, south-east, south-west.
using FrameCorners = std::array<ScanPixel, 4>;
inline constexpr const char* CornerNames[4] = {"north-west", "north-east", "south-east",
                                               "south-west"};

// The sheets' own Gauss-Kruger zone of SK-42 (6 degrees wide, zone n around
// 6n - 3 degrees east): "EPSG:28407" for N-37-4. Throws GeoError for a sheet
// in a zone PROJ has no such system for (outside zones 2 to 32).
std::string SheetZoneCrs(const SheetId& sheet);

struct GeorefOptions {
    std::string TargetCrs;  // empty: the sheet's zone (SheetZoneCrs)
    // Target units per pixel; 0: the scan's own ground resolution, to two
    // significant digits, so that sheets scanned alike share one grid.
    double Resolution = 0;
    std::string Resampling = "bilinear";  // as gdalwarp's -r
    // JPEG (scans are photographs of paper; the collar's mask kept apart,
    // lossless), or a lossless one: DEFLATE, ZSTD, LZW, NONE.
    std::string Compression = "JPEG";
    int Quality = 90;
    bool KeepCollar = false;  // the whole scan placed, nothing cut
    bool PointsFile = false;  // OUT.tif.points for QGIS's Georeferencer
    bool WorldFile = false;   // OUT.tfw
    // Told the share of the work done, 0..1; returns false to stop.
    std::function<bool(double)> Progress;
};

struct GeorefResult {
    std::string Output;
    std::string TargetCrs;  // as resolved (WKT)
    std::string TargetName;
    // Each tie point's distance in scan pixels from where the fitted
    // transformation puts its ground position: NW, NE, SE, SW, then the rest.
    std::vector<double> Residuals;
    double Resolution = 0;
};

// Throws GeoError naming what failed (the scan unreadable, the output not
// writable, a corner outside the scan, a CRS unknown); nothing is left at
// `output` then.
GeorefResult Georeference(const std::string& scan, const SheetId& sheet,
                          const FrameCorners& corners, const std::string& output,
                          const GeorefOptions& options = {});

// The corners from a QGIS Georeferencer .points file (its four source
// points; which is which from their place in the image). Throws GeoError.
FrameCorners ReadPointsFile(const std::string& path);

// The sheet's outline, closed, east first in `targetWkt`'s units: the sheet
// model's outline (Crs.h), within OutlineTolerance of the true one.
std::vector<std::array<double, 2>> SheetOutline(const SheetId& sheet, const std::string& targetWkt);

// One virtual mosaic (GDAL VRT) of georeferenced scans, each seen only
// inside its own outline (its mask). Throws GeoError.
void BuildMosaic(const std::vector<std::string>& scans, const std::string& vrt);

}  // namespace sheetpick::geo
