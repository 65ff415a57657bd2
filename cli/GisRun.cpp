#include "GisRun.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "CodePage.h"

namespace cli {

using sheetpick::LatLon;
using sheetpick::SheetId;
namespace geo = sheetpick::geo;

namespace {

// GeoJSON in WGS 84 through PROJ. The outlines of the sheets met lately are
// kept: the points of a region share their coarser sheets, whose outlines
// (a vertex every minute) cost the most.
class Wgs84Drawing final : public Drawing {
public:
    explicit Wgs84Drawing(const std::string& sheetCrs)
        : Transform(geo::ResolveSheetCrs(sheetCrs), geo::ResolveCrs(geo::Wgs84)) {}
    std::vector<std::array<double, 2>> Outline(double south, double west, double north,
                                               double east) override {
        const Edges key{south, west, north, east};
        if (const auto kept = Kept.find(key); kept != Kept.end())
            return kept->second;
        if (Kept.size() >= KeptOutlines)
            Kept.clear();
        return Kept.emplace(key, geo::Outline(Transform, south, west, north, east)).first->second;
    }
    std::array<double, 2> Forward(double lon, double lat) override {
        return Transform.Forward(lon, lat);
    }

private:
    using Edges = std::array<double, 4>;
    struct EdgesHash {
        size_t operator()(const Edges& e) const {
            size_t h = 0;
            for (const double v : e)
                h = h * 1000003 ^ std::hash<double>()(v);
            return h;
        }
    };
    static constexpr size_t KeptOutlines = 4096;
    geo::CrsTransform Transform;
    std::unordered_map<Edges, std::vector<std::array<double, 2>>, EdgesHash> Kept;
};

// A GIS file's features, each with PROJ's operation reported and the
// file's notices said first.
class Features final : public FeatureFile {
public:
    Features(std::unique_ptr<geo::FeatureSource> source, GisRun& gis, std::string path)
        : Source(std::move(source)), Gis(gis), Path(std::move(path)) {}
    std::string DriverName() const override { return Source->DriverName(); }
    void ForEach(const std::function<void(const geo::Feature&)>& sink) override {
        Source->ForEach([&](const geo::Feature& f) {
            Gis.Report(Source->LastOperation());
            Gis.Notify(Path, f.Notices);
            sink(f);
        });
    }
    std::string Replaced(const std::string& output, const std::string& layerDriver) const override {
        return geo::FileReplaced(Source->Files(), output, layerDriver);
    }

private:
    std::unique_ptr<geo::FeatureSource> Source;
    GisRun& Gis;
    std::string Path;
};

}  // namespace

GisRun::~GisRun() = default;

GisRun::GisRun(const Options& options, void (*scratch)(const std::string& folder, bool made))
    : Opts(options), Scratch(scratch) {
    // Checked at once when given; a plain run does not wake PROJ at all.
    if (options.SheetCrs != geo::DefaultSheetCrs || !options.LayerDriver.empty())
        geo::ResolveSheetCrs(options.SheetCrs);
    if (!options.FromCrs.empty())
        From.emplace(options.FromCrs, options.SheetCrs);
    if (!options.ToCrs.empty())
        geo::ResolveCrs(options.ToCrs);
    // GeoJSON is WGS 84 (RFC 7946) wherever it goes, standard output
    // included; sheets laid on WGS 84 itself are drawn as they are.
    if (options.Format == OutputFormat::GeoJson && options.LayerDriver.empty() &&
        geo::ResolveSheetCrs(options.SheetCrs) != geo::ResolveCrs(geo::Wgs84))
        Wgs84 = std::make_unique<Wgs84Drawing>(options.SheetCrs);
    // Options that do not go together with the layer format are a usage
    // error, found before any work.
    if (!options.LayerDriver.empty())
        geo::CheckWriteOptions(LayerOptions());
    Reading.Layers = options.Layers;
    Reading.IdField = options.IdField;
    Reading.SheetCrs = options.SheetCrs;
    Reading.FallbackCrs = options.FromCrs;
}

namespace {

// Two or four plain numbers, blanks or commas between them.
std::vector<double> PlainNumbers(std::string_view text) {
    std::vector<double> numbers;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
            ++i;
            continue;
        }
        double v = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), v);
        if (error != std::errc() ||
            (end != text.data() + text.size() && *end != ' ' && *end != '\t' && *end != ','))
            throw sheetpick::ReadError("\"" + std::string(text) +
                                       "\" is not two or four plain numbers in the CRS of --from");
        numbers.push_back(v);
        i = static_cast<size_t>(end - text.data());
    }
    if (numbers.size() != 2 && numbers.size() != 4)
        throw sheetpick::ReadError(
            "\"" + std::string(text) + "\" holds " + std::to_string(numbers.size()) +
            " numbers; a point takes two, a segment four, in the CRS of --from");
    return numbers;
}

}  // namespace

sheetpick::Request GisRun::TypedRequest(std::string_view text) {
    if (Opts.GaussKruger) {
        if (!GaussKruger)
            GaussKruger.emplace(Opts.SheetCrs);
        const sheetpick::Request request = GaussKruger->Read(text);
        Notify("--gk", GaussKruger->TakeNotices());
        return request;
    }
    if (!From)
        return sheetpick::ReadRequest(text, Opts.Reader);
    sheetpick::Request request;
    if (From->Projected()) {
        const std::vector<double> numbers = PlainNumbers(text);
        request.Ends = static_cast<int>(numbers.size() / 2);
        for (int end = 0; end < request.Ends; ++end) {
            const LatLon p = From->FromPair(numbers[2 * end], numbers[2 * end + 1]);
            request.Lat[end] = p.Lat;
            request.Lon[end] = p.Lon;
        }
    } else {
        request = sheetpick::ReadRequest(text, Opts.Reader);
        for (int end = 0; end < request.Ends; ++end) {
            const LatLon p = From->FromLatLon(request.Lat[end], request.Lon[end]);
            request.Lat[end] = p.Lat;
            request.Lon[end] = p.Lon;
        }
    }
    Report(From->LastOperation());
    Notify("--from", From->TakeNotices());
    return request;
}

sheetpick::AreaPolygon GisRun::Box(const std::array<std::string, 4>& e) {
    if (From && From->Projected()) {
        double v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = PlainNumbers(e[i] + " 0")[0];
        if (!(v[0] < v[2]) || v[1] == v[3])
            throw sheetpick::ReadError("--bbox: the box " + e[0] + " " + e[1] + " " + e[2] + " " +
                                       e[3] + " has no " + (v[1] == v[3] ? "width" : "height") +
                                       ": SOUTH below NORTH, WEST apart from EAST");
        sheetpick::AreaPolygon box{From->Box(v[0], v[1], v[2], v[3]), {}};
        sheetpick::UnwrapLongitudes(box);
        Report(From->LastOperation());
        Notify("--from", From->TakeNotices());
        return box;
    }
    // Degrees as the reader takes them: "SOUTH WEST" and "NORTH EAST" as points.
    sheetpick::ReaderOptions reader = Opts.Reader;
    reader.LongitudeFirst = false;
    const sheetpick::Request sw = sheetpick::ReadRequest(e[0] + " " + e[1], reader);
    const sheetpick::Request ne = sheetpick::ReadRequest(e[2] + " " + e[3], reader);
    if (sw.Ends != 1 || ne.Ends != 1)
        throw sheetpick::ReadError("--bbox takes SOUTH WEST NORTH EAST, one coordinate each");
    if (!(sw.Lat[0] < ne.Lat[0]))
        throw sheetpick::ReadError("--bbox: the south edge " + e[0] +
                                   " is not below the north edge " + e[2]);
    try {
        sheetpick::CheckBoxEdges(sw.Lat[0], sw.Lon[0], ne.Lat[0], ne.Lon[0]);
    } catch (const std::invalid_argument&) {
        throw sheetpick::ReadError("--bbox: the east edge " + e[3] + " is the west edge " + e[1] +
                                   ": a box of no width is no area");
    }
    if (From) {
        sheetpick::AreaPolygon box{From->Box(sw.Lat[0], sw.Lon[0], ne.Lat[0], ne.Lon[0]), {}};
        sheetpick::UnwrapLongitudes(box);
        Report(From->LastOperation());
        Notify("--from", From->TakeNotices());
        return box;
    }
    return sheetpick::BoxArea(sw.Lat[0], sw.Lon[0], ne.Lat[0], ne.Lon[0]);
}

std::unique_ptr<FeatureFile> GisRun::Open(const std::string& path) {
    auto source = geo::FeatureSource::Open(path, Reading);
    if (!source)
        return nullptr;
    return std::make_unique<Features>(std::move(source), *this, path);
}

void GisRun::Report(const std::string& operation) {
    if (!Opts.Verbose || operation.empty() || !Reported.insert(operation).second)
        return;
    std::fprintf(stderr, "sheetpick-cli: PROJ transforms by %s\n", operation.c_str());
}

void GisRun::Notify(const std::string& where, std::vector<geo::Notice> notices) {
    if (Opts.Quiet)
        return;
    for (const geo::Notice& notice : notices)
        if (Notified.insert({where, notice.What}).second) {
            // A file's notices name the file and layer themselves.
            const std::string text =
                notice.Text.starts_with(where) ? notice.Text : where + ": " + notice.Text;
            std::fprintf(stderr, "sheetpick-cli: %s\n", text.c_str());
        }
}

geo::WriteOptions GisRun::LayerOptions() const {
    geo::WriteOptions options;
    options.Path = Opts.OutputFile;
    options.Driver = Opts.LayerDriver;
    options.SheetCrs = Opts.SheetCrs;
    options.ToCrs = Opts.ToCrs;
    options.Encoding =
        Opts.TextEncoding == Encoding::Cp1251 ? geo::TextEncoding::Cp1251 : geo::TextEncoding::Utf8;
    options.Append = Opts.Append;
    options.LayerName = Opts.OutputLayer;
    options.Scratch = Scratch;
    return options;
}

bool GisRun::StartLayers(std::string& error) {
    try {
        Layers = std::make_unique<geo::SheetLayerWriter>(LayerOptions());
        return true;
    } catch (const geo::GeoError& e) {
        error = e.what();
        return false;
    }
}

void GisRun::AddResult(const ChosenSheets& sheets, const std::string& file,
                       const std::string& layer, const std::string& id, size_t line) {
    // Every list filled: the scales shown (those of --neighbours and
    // --parent may differ from --scale).
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        AddSheets(sheets.Lists[scale], file, layer, id, line);
}

void GisRun::AddSheets(std::span<const sheetpick::IssuedSheet> sheets, const std::string& file,
                       const std::string& layer, const std::string& id, size_t line) {
    for (const sheetpick::IssuedSheet& sheet : sheets)
        AddSheet(sheet, Opts.SouthMark ? sheet.MarkedName() : sheet.Name(), file, layer, id, line);
}

void GisRun::AddSheet(const sheetpick::IssuedSheet& sheet, const std::string& name,
                      const std::string& file, const std::string& layer, const std::string& id,
                      size_t line) {
    sheetpick::SheetRecord record =
        sheetpick::RecordOf(sheet, false, {file, layer, id, static_cast<int64_t>(line)});
    record.Name = sheetpick::Utf8FromCp1251(name);
    Layers->Add(record);
    Notify("--to", Layers->TakeNotices());
}

bool GisRun::FinishLayers(std::string& error) {
    try {
        Layers->Commit();
        Layers.reset();
        return true;
    } catch (const geo::GeoError& e) {
        error = e.what();
        Layers.reset();
        return false;
    }
}

}  // namespace cli
