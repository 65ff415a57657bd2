// The core as the page sees it: embind bindings of the choice (library/
// Choice.h), sheet identities, the coordinate reader, the composed list and
// the datum shift, compiled to WebAssembly. The page decides nothing about
// sheets: it hands positions and shapes here and formats what comes back.
// What crosses and how: PageValues.h. A call that fails returns {error:
// "why"} instead of its result; nothing throws into the page.

#include <emscripten/bind.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Choice.h"
#include "CodePage.h"
#include "CoordinateReader.h"
#include "DatumShift.h"
#include "Formatting.h"
#include "GaussKruger.h"
#include "PageValues.h"
#include "ScaleList.h"
#include "Selection.h"

namespace sheetweb {

namespace {

using emscripten::val;
using sheetpick::IssuedSheet;
using sheetpick::LatLon;
using sheetpick::SheetId;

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

// Whether a typed word begins a sheet's name, as the core reads lists of names.
bool BeginsName(const std::string& token) {
    return sheetpick::BeginsName(token);
}

}  // namespace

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
    emscripten::function("beginsName", &BeginsName);
    emscripten::constant("sheetLimit", static_cast<double>(SheetLimit));
    emscripten::class_<Selection>("Selection")
        .constructor<int, bool, bool>()
        .function("addPoint", &Selection::AddPoint)
        .function("addRoute", &Selection::AddRoute)
        .function("addArea", &Selection::AddArea)
        .function("addBox", &Selection::AddBox)
        .function("clear", &Selection::Clear)
        .function("empty", &Selection::Empty)
        .function("sheets", &Selection::Sheets)
        .function("count", &Selection::Count)
        .function("page", &Selection::Page)
        .function("listFile", &Selection::ListFile);
}

}  // namespace sheetweb
