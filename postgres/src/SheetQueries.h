#pragma once
// What the database functions answer, in plain C++: geometry as WKB with its
// SRID in, the core's choice of sheets out. Knows nothing of PostgreSQL, so
// that nothing here can be cut short by its errors; the functions in
// Functions.cpp call these, catch what they throw and hand the answer over.
//
// Every answer is a list of sheets: a single sheet is an issued sheet of one.
// Scales are given as their denominators (10000 for 1:10 000), as SQL users
// write them. Bad input throws std::invalid_argument (or geo::GeoError for a
// geometry or an SRID that cannot be used), its message naming the value.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "IssuedSheets.h"
#include "ScaleList.h"

namespace sheetpick::pg {

// The most sheets one call may choose (estimated from the geometry's extent
// before choosing): a backend's memory, not a rule of the grid.
inline constexpr double MaxSheetsPerCall = 5'000'000;

// The scale index of a denominator (10000 -> 6); throws for any other number.
int ScaleOf(int32_t denominator);
// The scales of a list of denominators, each once.
ScaleSet ScalesOf(std::span<const int32_t> denominators);

// The sheet of `scale` that holds a point given as WKB in `srid` (an EPSG
// code): on a sheet's south or west edge, that sheet (SheetId::Containing).
IssuedSheet SheetOf(std::span<const unsigned char> wkb, int32_t srid, int32_t denominator);

// The sheets any geometry chooses at each of `scales`, by the core's choice
// (Choice.h), coarsest scale first, each scale in listing order.
std::vector<IssuedSheet> SheetsOf(std::span<const unsigned char> wkb, int32_t srid,
                                  ScaleSet scales);

// A sheet by its name (the southern mark read), or a joined name of a sheet
// as issued ("P-47, 48").
IssuedSheet Named(const std::string& name);
// The sheet of a coarser (or the same) scale that holds the named one.
IssuedSheet ParentOf(const std::string& name, int32_t denominator);
// The sheets of a finer (or the same) scale inside the named one, in the
// tree's order.
std::vector<IssuedSheet> ChildrenOf(const std::string& name, int32_t denominator);
// The sheets around the named one, north-west to south-east (SheetId::Neighbours).
std::vector<IssuedSheet> NeighboursOf(const std::string& name);
// The sheet as issued that holds the named one.
IssuedSheet IssuedOf(const std::string& name);

// A sheet's edges in degrees, the top row's cut at the pole, as a map draws it.
struct EdgesInDegrees {
    double South, West, North, East;
};
EdgesInDegrees DrawnEdges(const IssuedSheet& sheet);

}  // namespace sheetpick::pg
