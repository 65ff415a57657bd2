#include "PageValues.h"

#include <emscripten/bind.h>

#include <algorithm>

#include "CodePage.h"
#include "DatumShift.h"
#include "SheetGrid.h"
#include "SheetOutline.h"

namespace sheetweb {

using sheetpick::IssuedSheet;
using sheetpick::LatLon;
using sheetpick::SheetId;

namespace {

std::vector<double> Numbers(const val& array) {
    return emscripten::convertJSArrayToNumberVector<double>(array);
}

// A corner for the map: in WGS 84 where a datum shift holds, else as it is.
void AppendMapCorner(std::vector<double>& out, double lat, double lon) {
    LatLon wgs84;
    Wgs84FromSheetDatum({lat, lon}, wgs84);
    out.push_back(wgs84.Lat);
    out.push_back(wgs84.Lon);
}

}  // namespace

val Error(const std::string& why) {
    val out = val::object();
    out.set("error", why);
    return out;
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

std::vector<LatLon> Positions(const val& flat) {
    const std::vector<double> numbers = Numbers(flat);
    std::vector<LatLon> out;
    out.reserve(numbers.size() / 2);
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        out.push_back({numbers[i], numbers[i + 1]});
    return out;
}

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
        // Row W reaches past the pole: drawn up to it (SheetOutline.h).
        const sheetpick::SheetEdges drawn = sheetpick::DrawnBounds(sheet);
        const double north = drawn.North, south = drawn.South;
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

}  // namespace sheetweb
