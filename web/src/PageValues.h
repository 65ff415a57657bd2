#pragma once
// What crosses between the core and the page's JavaScript: sheets as plain
// objects {scale, column, row, southern} (a SheetId's identity, never a name
// to be parsed back), lists of sheets as typed arrays, positions as flat
// arrays of arc-seconds (latitude, longitude, ...), errors as {error: "why"}.
// Names leave in UTF-8.

#include <emscripten/val.h>

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "IssuedSheets.h"
#include "SheetId.h"

namespace sheetweb {

using emscripten::val;

val Error(const std::string& why);

// Runs `body`, turning an exception into {error}.
template <class Body>
val Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

val SheetValue(const sheetpick::SheetId& sheet);
// Throws std::out_of_range for a sheet off its grid.
sheetpick::SheetId SheetFrom(const val& sheet);
val SheetList(const std::vector<sheetpick::SheetId>& sheets);
std::string Utf8(const std::string& cp1251);
val Edges(const sheetpick::SheetEdges& edges);

// A copy of `values` as a JavaScript typed array of their type.
template <class T>
val TypedCopy(const std::vector<T>& values) {
    return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

// Pairs of latitude and longitude from a flat array of numbers.
std::vector<sheetpick::LatLon> Positions(const val& flat);

// Sheets with everything the page draws and lists, in arrays that cross to
// JavaScript in one piece each: {names (one string, a name a line, marked or
// not), columns, rows, southern, counts (single sheets in each issued one),
// bounds (south, west, north, east a sheet, sheets' datum), corners
// (south-west, south-east, north-east, north-west as latitude and longitude
// on the map)}. Issued sheets are given by their first single sheet, their
// joined name and their joined edges.
val Drawn(const std::vector<sheetpick::IssuedSheet>& sheets, bool southMark);

}  // namespace sheetweb
