#pragma once
// What a run of sheetpick-cli asks of GDAL and PROJ, as an interface. The
// GIS side itself (GisRun, through geo/) is built into a module,
// sheetpick-cli-gis.so, that GisModule.h opens only when a run needs it, so
// that a plain run of typed coordinates or lines of text starts without
// GDAL and PROJ. The module and the program are built from one source: the
// types that cross here are the program's own.

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Chosen.h"
#include "CoordinateReader.h"
#include "Crs.h"               // GeoError and Notice, no PROJ
#include "FeatureReader.h"     // Feature, no GDAL
#include "SheetLayerWriter.h"  // InputRecord

namespace cli {

// GeoJSON drawn in WGS 84 (RFC 7946): positions in degrees, east first.
// Both throw sheetpick::geo::GeoError where PROJ cannot take a position.
class Drawing {
public:
    virtual ~Drawing() = default;
    // A sheet's edges (arc-seconds of the sheets' datum) as a closed ring,
    // geo::Outline's: within 0.1 m of the true edges, a vertex every minute.
    virtual std::vector<std::array<double, 2>> Outline(double south, double west, double north,
                                                       double east) = 0;
    virtual std::array<double, 2> Forward(double lonDegrees, double latDegrees) = 0;
};

// A GIS file read as features.
class FeatureFile {
public:
    virtual ~FeatureFile() = default;
    virtual std::string DriverName() const = 0;
    // Each feature in turn, PROJ's operation reported and the file's notices
    // said before it is handed over.
    virtual void ForEach(const std::function<void(const sheetpick::geo::Feature&)>& sink) = 0;
    // The file read for it that writing `output` would replace, or empty;
    // `layerDriver`: the output's, empty for text (sheetpick::geo::FileReplaced).
    virtual std::string Replaced(const std::string& output,
                                 const std::string& layerDriver) const = 0;
};

class GisSide {
public:
    virtual ~GisSide() = default;

    // A typed request in the sheets' datum: read as usual, or taken from
    // --from or --gk. Throws ReadError or GeoError.
    virtual sheetpick::Request TypedRequest(std::string_view text) = 0;
    // Whether typed lines are plain numbers of a projected --from.
    virtual bool TypedProjected() const = 0;
    // Whether typed requests are read without GDAL or PROJ, so that several
    // threads may read them at once.
    virtual bool Plain() const { return false; }
    // The box of --bbox in the sheets' datum. Throws ReadError or GeoError.
    virtual sheetpick::AreaPolygon Box(const std::array<std::string, 4>& edges) = 0;
    // A GIS file as features, or null for a file to read as lines of text.
    virtual std::unique_ptr<FeatureFile> Open(const std::string& path) = 0;

    // The transformation GeoJSON is drawn through (a file named .geojson);
    // null: drawn in the sheets' datum.
    virtual Drawing* GeoJsonDrawing() = 0;

    // Layers through OGR; see GisRun.h.
    virtual bool WritesLayers() const = 0;
    virtual bool StartLayers(std::string& error) = 0;
    virtual void AddResult(const ChosenSheets& sheets, const std::string& file,
                           const std::string& layer, const std::string& id, size_t line) = 0;
    virtual void AddSheets(std::span<const sheetpick::IssuedSheet> sheets, const std::string& file,
                           const std::string& layer, const std::string& id, size_t line) = 0;
    virtual void AddSheet(const sheetpick::IssuedSheet& sheet, const std::string& name,
                          const std::string& file, const std::string& layer, const std::string& id,
                          size_t line) = 0;
    virtual void AddInput(sheetpick::geo::InputRecord input) = 0;
    virtual bool FinishLayers(std::string& error) = 0;
};

// The input record of a request (line number and text).
inline sheetpick::geo::InputRecord RequestInput(const sheetpick::Request& request, size_t line,
                                                std::string_view text) {
    sheetpick::geo::InputRecord input;
    input.Id = std::string(text);
    input.Line = static_cast<int64_t>(line);
    if (request.Ends == 1)
        input.Points.push_back({request.Lat[0], request.Lon[0]});
    else
        input.Routes.push_back(
            {{request.Lat[0], request.Lon[0]}, {request.Lat[1], request.Lon[1]}});
    return input;
}

}  // namespace cli
