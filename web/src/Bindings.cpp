// The core as the page sees it: embind bindings of the choice (library/
// Choice.h), sheet identities, the coordinate reader, the composed list and
// the datum shift, compiled to WebAssembly. The page decides nothing about
// sheets: it hands positions and shapes here and formats what comes back.
//
// Sheets cross to JavaScript as plain objects {scale, column, row, southern}
// (a SheetId's identity, never a name to be parsed back). Positions are
// arc-seconds, latitude first. Names leave in UTF-8. A call that fails
// returns {error: "why"} instead of its result; nothing throws into the page.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "Choice.h"
#include "CodePage.h"
#include "CoordinateReader.h"
#include "DatumShift.h"
#include "Formatting.h"
#include "GaussKruger.h"
#include "IssuedSheets.h"
#include "ListFile.h"
#include "ScaleList.h"
#include "SheetId.h"

namespace sheetweb {

namespace {

using emscripten::val;
using sheetpick::IssuedSheet;
using sheetpick::LatLon;
using sheetpick::SheetId;

val Error(const std::string& why) {
    val out = val::object();
    out.set("error", why);
    return out;
}

// Runs `body`, turning an exception into {error}.
template <class Body>
val Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

val SheetValue(const SheetId& sheet) {
    val out = val::object();
    out.set("scale", sheet.Scale());
    out.set("column", sheet.Column());
    out.set("row", sheet.Row());
    out.set("southern", sheet.Southern());
    return out;
}

SheetId SheetFrom(const val& sheet) {
    return SheetId::At(sheet["scale"].as<int>(), sheet["column"].as<int32_t>(),
                       sheet["row"].as<int32_t>(), sheet["southern"].as<bool>());
}

val SheetList(const std::vector<SheetId>& sheets) {
    val out = val::array();
    for (size_t i = 0; i < sheets.size(); ++i)
        out.set(i, SheetValue(sheets[i]));
    return out;
}

std::string Utf8(const std::string& cp1251) {
    return sheetpick::Utf8FromCp1251(cp1251);
}

val Edges(const sheetpick::SheetEdges& e) {
    val out = val::object();
    out.set("south", e.South);
    out.set("west", e.West);
    out.set("north", e.North);
    out.set("east", e.East);
    return out;
}

// A copy of `values` as a JavaScript typed array of their type.
template <class T>
val TypedCopy(const std::vector<T>& values) {
    return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

std::vector<double> Numbers(const val& array) {
    return emscripten::convertJSArrayToNumberVector<double>(array);
}

// Pairs of latitude and longitude from a flat array of numbers.
std::vector<LatLon> Positions(const val& flat) {
    const std::vector<double> numbers = Numbers(flat);
    std::vector<LatLon> out;
    out.reserve(numbers.size() / 2);
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        out.push_back({numbers[i], numbers[i + 1]});
    return out;
}

// A corner for the map: in WGS 84 where a datum shift holds, else as it is.
void AppendMapCorner(std::vector<double>& out, double lat, double lon) {
    LatLon wgs84;
    Wgs84FromSheetDatum({lat, lon}, wgs84);
    out.push_back(wgs84.Lat);
    out.push_back(wgs84.Lon);
}

// Sheets with everything the page draws and lists, in arrays that cross to
// JavaScript in one piece each: {names (one string, a name a line, marked or
// not), columns, rows, southern, counts (single sheets in each issued one),
// bounds (south, west, north, east a sheet, sheets' datum), corners
// (south-west, south-east, north-east, north-west as latitude and longitude
// on the map)}. Issued sheets are given by their first single sheet, their
// joined name and their joined edges.
val Drawn(const std::vector<IssuedSheet>& sheets, bool southMark) {
    std::string names;
    std::vector<int32_t> columns, rows, counts;
    std::vector<uint8_t> southern;
    std::vector<double> bounds, corners;
    bounds.reserve(sheets.size() * 4);
    corners.reserve(sheets.size() * 8);
    for (const IssuedSheet& sheet : sheets) {
        if (!names.empty())
            names += '\n';
        sheetpick::AppendUtf8FromCp1251(names, southMark ? sheet.MarkedName() : sheet.Name());
        columns.push_back(sheet.First.Column());
        rows.push_back(sheet.First.Row());
        southern.push_back(sheet.First.Southern());
        counts.push_back(sheet.Count);
        const sheetpick::SheetEdges e = sheet.Bounds();
        // Row W reaches past the pole: drawn up to it.
        const double north = std::min<double>(e.North, sheetpick::QuarterTurn);
        const double south = std::max<double>(e.South, -sheetpick::QuarterTurn);
        bounds.insert(bounds.end(), {e.South, e.West, e.North, e.East});
        AppendMapCorner(corners, south, e.West);
        AppendMapCorner(corners, south, e.East);
        AppendMapCorner(corners, north, e.East);
        AppendMapCorner(corners, north, e.West);
    }
    val out = val::object();
    out.set("scale", sheets.empty() ? -1 : sheets.front().First.Scale());
    out.set("names", names);
    out.set("columns", TypedCopy(columns));
    out.set("rows", TypedCopy(rows));
    out.set("southern", TypedCopy(southern));
    out.set("counts", TypedCopy(counts));
    out.set("bounds", TypedCopy(bounds));
    out.set("corners", TypedCopy(corners));
    return out;
}

std::vector<IssuedSheet> Singles(std::span<const SheetId> sheets) {
    std::vector<IssuedSheet> out;
    out.reserve(sheets.size());
    for (const SheetId& sheet : sheets)
        out.push_back({sheet, 1});
    return out;
}

val ScaleTable() {
    val out = val::array();
    for (int s = 0; s < sheetpick::SheetScaleCount; ++s) {
        const sheetpick::ScaleRule& rule = sheetpick::Scales[s];
        val scale = val::object();
        scale.set("index", s);
        scale.set("denominator", rule.Denominator);
        scale.set("title", std::string(rule.Title));
        scale.set("key", sheetpick::ScaleKey(s));
        scale.set("height", static_cast<double>(rule.Height) / sheetpick::UnitsPerSecond);
        scale.set("width", static_cast<double>(rule.Width) / sheetpick::UnitsPerSecond);
        out.set(s, scale);
    }
    return out;
}

val SheetAt(int scale, double lat, double lon) {
    return Guarded([&] { return SheetValue(SheetId::Containing(scale, lat, lon)); });
}

// Everything the sheet's card shows.
val Describe(const val& sheetValue) {
    return Guarded([&] {
        const SheetId sheet = SheetFrom(sheetValue);
        const IssuedSheet issued = sheetpick::IssuedSheetOf(sheet);
        val out = val::object();
        out.set("sheet", SheetValue(sheet));
        out.set("name", Utf8(sheet.Name()));
        out.set("markedName", Utf8(sheet.MarkedName()));
        out.set("issuedName", Utf8(issued.MarkedName()));
        out.set("issuedCount", issued.Count);
        out.set("title", std::string(sheet.Rule().Title));
        const sheetpick::SheetEdges e = sheet.Bounds();
        out.set("bounds", Edges(e));
        // Corners south-west, north-west, north-east, south-east: degrees as
        // decimals and in degrees, minutes and seconds, and Gauss–Krüger.
        const int zone = GaussKrugerZone(sheet);
        out.set("zone", zone);
        const double north = std::min<double>(e.North, sheetpick::QuarterTurn);
        const double cornerLat[4] = {e.South, north, north, e.South};
        const double cornerLon[4] = {e.West, e.West, e.East, e.East};
        val corners = val::array();
        for (int i = 0; i < 4; ++i) {
            val corner = val::object();
            corner.set("lat", cornerLat[i]);
            corner.set("lon", cornerLon[i]);
            corner.set("latDegrees", sheetpick::Degrees(cornerLat[i]));
            corner.set("lonDegrees", sheetpick::Degrees(cornerLon[i]));
            corner.set("latDms", sheetpick::Dms(cornerLat[i], true));
            corner.set("lonDms", sheetpick::Dms(cornerLon[i], false));
            const GaussKrugerPoint gk = GaussKruger({cornerLat[i], cornerLon[i]}, zone);
            corner.set("x", gk.X);
            corner.set("y", gk.Y);
            corners.set(i, corner);
        }
        out.set("corners", corners);
        // The names of the sheets that hold it, 1:1 000 000 first.
        val chain = val::array();
        for (int s = 0; s < sheet.Scale(); ++s)
            chain.set(s, SheetValue(sheet.Parent(s)));
        out.set("parents", chain);
        return out;
    });
}

val Names(const val& sheets, bool southMark) {
    return Guarded([&] {
        val out = val::array();
        const int count = sheets["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            const SheetId sheet = SheetFrom(sheets[i]);
            out.set(i, Utf8(southMark ? sheet.MarkedName() : sheet.Name()));
        }
        return out;
    });
}

val Neighbours(const val& sheet) {
    return Guarded([&] { return SheetList(SheetFrom(sheet).Neighbours()); });
}

val Parent(const val& sheet, int scale) {
    return Guarded([&] { return SheetValue(SheetFrom(sheet).Parent(scale)); });
}

val Children(const val& sheet, int scale) {
    return Guarded([&] { return SheetList(SheetFrom(sheet).Children(scale)); });
}

// A sheet's name, single or joined, in any spelling the core reads.
val ParseName(const std::string& text) {
    return Guarded([&] {
        const IssuedSheet issued = sheetpick::ParseIssued(text);
        val out = val::object();
        out.set("first", SheetValue(issued.First));
        out.set("count", issued.Count);
        out.set("bounds", Edges(issued.Bounds()));
        return out;
    });
}

// A point or a segment as people type it (CoordinateReader.h).
val ReadRequest(const std::string& text, bool longitudeFirst) {
    return Guarded([&] {
        sheetpick::ReaderOptions options;
        options.LongitudeFirst = longitudeFirst;
        const sheetpick::Request request =
            sheetpick::ReadRequest(sheetpick::RequestText(text), options);
        val lat = val::array(), lon = val::array();
        for (int i = 0; i < request.Ends; ++i) {
            lat.set(i, request.Lat[i]);
            lon.set(i, request.Lon[i]);
        }
        val out = val::object();
        out.set("ends", request.Ends);
        out.set("lat", lat);
        out.set("lon", lon);
        return out;
    });
}

val ToSheetDatum(double lat, double lon) {
    return Guarded([&] {
        const LatLon p = SheetDatumFromWgs84({lat, lon});
        val out = val::object();
        out.set("lat", p.Lat);
        out.set("lon", p.Lon);
        out.set("operation", ShiftDescription(*ShiftFor({lat, lon})));
        return out;
    });
}

// A flat array of WGS 84 latitudes and longitudes in the sheets' datum, or
// the first error.
val ManyToSheetDatum(const val& flat) {
    return Guarded([&] {
        std::vector<LatLon> points = Positions(flat);
        std::vector<double> out;
        out.reserve(points.size() * 2);
        for (const LatLon& p : points) {
            const LatLon q = SheetDatumFromWgs84(p);
            out.push_back(q.Lat);
            out.push_back(q.Lon);
        }
        return TypedCopy(out);
    });
}

val ToWgs84(double lat, double lon) {
    LatLon wgs84;
    const bool shifted = Wgs84FromSheetDatum({lat, lon}, wgs84);
    val out = val::object();
    out.set("lat", wgs84.Lat);
    out.set("lon", wgs84.Lon);
    out.set("shifted", shifted);
    return out;
}

val Operations() {
    val out = val::array();
    int i = 0;
    for (const DatumShiftParameters& h : WgsToSheetDatum) {
        val op = val::object();
        op.set("code", std::string(h.Code));
        op.set("description", ShiftDescription(h));
        op.set("south", h.South);
        op.set("west", h.West);
        op.set("north", h.North);
        op.set("east", h.East);
        out.set(i++, op);
    }
    return out;
}

// The sheets of `scale` over a box of the sheets' datum (arc-seconds; east
// west of west runs across the 180th meridian), as the core's box chooses
// them: those whose inside overlaps the box.
val Grid(int scale, double south, double west, double north, double east, bool southMark) {
    return Guarded([&] {
        sheetpick::ChoiceOptions options;
        options.Scales = sheetpick::ScaleSet{static_cast<uint16_t>(1u << scale)};
        options.Tolerance = 0;
        sheetpick::Choice choice(options);
        choice.AddBox(south, west, north, east);
        return Drawn(Singles(choice.Sheets(scale)), southMark);
    });
}

std::string Degrees(double arcSeconds) {
    return sheetpick::Degrees(arcSeconds);
}

std::string Dms(double arcSeconds, bool latitude) {
    return sheetpick::Dms(arcSeconds, latitude);
}

}  // namespace

// The sheets chosen by what the user drew and dropped: one choice for all of
// it, at the scales asked for.
class Selection {
public:
    // `scales`: bit s for scale s. `exact`: coordinates as typed (no edge
    // tolerance); otherwise geometry from files and drawings, whose vertices
    // within the core's tolerance of an edge count as on it.
    Selection(int scales, bool exact, bool sphere) {
        sheetpick::ChoiceOptions options;
        options.Scales = sheetpick::ScaleSet{static_cast<uint16_t>(scales)};
        options.Sphere = sphere;
        options.Tolerance = exact ? 0 : sheetpick::EdgeTolerance;
        Chosen = sheetpick::Choice(options);
    }

    val AddPoint(double lat, double lon) {
        return Guarded([&] {
            Chosen.AddPoint({lat, lon});
            return val::null();
        });
    }
    // A flat array: latitude, longitude, latitude, ...
    val AddRoute(const val& flat) {
        return Guarded([&] {
            const std::vector<LatLon> route = Positions(flat);
            if (route.empty())
                return Error("a route without vertices");
            Chosen.AddRoute(route);
            return val::null();
        });
    }
    // An array of rings, each a flat array; the first is the outer ring.
    // Rings are joined the short way round, across the 180th meridian where
    // that is shorter.
    val AddArea(const val& rings) {
        return Guarded([&] {
            const int count = rings["length"].as<int>();
            if (count == 0)
                return Error("an area without an outer ring");
            sheetpick::AreaPolygon area;
            area.Outer = Positions(rings[0]);
            for (int i = 1; i < count; ++i)
                area.Holes.push_back(Positions(rings[i]));
            if (area.Outer.size() < 3)
                return Error("an area's outer ring needs three vertices or more");
            sheetpick::UnwrapLongitudes(area);
            Chosen.AddArea(area);
            return val::null();
        });
    }
    val AddBox(double south, double west, double north, double east) {
        return Guarded([&] {
            Chosen.AddBox(south, west, north, east);
            return val::null();
        });
    }
    void Clear() { Chosen.Clear(); }
    bool Empty() const { return Chosen.Empty(); }

    // The chosen sheets of `scale`, single or as issued, drawn as Drawn().
    val Sheets(int scale, bool issued, bool southMark) const {
        return Guarded([&] {
            if (scale < 0 || scale >= sheetpick::SheetScaleCount)
                return Error("no scale " + std::to_string(scale));
            return Drawn(issued ? Chosen.Issued(scale) : Singles(Chosen.Sheets(scale)),
                         southMark);
        });
    }

    // The list file (ListFile.h): code page 1251, lines ended by CR LF, as
    // a Uint8Array.
    val ListFile(bool titles, bool issued, bool southMark) const {
        const auto lines = sheetpick::ComposedList(
            Chosen.Options().Scales, titles, [&](int scale) {
                return issued ? sheetpick::WrittenNames(Chosen.Issued(scale), southMark)
                              : sheetpick::WrittenNames(Chosen.Sheets(scale), southMark);
            });
        const std::string text = sheetpick::ListFileText(lines);
        return val(emscripten::typed_memory_view(text.size(),
                                                 reinterpret_cast<const uint8_t*>(text.data())))
            .call<val>("slice");
    }

private:
    sheetpick::Choice Chosen;
};

EMSCRIPTEN_BINDINGS(sheetpick_core) {
    emscripten::constant("arcSecondsPerDegree", sheetpick::ArcSecondsPerDegree);
    emscripten::constant("defaultScales", static_cast<int>(sheetpick::ScaleSet{}.Bits));
    emscripten::function("scales", &ScaleTable);
    emscripten::function("sheetAt", &SheetAt);
    emscripten::function("describe", &Describe);
    emscripten::function("names", &Names);
    emscripten::function("neighbours", &Neighbours);
    emscripten::function("parent", &Parent);
    emscripten::function("children", &Children);
    emscripten::function("parseName", &ParseName);
    emscripten::function("readRequest", &ReadRequest);
    emscripten::function("toSheetDatum", &ToSheetDatum);
    emscripten::function("manyToSheetDatum", &ManyToSheetDatum);
    emscripten::function("toWgs84", &ToWgs84);
    emscripten::function("datumShifts", &Operations);
    emscripten::function("grid", &Grid);
    emscripten::function("degrees", &Degrees);
    emscripten::function("dms", &Dms);
    emscripten::class_<Selection>("Selection")
        .constructor<int, bool, bool>()
        .function("addPoint", &Selection::AddPoint)
        .function("addRoute", &Selection::AddRoute)
        .function("addArea", &Selection::AddArea)
        .function("addBox", &Selection::AddBox)
        .function("clear", &Selection::Clear)
        .function("empty", &Selection::Empty)
        .function("sheets", &Selection::Sheets)
        .function("listFile", &Selection::ListFile);
}

}  // namespace sheetweb
