#pragma once
// The GIS side of a run of sheetpick-cli, all through geo/: typed coordinates
// taken from --from (or --gk) into the sheets' datum, --bbox areas, the
// features of GIS files, PROJ's operation reported once (--verbose), and the
// chosen sheets written as layers through OGR. Built into the module
// sheetpick-cli-gis.so (GisModule.h); the program knows it as a GisSide.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Chosen.h"
#include "CoordinateReader.h"
#include "Crs.h"
#include "FeatureReader.h"
#include "GaussKruger.h"
#include "GisSide.h"
#include "Options.h"
#include "SheetLayerWriter.h"

namespace cli {

class GisRun final : public GisSide {
public:
    // Throws sheetpick::geo::GeoError for an unknown or unusable CRS (a usage
    // error: the CRSs are options).
    // `scratch` hears of the layer writer's scratch folders (GisModule.h).
    GisRun(const Options& options, void (*scratch)(const std::string& folder, bool made));
    ~GisRun() override;

    // A typed request in the sheets' datum: read as usual and transformed
    // from --from, or with a projected --from two (or four) plain numbers in
    // that CRS's own axis order, or Gauss-Kruger metres with --gk. Throws
    // ReadError or GeoError.
    sheetpick::Request TypedRequest(std::string_view text) override;

    // Whether typed lines are plain numbers of a projected --from.
    bool TypedProjected() const override { return From && From->Projected(); }

    // The box of --bbox in the sheets' datum. Throws ReadError or GeoError.
    sheetpick::AreaPolygon Box(const std::array<std::string, 4>& edges) override;

    // A GIS file as features, or null when GDAL does not know it (read it
    // as lines of text).
    std::unique_ptr<FeatureFile> Open(const std::string& path) override;

    // Says on standard error, once per operation, what PROJ used (--verbose).
    void Report(const std::string& operation);
    // Says each notice on standard error, once for each place and kind;
    // `where` names the place ("--from", "--gk", a file).
    void Notify(const std::string& where, std::vector<sheetpick::geo::Notice> notices);

    // The transformation GeoJSON is drawn through: to WGS 84 for --format
    // geojson written to a file named .geojson (RFC 7946); null otherwise.
    Drawing* GeoJsonDrawing() override { return Wgs84.get(); }

    // Layers through OGR (--output-file with a GIS extension, --format DRIVER).
    bool WritesLayers() const override { return !Opts.LayerDriver.empty(); }
    // Makes the layer file ready before the work (its folder, its format,
    // --append's GeoPackage); false with `error` set.
    bool StartLayers(std::string& error) override;
    // The layer writer's options, from the run's.
    sheetpick::geo::WriteOptions LayerOptions() const;
    // The sheets of one result, named as the text would name them (the
    // southern mark and sheets as issued included), drawn where they lie,
    // written at once; `file` is the input file they came from (empty:
    // typed). Throws GeoError when the layer file cannot take them.
    void AddResult(const ChosenSheets& sheets, const std::string& file, const std::string& layer,
                   const std::string& id, size_t line) override;
    // Sheets of one scale as they come, named as in AddResult.
    void AddSheets(std::span<const sheetpick::IssuedSheet> sheets, const std::string& file,
                   const std::string& layer, const std::string& id, size_t line) override;
    // One sheet as `name` (code page 1251): --bounds writes a southern
    // sheet with its mark, as it was asked for.
    void AddSheet(const sheetpick::IssuedSheet& sheet, const std::string& name,
                  const std::string& file, const std::string& layer, const std::string& id,
                  size_t line) override;
    void AddInput(sheetpick::geo::InputRecord input) override { Layers->Add(std::move(input)); }
    // Writes the input and puts the layer file in place; false with `error`
    // set, leaving any earlier file.
    bool FinishLayers(std::string& error) override;

private:
    const Options& Opts;
    void (*Scratch)(const std::string& folder, bool made);
    std::optional<sheetpick::geo::TypedCoordinates> From;
    std::optional<GaussKrugerReader> GaussKruger;  // made at the first line
    sheetpick::geo::ReadOptions Reading;
    std::set<std::string> Reported;
    std::set<std::pair<std::string, int>> Notified;
    std::unique_ptr<sheetpick::geo::SheetLayerWriter> Layers;
    std::unique_ptr<Drawing> Wgs84;
};

}  // namespace cli
