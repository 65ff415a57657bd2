// sheetpick-cli: the map sheets of points, segments and routes read as lines
// of text, and the edges of named sheets. `sheetpick-cli --help` says how.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "Choice.h"
#include "Chosen.h"
#include "CodePage.h"
#include "CoordinateReader.h"
#include "Formatting.h"
#include "GisModule.h"
#include "GisSide.h"
#include "IssuedSheets.h"
#include "LineTracer.h"
#include "Messages.h"
#include "Options.h"
#include "Parallel.h"
#include "Printer.h"
#include "Progress.h"
#include "RequestSize.h"
#include "SheetGrid.h"
#include "SheetId.h"
#include "Streams.h"
#include "Text.h"

namespace cli {
namespace {

// Where a thread that names a part of the input keeps its complaints, to be
// written in input order; null: straight to standard error.
thread_local OutputFile* Complaints = nullptr;

void Complain(const std::string& message) {
    if (Complaints != nullptr) {
        Complaints->PutAside("sheetpick-cli: " + message + "\n");
        return;
    }
    std::fprintf(stderr, "sheetpick-cli: %s\n", message.c_str());
}

// Thrown when the run cannot go on (the layer file cannot take more): the
// message says why.
struct RunStopped {
    std::string Why;
};

// What the run is at, to name it when memory runs out: the file being read
// and its line, or a feature or box by its label.
struct Working {
    std::string File;  // empty: typed requests
    size_t Line = 0;
    std::string Label;  // a feature, a box; empty: the line
};
thread_local Working Now;

// "--input-file a.kml, feature roads/7", "line 3 of b.txt", ...
std::string WorkingText() {
    const std::string& file = Now.File;
    if (!Now.Label.empty())
        return (file.empty() ? "" : file + ", ") + Now.Label;
    if (Now.Line > 0)
        return "line " + std::to_string(Now.Line) + " of " + (file.empty() ? "the input" : file);
    return file.empty() ? "the start of the run" : file;
}

// The scales and mode asked for, as the options give them.
std::string AskedText(const Options& options) {
    std::string scales;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        if (options.Scales.Has(scale))
            scales += (scales.empty() ? "" : ", ") + std::string(Scales[scale].Title);
    std::string asked = "sheets at " + scales;
    if (options.Mode == RunMode::Union)
        asked += ", --union";
    else if (options.Mode == RunMode::Path)
        asked += ", --path";
    if (!options.ExportFile.empty())
        asked += ", --export";
    return asked;
}

std::vector<std::string> SplitRequests(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t semicolon = text.find(';', start);
        lines.emplace_back(text.substr(start, semicolon - start));
        if (semicolon == std::string_view::npos)
            break;
        start = semicolon + 1;
    }
    return lines;
}

bool AboutOne(const Options& options) {
    return options.Mode == RunMode::Neighbours || options.Mode == RunMode::Parent ||
           options.Mode == RunMode::Children;
}

// --neighbours, --parent and --children: the sheets about one named sheet,
// as one result whose input is the name. Southern sheets are listed with the
// mark, which the printer shows only when it is asked for.
int AboutOneSheet(const Options& options, OutputFile& out, GisSide& gis) {
    Options shown = options;
    ChosenSheets sheets;
    try {
        // A joined name as --issued prints it ("R-47, 48") stands for its
        // single sheets: the parents and children of each, once, and the
        // neighbours around them all.
        const sheetpick::IssuedSheet named = sheetpick::ParseIssued(options.SheetName);
        std::vector<SheetId> members;
        for (int i = 0; i < named.Count; ++i)
            members.push_back(named.Sheet(i));
        const int own = named.First.Scale();
        const auto gather = [&](int scale, const auto& of) {
            std::vector<SheetId> found;
            for (const SheetId& member : members)
                for (const SheetId& sheet : of(member))
                    if (std::find(found.begin(), found.end(), sheet) == found.end() &&
                        (options.Mode != RunMode::Neighbours ||
                         std::find(members.begin(), members.end(), sheet) == members.end()))
                        found.push_back(sheet);
            Collect(scale, found, shown, sheets);
        };
        if (options.Mode == RunMode::Neighbours) {
            shown.Scales.Bits = static_cast<uint16_t>(1u << own);
            gather(own, [](const SheetId& s) { return s.Neighbours(); });
        } else {
            if (!options.ScalesGiven) {
                if (own == 0)
                    throw std::invalid_argument("a 1:1 000 000 sheet has no parent");
                shown.Scales.Bits = static_cast<uint16_t>(1u << (own - 1));
            }
            const bool parent = options.Mode == RunMode::Parent;
            for (int scale = 0; scale < SheetScaleCount; ++scale) {
                if (!shown.Scales.Has(scale))
                    continue;
                if (parent ? scale >= own : scale <= own)
                    throw std::invalid_argument(std::string(Scales[scale].Title) + " is not " +
                                                (parent ? "coarser" : "finer") +
                                                " than the sheet's own scale, " +
                                                Scales[own].Title);
                if (parent)
                    gather(scale, [scale](const SheetId& s) {
                        return std::vector<SheetId>{s.Parent(scale)};
                    });
                else
                    gather(scale, [scale](const SheetId& s) { return s.Children(scale); });
            }
        }
    } catch (const std::invalid_argument& e) {
        const char* option = options.Mode == RunMode::Neighbours ? "--neighbours"
                             : options.Mode == RunMode::Parent   ? "--parent"
                                                                 : "--children";
        Complain(std::string(option) + " \"" + options.SheetName + "\": " + e.what());
        return 1;
    }
    if (gis.WritesLayers()) {
        const char* layer = options.Mode == RunMode::Neighbours ? "neighbours"
                            : options.Mode == RunMode::Parent   ? "parent"
                                                                : "children";
        std::string error;
        try {
            gis.AddResult(sheets, "", layer, options.SheetName, 0);
        } catch (const sheetpick::geo::GeoError& e) {
            Complain(e.what());
            return 1;
        }
        if (!gis.FinishLayers(error)) {
            Complain(error);
            return 1;
        }
        return 0;
    }
    Printer print(shown, out);
    print.DrawIn(gis.GeoJsonDrawing());
    ResultHeader header;
    header.Input = options.SheetName;
    print.Begin();
    print.Result(header, sheets);
    print.End();
    if (!out.Commit()) {
        Complain(out.Error);
        return 1;
    }
    return print.Failed ? 1 : 0;
}

// One run of the tool: every line in turn, then what comes at the end.
class Run {
public:
    // `list`: the --export file, made ready; null for none (or one that
    // could not be made).
    Run(const Options& options, OutputFile& out, OutputFile* list, GisSide& gis)
        : Opts(options),
          Out(out),
          List(list),
          Gis(gis),
          Print(options, out),
          // Coordinates typed in the sheets' datum are taken exactly;
          // transformed ones, and geometry from files, with the tolerance.
          Typed(ChoiceFor(options, options.FromCrs.empty() && !options.GaussKruger)),
          Feature(ChoiceFor(options, false)),
          Export(ChoiceFor(options, true)) {
        Print.DrawIn(gis.GeoJsonDrawing());
    }

    // With layers through OGR the results go to the layer file only.
    void Begin() {
        if (!Gis.WritesLayers())
            Print.Begin();
    }
    void Line(size_t number, std::string_view text);
    void Fail(size_t number, std::string_view input, std::string_view why) {
        Failed = true;
        ++FailedInputs;
        const std::string_view file = Opts.InputFiles.size() > 1 ? File : std::string_view();
        const std::string said = WithWayOut(why);
        if (Gis.WritesLayers())
            Complain(Printer::ErrorText(number, input, said, file));
        else
            Print.Error(number, input, said, file);
    }
    // Every feature of a GIS file, each a result of its own (or part of the union).
    void Features(FeatureFile& source);
    // The areas of --bbox.
    void Boxes();
    // The one result of --union and --path, the list file, the closing text.
    void Finish();

    // Where a run whose requests failed says so, on standard error, once.
    void SayFailures() const;

    bool Failed = false;
    bool Listed() const { return List != nullptr; }
    // The first input file that could not be read at all: then nothing is
    // written, and the earlier output files are kept.
    std::string Unread;
    size_t Inputs = 0, FailedInputs = 0;  // requests, features, boxes and names read; failed
    // The input file being read, as given; empty for typed requests.
    std::string File;

private:
    // Runs a write to the layer file; a failure stops the run.
    template <typename Write>
    static void Layered(Write write) {
        try {
            write();
        } catch (const sheetpick::geo::GeoError& e) {
            throw RunStopped{e.what()};
        }
    }
    sheetpick::Request Read(std::string_view text);
    void Request(std::string_view text, size_t number);
    void Vertex(std::string_view text);
    void Shape(const std::string& layer, const std::string& id,
               const sheetpick::geo::Feature& feature);
    // Counts the sheets of the feature's areas at the scales shown (after the
    // choice's snapping, into `areas`); true for a large result, which is
    // announced. Throws std::length_error past the limit without --force.
    bool Large(const std::string& label, const sheetpick::geo::Feature& f,
               std::vector<sheetpick::AreaPolygon>& areas, uint64_t& total);
    // Writes the sheets of large areas block by block, as the sweep gives them.
    void Stream(const ResultHeader& header, const std::vector<sheetpick::AreaPolygon>& areas,
                uint64_t total);
    void AddTo(sheetpick::Choice& choice, const sheetpick::geo::Feature& feature);
    void AddTo(sheetpick::Choice& choice, const sheetpick::Request& request);
    // Prints a result of many sheets (--union, --path) a block at a time.
    void PrintChoice(const ResultHeader& header, const sheetpick::Choice& choice);

    const Options& Opts;
    OutputFile& Out;
    OutputFile* List;
    GisSide& Gis;
    Printer Print;
    sheetpick::Choice Typed;    // a typed request's sheets, or those of --union and --path
    sheetpick::Choice Feature;  // one feature's sheets
    sheetpick::Choice Export;   // everything chosen, for --export in the default mode
    ChosenSheets Chosen;
    size_t LastLine = 0;
    std::vector<InputShape> Shapes;  // what went in, for GeoJSON and CSV
    size_t Taken = 0;                // lines in the union, vertices of the route
    std::optional<sheetpick::Request> Previous;
    std::vector<sheetpick::LatLon> Vertices;  // of --path, for its input layer
};

void Run::Line(size_t number, std::string_view text) {
    LastLine = number;
    Now.Line = number;
    if (Opts.Mode == RunMode::Bounds) {
        for (const std::string_view name : sheetpick::SheetNamesOnLine(text)) {
            ++Inputs;
            std::optional<sheetpick::IssuedSheet> sheet;
            try {
                sheet = sheetpick::ParseIssued(name);
            } catch (const std::invalid_argument& e) {
                Fail(number, name, e.what());
                continue;
            }
            if (Gis.WritesLayers())
                Layered([&] {
                    Gis.AddSheet(*sheet, sheet->MarkedName(), File, "bounds", std::string(name),
                                 number);
                });
            else
                Print.Bounds(*sheet, number, name);
        }
        return;
    }
    ++Inputs;
    try {
        if (Opts.Mode == RunMode::Path)
            Vertex(text);
        else
            Request(text, number);
    } catch (const std::logic_error& e) {  // ReadError, invalid_argument, out_of_range
        Fail(number, text, e.what());
    } catch (const sheetpick::geo::GeoError& e) {  // outside the transformation's area
        Fail(number, text, e.what());
    }
}

void Run::AddTo(sheetpick::Choice& choice, const sheetpick::geo::Feature& f) {
    for (const auto& point : f.Points)
        choice.AddPoint(point);
    for (const auto& route : f.Routes)
        choice.AddRoute(route);
    choice.AddAreas(f.Areas);
}

void Run::AddTo(sheetpick::Choice& choice, const sheetpick::Request& request) {
    const sheetpick::LatLon from{request.Lat[0], request.Lon[0]};
    if (request.Ends == 1)
        choice.AddPoint(from);
    else
        choice.AddSegment(from, {request.Lat[1], request.Lon[1]});
}

// What went in, as csv and geojson draw it: points, routes, area outlines.
std::vector<InputShape> DrawnShapes(const std::string& label, const sheetpick::geo::Feature& f) {
    std::vector<InputShape> shapes;
    for (const auto& p : f.Points)
        shapes.push_back({label, 0, {{p.Lon, p.Lat}}});
    for (const auto& route : f.Routes) {
        shapes.push_back({label, 0, {}});
        for (const auto& p : route)
            shapes.back().LonLat.push_back({p.Lon, p.Lat});
    }
    for (const auto& area : f.Areas) {
        shapes.push_back({label, 0, {}});
        for (const auto& p : area.Outer)
            shapes.back().LonLat.push_back({p.Lon, p.Lat});
        if (!area.Outer.empty())
            shapes.back().LonLat.push_back({area.Outer[0].Lon, area.Outer[0].Lat});
    }
    return shapes;
}

bool Run::Large(const std::string& label, const sheetpick::geo::Feature& f,
                std::vector<sheetpick::AreaPolygon>& areas, uint64_t& total) {
    areas = f.Areas;
    sheetpick::SnapToSheetEdges(areas, Feature.Options().Tolerance);  // as the choice would
    sheetpick::Shapes counted;
    counted.Areas = areas;
    const sheetpick::RequestSize size = sheetpick::SizeOf(counted, Feature.Options());
    total = size.Total();
    if (total > SheetLimit && !Opts.Force)
        throw std::length_error(sheetpick::TooManySheets(size, SheetLimit, "or give --force"));
    if (total < LongResult)
        return false;
    if (!Opts.Quiet)
        Complain(label + ": " + sheetpick::GroupedNumber(total) + " sheets to write");
    return true;
}

void Run::Shape(const std::string& layer, const std::string& id, const sheetpick::geo::Feature& f) {
    const std::string label = id.empty() ? layer : layer + "/" + id;
    Now.Label = label;
    std::vector<sheetpick::AreaPolygon> areas;
    uint64_t total = 0;
    bool stream = false;
    try {
        // Areas are counted first: a large one is announced, and refused
        // past the limit; alone, in a result of its own, it is streamed.
        if (!f.Areas.empty() && Large(label, f, areas, total))
            stream = f.Points.empty() && f.Routes.empty() && Opts.Mode == RunMode::Each &&
                     List == nullptr;
        if (!stream) {
            Feature.Clear();
            AddTo(Feature, f);
        }
    } catch (const std::length_error& e) {
        // Refused for its size: said where the user sees it, not only in
        // the output, which may be a file.
        if (!Gis.WritesLayers() &&
            (Opts.Format == OutputFormat::Text || Opts.Format == OutputFormat::Json))
            Complain(label + ": " + e.what());
        Fail(0, label, label + ": " + e.what());
        return;
    } catch (const std::logic_error& e) {
        Fail(0, label, label + ": " + e.what());
        return;
    }
    if (Gis.WritesLayers())
        Gis.AddInput({f, {std::string(File), layer, id, 0}});
    std::vector<InputShape> shapes;
    if (Opts.Format == OutputFormat::GeoJson || Opts.Format == OutputFormat::Csv)
        shapes = DrawnShapes(label, f);
    if (Opts.Mode == RunMode::Union) {
        Typed.Add(Feature);
        ++Taken;
        for (auto& shape : shapes)
            Shapes.push_back(std::move(shape));
        return;
    }
    ResultHeader header;
    header.Input = label;
    header.Layer = layer;
    header.Id = id;
    header.File = File;
    header.Feature = true;
    header.Shapes = &shapes;
    if (stream) {
        Stream(header, areas, total);
        return;
    }
    if (List != nullptr)
        Export.Add(Feature);
    Collect(Feature, Opts, Chosen);
    if (Gis.WritesLayers()) {
        Layered([&] { Gis.AddResult(Chosen, File, layer, id, 0); });
        return;
    }
    Print.Result(header, Chosen);
}

void Run::Stream(const ResultHeader& header, const std::vector<sheetpick::AreaPolygon>& areas,
                 uint64_t total) {
    const bool layers = Gis.WritesLayers();
    Progress progress(
        !Opts.Quiet && Progress::Wanted(!Opts.OutputFile.empty() && Opts.OutputFile != "-"),
        std::string(header.Input), total);
    if (!layers)
        Print.BeginResult(header);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!Opts.Scales.Has(scale))
            continue;
        if (!layers)
            Print.BeginScale(scale);
        sheetpick::AreaSweep(areas, scale).ForEachBlock([&](std::span<const SheetId> block) {
            Collect(scale, block, Opts, Chosen);
            if (layers)
                Layered([&] {
                    Gis.AddSheets(Chosen.Lists[scale], File, std::string(header.Layer),
                                  std::string(header.Id), 0);
                });
            else
                Print.Sheets(scale, Chosen.Lists[scale]);
            progress.Advance(block.size());
        });
        if (!layers)
            Print.EndScale();
    }
    if (!layers)
        Print.EndResult();
}

void Run::Features(FeatureFile& source) {
    bool anyTaken = false, layerFailed = false;
    source.ForEach([&](const sheetpick::geo::Feature& f) {
        ++Inputs;
        if (!f.Error.empty()) {
            layerFailed = layerFailed || f.Id.empty();
            Fail(0, f.Id.empty() ? f.Layer : f.Layer + "/" + f.Id, f.Error);
            return;
        }
        anyTaken = true;
        Shape(f.Layer, f.Id, f);
    });
    // A file none of whose features could be taken, for a layer that could
    // not be read, could not be read at all.
    if (layerFailed && !anyTaken && Unread.empty())
        Unread = File;
}

void Run::Boxes() {
    for (const auto& box : Opts.Boxes) {
        const std::string id = box[0] + " " + box[1] + " " + box[2] + " " + box[3];
        ++Inputs;
        try {
            sheetpick::geo::Feature f;
            f.Areas.push_back(Gis.Box(box));
            Shape("bbox", id, f);
        } catch (const std::logic_error& e) {
            Fail(0, "bbox/" + id, "--bbox " + id + ": " + e.what());
        } catch (const sheetpick::geo::GeoError& e) {
            Fail(0, "bbox/" + id, "--bbox " + id + ": " + e.what());
        }
    }
}

sheetpick::Request Run::Read(std::string_view text) {
    return Gis.TypedRequest(text);
}

// The four parts of a line of four bare numbers ("55 45.5 37 37.5": digits,
// a sign and a decimal point, apart by blanks or commas) that could be
// degrees and minutes typed without their marks; empty otherwise.
std::vector<std::string_view> FourBareNumbers(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == ',') {
            ++at;
            continue;
        }
        const size_t end = std::min(text.find_first_of(" \t,", at), text.size());
        const std::string_view part = text.substr(at, end - at);
        size_t digits = 0;
        for (size_t i = 0; i < part.size(); ++i) {
            const char c = part[i];
            if (std::isdigit(static_cast<unsigned char>(c)))
                ++digits;
            else if (!(c == '.' || (i == 0 && (c == '-' || c == '+'))))
                return {};
        }
        if (digits == 0)
            return {};
        parts.push_back(part);
        at = end;
    }
    if (parts.size() != 4)
        return {};
    // Read as degrees and minutes, the degrees whole and the minutes below 60.
    const auto whole = [](std::string_view part) { return part.find('.') == part.npos; };
    const auto minutes = [](std::string_view part) {
        return std::isdigit(static_cast<unsigned char>(part[0])) &&
               std::stod(std::string(part)) < 60;
    };
    if (!whole(parts[0]) || !whole(parts[2]) || !minutes(parts[1]) || !minutes(parts[3]))
        return {};
    return parts;
}

void Run::Request(std::string_view text, size_t number) {
    const sheetpick::Request request = Read(text);
    // Four bare numbers are a segment; one longer than 5 degrees may well be
    // degrees and minutes typed without their marks.
    constexpr double WideSegment = 5.0 * sheetpick::ArcSecondsPerDegree;
    if (request.Ends == 2 && !Opts.Quiet && !Opts.GaussKruger && !Opts.Reader.ArcSeconds &&
        !Gis.TypedProjected() &&
        (std::fabs(request.Lat[1] - request.Lat[0]) > WideSegment ||
         std::fabs(request.Lon[1] - request.Lon[0]) > WideSegment))
        if (const auto parts = FourBareNumbers(text); !parts.empty())
            Complain("line " + std::to_string(number) + ": \"" + sheetpick::EscapeControls(text) +
                     "\" is read as a segment of four coordinates in degrees, more than 5° "
                     "long; degrees and minutes are written " +
                     std::string(parts[0]) + "°" + std::string(parts[1]) + "' " +
                     std::string(parts[2]) + "°" + std::string(parts[3]) + "'");
    // A point inside its sheets, in a result of its own, has one sheet a scale.
    std::array<SheetId, SheetScaleCount> inside;
    const bool alone = Opts.Mode == RunMode::Each && List == nullptr && !Opts.Issued &&
                       !Gis.WritesLayers() && request.Ends == 1 &&
                       Typed.SheetsInside({request.Lat[0], request.Lon[0]}, inside);
    if (!alone) {
        if (Opts.Mode != RunMode::Union)
            Typed.Clear();
        AddTo(Typed, request);
        if (List != nullptr && Opts.Mode != RunMode::Union)
            Export.Add(Typed);
    }
    if (Gis.WritesLayers()) {
        auto input = RequestInput(request, number, text);
        input.File = File;
        Gis.AddInput(std::move(input));
        if (Opts.Mode == RunMode::Union) {
            ++Taken;
            return;
        }
        Collect(Typed, Opts, Chosen);
        Layered([&] { Gis.AddResult(Chosen, File, "", std::string(text), number); });
        return;
    }
    const bool drawn = Opts.Format == OutputFormat::GeoJson || Opts.Format == OutputFormat::Csv;
    InputShape shape;
    if (drawn) {
        shape.Text = text;
        shape.Line = number;
        for (int end = 0; end < request.Ends; ++end)
            shape.LonLat.push_back({request.Lon[end], request.Lat[end]});
    }
    if (Opts.Mode == RunMode::Union) {
        ++Taken;
        if (drawn)
            Shapes.push_back(std::move(shape));
        return;
    }
    if (alone)
        Collect(inside, Opts, Chosen);
    else
        Collect(Typed, Opts, Chosen);
    if (drawn) {
        Shapes.clear();
        Shapes.push_back(std::move(shape));
    }
    ResultHeader header;
    header.Input = text;
    header.Line = number;
    header.File = File;
    header.Shapes = &Shapes;
    Print.Result(header, Chosen);
}

void Run::Vertex(std::string_view text) {
    const sheetpick::Request vertex = Read(text);
    if (vertex.Ends != 1)
        throw sheetpick::ReadError("a route takes one point a line");
    const sheetpick::LatLon here{vertex.Lat[0], vertex.Lon[0]};
    if (Previous)
        Typed.AddSegment({Previous->Lat[0], Previous->Lon[0]}, here);
    else
        sheetpick::LineTracer().Check(here.Lon, here.Lat, here.Lon, here.Lat);
    Previous = vertex;
    ++Taken;
    if (Gis.WritesLayers())
        Vertices.push_back(here);
    if (Opts.Format == OutputFormat::GeoJson || Opts.Format == OutputFormat::Csv) {
        if (Shapes.empty())
            Shapes.emplace_back();
        Shapes[0].LonLat.push_back({vertex.Lon[0], vertex.Lat[0]});
    }
}

void Run::Finish() {
    if (Opts.Mode == RunMode::Path && Taken == 1)
        Typed.AddPoint({Previous->Lat[0], Previous->Lon[0]});
    const bool together = Opts.Mode == RunMode::Union || Opts.Mode == RunMode::Path;
    if (Gis.WritesLayers()) {
        if (together && Taken > 0) {
            Collect(Typed, Opts, Chosen);
            const char* what = Opts.Mode == RunMode::Union ? "union" : "path";
            Layered([&] { Gis.AddResult(Chosen, "", "", what, LastLine); });
            if (Opts.Mode == RunMode::Path) {
                sheetpick::geo::InputRecord route;
                route.Id = "path";
                route.Line = static_cast<int64_t>(LastLine);
                if (Vertices.size() == 1)
                    route.Points = Vertices;
                else
                    route.Routes.push_back(std::move(Vertices));
                Gis.AddInput(std::move(route));
            }
        }
        std::string error;
        if (Unread.empty() && !Gis.FinishLayers(error)) {
            Complain(error);
            Failed = true;
        }
    } else if (together) {
        ResultHeader header;
        header.CountKey = Opts.Mode == RunMode::Union ? "union" : "path";
        header.Count = Taken;
        header.Line = LastLine;
        if (Opts.Mode == RunMode::Path && !Shapes.empty())
            Shapes[0].Line = LastLine;
        header.Shapes = &Shapes;
        PrintChoice(header, Typed);
    }
    if (!Gis.WritesLayers())
        Print.End();
    Failed = Failed || Print.Failed;
    // Output files are not put in place (standard output and devices have
    // had what was read).
    if (!Unread.empty()) {
        Failed = true;
        std::string kept;
        if (Gis.WritesLayers() || Out.Replaces())
            kept = " " + Opts.OutputFile;
        if (List != nullptr && List->Replaces())
            kept += (kept.empty() ? " " : " and ") + Opts.ExportFile;
        if (!kept.empty())
            Complain("nothing written, since " + Unread + " could not be read: the earlier" + kept +
                     (kept.find(" and ") == std::string::npos ? " is" : " are") +
                     " kept as before");
    }
    if (List != nullptr && (Unread.empty() || !List->Replaces())) {
        Collect(together ? Typed : Export, Opts, Chosen);
        // Both may be standard output: the results come first.
        Out.Flush();
        std::string error;
        if (!WriteComposedList(*List, ComposedList(Chosen, Opts), error)) {
            Complain(error);
            Failed = true;
        }
    }
}

void Run::SayFailures() const {
    if (FailedInputs == 0)
        return;
    std::string where = Tr("said above");
    if (!Gis.WritesLayers() &&
        (Opts.Format == OutputFormat::Text || Opts.Format == OutputFormat::Json)) {
        const std::string output = Opts.OutputFile.empty() || Opts.OutputFile == "-"
                                       ? std::string(Tr("the output"))
                                       : Opts.OutputFile;
        where = Fill(Opts.Format == OutputFormat::Text ? Tr("the ERROR lines in {0} say why")
                                                       : Tr("the \"error\" lines in {0} say why"),
                     {output});
    }
    Complain(Fill(Tr("{0} of {1} inputs failed; {2}"),
                  {std::to_string(FailedInputs), std::to_string(Inputs), where}));
}

// Memory then holds the choice and one block of sheets as they are written;
// sheets as issued are joined over the whole list.
void Run::PrintChoice(const ResultHeader& header, const sheetpick::Choice& choice) {
    if (Opts.Issued) {
        Collect(choice, Opts, Chosen);
        Print.Result(header, Chosen);
        return;
    }
    constexpr size_t Block = 4096;
    Print.BeginResult(header);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!Opts.Scales.Has(scale))
            continue;
        Print.BeginScale(scale);
        const std::span<const SheetId> sheets = choice.Sheets(scale);
        for (size_t at = 0; at < sheets.size();) {
            size_t end = std::min(at + Block, sheets.size());
            // A southern sheet stays with its northern namesake: written as one.
            if (end < sheets.size() && sheets[end].Southern() &&
                sheets[end].Column() == sheets[end - 1].Column() &&
                sheets[end].Row() == sheets[end - 1].Row())
                ++end;
            Collect(scale, sheets.subspan(at, end - at), Opts, Chosen);
            Print.Sheets(scale, Chosen.Lists[scale]);
            at = end;
        }
        Print.EndScale();
    }
    Print.EndResult();
}

// An output file (or folder) that is one of the input files would replace what
// is being read: the option and both names, or nothing when none is.
std::string OutputAmongInputs(const Options& options) {
    const auto same = [](const std::string& a, const std::string& b) {
        struct stat x, y;
        return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 &&
               (S_ISREG(x.st_mode) || S_ISDIR(x.st_mode)) && x.st_dev == y.st_dev &&
               x.st_ino == y.st_ino;
    };
    for (const std::string& input : options.InputFiles) {
        if (input == "-")
            continue;
        for (const auto& [option, output] :
             {std::pair<const char*, const std::string&>{"--output-file", options.OutputFile},
              {"--export", options.ExportFile}})
            if (!output.empty() && output != "-" && same(input, output))
                return std::string(option) + " " + output + " is the input file " + input +
                       ": writing it would lose what is read; write another file" +
                       (option == std::string("--output-file") && !options.LayerDriver.empty()
                            ? " (or --append to another GeoPackage)"
                            : "");
    }
    // Both into one file: one of the two would be lost.
    const std::string& a = options.OutputFile;
    const std::string& b = options.ExportFile;
    if (!a.empty() && !b.empty() && a != "-" && b != "-") {
        struct stat x;
        std::error_code error;
        const bool file = ::stat(a.c_str(), &x) != 0 || S_ISREG(x.st_mode);
        if (file && (same(a, b) || std::filesystem::weakly_canonical(a, error) ==
                                       std::filesystem::weakly_canonical(b, error)))
            return "--export " + b + " is the --output-file " + a +
                   ": one would lose the other; give each its own file";
    }
    return {};
}

// An output that would write over a file read for a GIS input other than
// the one named (a shapefile's .dbf or .prj, a file of a folder input): the
// option and the names, or nothing. Only an input beside an output, or a
// folder holding one, is opened for it.
std::string OutputOverInputFiles(const Options& options, GisSide& gis) {
    namespace fs = std::filesystem;
    const auto folderOf = [](const std::string& path) {
        std::error_code error;
        const fs::path parent = fs::path(path).parent_path();
        return fs::weakly_canonical(parent.empty() ? fs::path(".") : parent, error).string() + "/";
    };
    for (const std::string& input : options.InputFiles) {
        if (input == "-")
            continue;
        std::error_code error;
        const bool folder = fs::is_directory(input, error);
        const std::string inputFolder =
            folder ? fs::weakly_canonical(input, error).string() + "/" : folderOf(input);
        std::unique_ptr<FeatureFile> features;
        for (const auto& [option, output] :
             {std::pair<const char*, const std::string&>{"--output-file", options.OutputFile},
              {"--export", options.ExportFile}}) {
            if (output.empty() || output == "-" ||
                !(folder ? folderOf(output).starts_with(inputFolder)
                         : folderOf(output) == inputFolder))
                continue;
            if (!features) {
                Now = {input, 0, {}};
                try {
                    features = gis.Open(input);
                } catch (const sheetpick::geo::GeoError&) {
                }  // said when it is read
                if (!features)
                    break;  // text, or a file that cannot be read: nothing beside it
            }
            const std::string& driver =
                option == std::string("--output-file") ? options.LayerDriver : std::string();
            if (const std::string file = features->Replaced(output, driver); !file.empty())
                return std::string(option) + " " + output + " would write over " + file +
                       ", which is read for the input " + input +
                       ": writing it would lose what is read; write another file";
        }
    }
    return {};
}

// Whether a file's first bytes hold a NUL, as text never does (UTF-16 with
// its byte-order mark aside): then it is not lines of requests.
bool IsBinary(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return false;
    return text.find('\0') != std::string_view::npos;
}

// The first non-blank character after a UTF-8 byte-order mark: "<" begins
// XML or HTML, "{" JSON, never lines of requests.
char FirstMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? '\0' : text[first];
}

std::string Head(int fd, size_t size) {
    std::string head(size, '\0');
    const ssize_t got = ::pread(fd, head.data(), size, 0);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

// Whether `fd` is a file that can be opened again by name and read from its
// start (for GDAL): a regular file, not a pipe, FIFO or device.
bool IsRegular(int fd) {
    struct stat about;
    return ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
}

// What keeps a stream (standard input, a FIFO) that is read once from being
// lines of requests: binary data or a GIS file, which GDAL reads by name;
// empty when it may be lines.
std::string NotLines(std::string_view head, const std::string& name) {
    const char mark = FirstMark(head);
    if (IsBinary(head) || mark == '<' || mark == '{')
        return Fill(Tr("{0} holds {1}, not lines of coordinates: a GIS file (GPX, KML, GeoJSON, "
                       "GeoPackage...) is read by GDAL from a file; save it and give "
                       "--input-file FILE"),
                    {name, IsBinary(head) ? Tr("binary data")
                           : mark == '<'  ? "XML"
                                          : "JSON"});
    return {};
}

// One line as read, numbered `number`: a request, or nothing to do.
void TakeLine(Run& run, size_t number, std::string_view line, bool tooLong,
              std::string& converted) {
    if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    if (!sheetpick::IsValidUtf8(line)) {  // the old code page: ° is B0, the Cyrillic C0..FF
        converted = sheetpick::Utf8FromCp1251(line);
        line = converted;
    }
    if (tooLong) {
        run.Fail(number, std::string(line) + "...",
                 "longer than " + std::to_string(MaxLineLength) + " bytes");
        return;
    }
    const std::string_view text = sheetpick::RequestText(line);
    if (!text.empty())
        run.Line(number, text);
}

// Whether the lines of a file may be named on several threads: each line a
// result of its own, nothing but text out, no CRS (whose transformations
// serve one thread).
bool NamedApart(const Options& options, GisSide& gis, bool listed) {
    return options.Mode == RunMode::Each && !listed && gis.Plain() && !gis.WritesLayers() &&
           gis.GeoJsonDrawing() == nullptr;
}

// The lines of `source` named on `threads` threads, each part by a run of its own.
void ReadInParallel(Run& run, const Options& options, LineSource& source, unsigned threads,
                    OutputFile& out, GisSide& gis) {
    const std::string file = run.File;
    const auto makeNamer = [&]() -> PartNamer {
        return [&options, &gis, file](LinePart& part) {
            OutputFile gathered;
            gathered.Gathers = true;
            Complaints = &gathered;
            Now = {file, 0, {}};
            Run named(options, gathered, nullptr, gis);
            named.File = file;
            std::string converted;
            const std::string_view lines = part.Lines;
            size_t tooLong = 0, index = 0;
            for (size_t at = 0; at < lines.size(); ++index) {
                const size_t end = lines.find('\n', at);
                const bool cut = tooLong < part.TooLong.size() && part.TooLong[tooLong] == index;
                tooLong += cut ? 1 : 0;
                TakeLine(named, part.FirstLine + index, lines.substr(at, end - at), cut, converted);
                at = end + 1;
            }
            Complaints = nullptr;
            part.Text = std::move(gathered.Text);
            part.Aside = std::move(gathered.Aside);
            part.Failed = named.Failed;
            part.Inputs = named.Inputs;
            part.FailedInputs = named.FailedInputs;
        };
    };
    NameInParallel(source, threads, makeNamer, Printer::Joint(options), out,
                   [&run](const LinePart& part) {
                       run.Failed = run.Failed || part.Failed;
                       run.Inputs += part.Inputs;
                       run.FailedInputs += part.FailedInputs;
                   });
}

// Every input in turn: typed lines, or standard input, then each input file.
void ReadInputs(Run& run, const Options& options, LineSource* strings,
                const std::vector<int>& inputFds, OutputFile& out, GisSide& gis) {
    // A stream read once is looked at before it is read as lines.
    const auto readStream = [&](FileLines& source, const std::string& name, const auto& readLines) {
        if (const std::string why = NotLines(source.Peek(8192), name); !why.empty()) {
            Complain(why);
            run.Failed = true;
            return false;
        }
        return readLines(source, name == "standard input" ? "the input" : name);
    };
    const auto readLines = [&](LineSource& source, const std::string& name) {
        std::string_view line;
        std::string converted;
        bool tooLong = false;
        size_t number = 0;
        while (source.Next(line, tooLong))
            TakeLine(run, ++number, line, tooLong, converted);
        if (!source.Error.empty()) {
            Complain("cannot read " + name + ": " + source.Error);
            run.Failed = true;
            return false;
        }
        return true;
    };
    if (strings) {
        readLines(*strings, "the input");
    } else if (options.InputFiles.empty() && options.Boxes.empty()) {
        FileLines input(0, &out);
        readStream(input, Tr("standard input"), readLines);
    }
    for (size_t i = 0; i < options.InputFiles.size(); ++i) {
        const std::string& file = options.InputFiles[i];
        // A file GDAL knows as a vector dataset gives features; any other
        // file is lines of text.
        std::unique_ptr<FeatureFile> features;
        run.File = file;
        Now = {run.File, 0, {}};
        // Standard input, a FIFO or a device is read once, as it comes: it
        // is never opened again by name (a FIFO would wait for a writer).
        const auto unread = [&] {
            run.Failed = true;
            if (run.Unread.empty())
                run.Unread = file;
        };
        if (file == "-" || !IsRegular(inputFds[i])) {
            FileLines input(inputFds[i], &out);
            if (!readStream(input, file == "-" ? "standard input" : file, readLines))
                unread();
            continue;
        }
        try {
            features = gis.Open(file);
        } catch (const sheetpick::geo::GeoError& e) {
            Complain(file + ": " + e.what());
            unread();
            continue;
        }
        if (features && (options.Mode == RunMode::Bounds || options.Mode == RunMode::Path)) {
            Complain(file + " is a GIS file (" + features->DriverName() + "): its lines are " +
                     "routes already and it holds no sheet names; leave out --path and --bounds");
            unread();
        } else if (features) {
            run.Features(*features);
        } else if (IsBinary(Head(inputFds[i], 8192))) {
            Complain(file + " is neither a GIS file GDAL reads nor text: not read");
            unread();
        } else if (FirstMark(Head(inputFds[i], 512)) == '<') {
            Complain(file + " is XML that GDAL does not take for a GIS file (a GPX, KML or GML " +
                     "file begins with its own element): not read");
            unread();
        } else {
            FileLines input(inputFds[i], &out);
            struct stat about {};
            const unsigned threads =
                NamedApart(options, gis, run.Listed()) && ::fstat(inputFds[i], &about) == 0
                    ? ThreadsFor(options.Jobs, static_cast<size_t>(about.st_size))
                    : 1;
            if (threads > 1) {
                ReadInParallel(run, options, input, threads, out, gis);
                if (!input.Error.empty()) {
                    Complain("cannot read " + file + ": " + input.Error);
                    unread();
                }
            } else if (!readLines(input, file)) {
                unread();
            }
        }
    }
}

// Writes the text of --help, --version or the synopsis; false, said on
// standard error, when it could not be written (a full disk, a closed pipe).
bool Say(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return true;
    Complain(Fill(Tr("cannot write to standard output: {0}"), {std::strerror(errno)}));
    return false;
}

int Main(const Options& options);

// Reads the options and runs; running out of memory ends the run with a
// message naming what it was at, the outputs left as they were.
int Main(int argc, const char* const* argv) {
    if (AsksGeoref(argc, argv)) {
        try {
            return GeorefMain(argc, argv);
        } catch (const GisMissing& e) {
            Complain(e.what());
            return 1;
        }
    }
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        Complain(e.what());
        std::fputs(Tr(SynopsisText), stderr);
        return 2;
    } catch (const GisMissing& e) {
        Complain(e.what());
        return 1;
    }
    if (options.Help)
        return Say(HelpText) ? 0 : 1;
    if (options.Synopsis)
        return Say(Tr(SynopsisText)) ? 0 : 1;
    if (options.Version)
        return Say(std::string("sheetpick-cli ") + SHEETPICK_VERSION + "\n") ? 0 : 1;
    try {
        return Main(options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {  // a size past what a container holds
    }
    // The work's memory is free again by now; the outputs' temporary files
    // went with it.
    Complain("out of memory at " + WorkingText() + " (" + AskedText(options) +
             "): ask for less (a coarser --scale, a smaller area or file) or allow more memory");
    return 1;
}

int Main(const Options& options) {
    // The CRSs are options: one that cannot be used is a usage error.
    std::unique_ptr<GisSide> gis;
    try {
        gis = MakeGis(options);
    } catch (const GisMissing& e) {
        Complain(e.what());
        return 1;
    } catch (const sheetpick::geo::GeoError& e) {
        Complain(e.what());
        std::fputs(Tr(SynopsisText), stderr);
        return 2;
    }

    std::unique_ptr<LineSource> strings;
    if (!options.Arguments.empty()) {
        if (options.Mode == RunMode::Bounds) {
            strings = std::make_unique<StringLines>(options.Arguments);
        } else {
            std::string joined;
            for (const auto& argument : options.Arguments)
                joined += (joined.empty() ? "" : " ") + argument;
            strings = std::make_unique<StringLines>(SplitRequests(joined));
        }
    } else if (!options.InputStrings.empty()) {
        std::vector<std::string> lines;
        for (const auto& text : options.InputStrings)
            for (auto& line : SplitRequests(text))
                lines.push_back(std::move(line));
        strings = std::make_unique<StringLines>(std::move(lines));
    } else if (!options.HasInputFile && options.Boxes.empty() && ::isatty(0) &&
               !AboutOne(options)) {
        std::fputs(Tr(SynopsisText), stdout);
        return 0;
    }
    std::string clash = OutputAmongInputs(options);
    if (clash.empty()) {
        clash = OutputOverInputFiles(options, *gis);
        Now = {};
    }
    if (!clash.empty()) {
        Complain(clash);
        std::fputs(Tr(SynopsisText), stderr);
        return 2;
    }
    // Every input file is opened before the work: one that cannot be read
    // ends the run at once.
    std::vector<int> inputFds;
    const auto closeInputs = [&inputFds] {
        for (int fd : inputFds)
            if (fd > 0)
                ::close(fd);
    };
    for (const std::string& file : options.InputFiles) {
        const int fd = file == "-" ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Complain("cannot read " + file + ": " + std::strerror(errno));
            closeInputs();
            return 1;
        }
        inputFds.push_back(fd);
    }

    // Every output is made ready before the first line is read, so that a
    // path that cannot be written is known before the work, not after it.
    RemoveTemporariesOnSignals();
    OutputFile out;
    if (gis->WritesLayers()) {
        std::string error;
        if (!gis->StartLayers(error)) {
            Complain("--output-file " + error);
            closeInputs();
            return 1;
        }
    } else if (!options.OutputFile.empty() && !out.Open("--output-file", options.OutputFile)) {
        Complain(out.Error);
        closeInputs();
        return 1;
    }
    std::optional<OutputFile> list;
    bool listFailed = false;
    if (!options.ExportFile.empty()) {
        list.emplace();
        if (!list->Open("--export", options.ExportFile)) {
            Complain(list->Error + "; the run goes on without it");
            listFailed = true;
        }
    }
    if (AboutOne(options))
        return AboutOneSheet(options, out, *gis);

    Run run(options, out, list && !listFailed ? &*list : nullptr, *gis);
    run.Failed = listFailed;
    try {
        run.Begin();
        run.Boxes();
        ReadInputs(run, options, strings.get(), inputFds, out, *gis);
        run.Finish();
    } catch (const RunStopped& stop) {
        Complain(stop.Why);
        closeInputs();
        return 1;
    }
    closeInputs();
    if (!gis->WritesLayers() && (run.Unread.empty() || !out.Replaces()) && !out.Commit()) {
        Complain(out.Error);
        return 1;
    }
    run.SayFailures();
    return run.Failed ? 1 : 0;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    cli::StartMessages();
    return cli::Main(argc, argv);
}
