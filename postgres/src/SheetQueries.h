#pragma once
// What the database functions answer, in plain C++: geometry as WKB with its
// SRID in, the core's choice of sheets out. Knows nothing of PostgreSQL, so
// that nothing here can be cut short by its errors; the functions in
// Functions.cpp call these, catch what they throw and hand the answer over.
//
// Geometry comes as PostGIS's extended WKB (ST_AsEWKB), its SRID inside; the
// backend keeps one transformation for each SRID it has met, made from the
// definition its caller found for it (spatial_ref_sys).
//
// Every answer is a list of sheets: a single sheet is an issued sheet of one.
// Scales are given as their denominators (10000 for 1:10 000), as SQL users
// write them. Bad input throws std::invalid_argument (or geo::GeoError for a
// geometry or an SRID that cannot be used), its message naming the value.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Crs.h"
#include "IssuedSheets.h"
#include "ScaleList.h"

namespace sheetpick::pg {

// A geometry that cannot be used, as read: the caller adds the geometry
// itself, cut short, to the message.
class GeometryError : public geo::GeoError {
public:
    using geo::GeoError::GeoError;
};

// Asked every few thousand steps of long work; true stops it, by throwing
// Interrupted (Ewkb.h). Unset: never stopped.
void SetStopCheck(bool (*stopped)());

// Whether this backend has the transformation of `srid` already.
bool KnowsSrid(int32_t srid) noexcept;
// Makes it from the first of `definitions` that PROJ reads ("EPSG:4326",
// "ESRI:102001", the WKT or PROJ text of its spatial_ref_sys row); none: the
// SRID is not in spatial_ref_sys, and is taken as an EPSG code if PROJ knows
// one. Throws geo::GeoError naming the SRID.
void DefineSrid(int32_t srid, const std::vector<std::string>& definitions);
// The SRID in an EWKB's header; 0 when it states none or the bytes are short.
int32_t SridOf(std::span<const unsigned char> ewkb) noexcept;

// The most sheets one call may choose by default (the core's size of a
// request, known before choosing): a backend's memory, not a rule of the
// grid. The setting sheetpick.max_sheets changes it (SetMaxSheets).
inline constexpr uint64_t DefaultMaxSheets = 5'000'000;
void SetMaxSheets(uint64_t most) noexcept;

// The scale index of a denominator (10000 -> 6); throws for any other number.
int ScaleOf(int32_t denominator);
// The scales of a list of denominators, each once.
ScaleSet ScalesOf(std::span<const int32_t> denominators);

// The sheet of `scale` that holds a point: on a sheet's south or west edge,
// that sheet (SheetId::Containing), so on the equator the northern one.
IssuedSheet SheetOf(std::span<const unsigned char> ewkb, int32_t denominator);
// Its name in UTF-8, the southern mark after a southern sheet, appended to `utf8`.
void AppendSheetName(std::span<const unsigned char> ewkb, int32_t denominator, std::string& utf8);

// The sheets any geometry chooses at each of `scales`, by the core's choice
// (Choice.h), coarsest scale first, each scale in listing order.
std::vector<IssuedSheet> SheetsOf(std::span<const unsigned char> ewkb, ScaleSet scales);

// The sheets of `scales` that a box from `south` to `north`, `west` to
// `east` (degrees of any geographic CRS) chooses, by the core's size of a
// request: the planner's estimate of the rows of sheets().
double EstimatedSheets(double south, double west, double north, double east, ScaleSet scales);

// A sheet's outline, longitude and latitude in degrees: the sheet model's
// (SheetOutline.h), as every front end draws it, a vertex every 1' along
// each edge, so that it stays right when PostGIS takes it to another CRS.
std::vector<std::array<double, 2>> OutlineRing(const IssuedSheet& sheet);
// The same as EWKB of a polygon in the sheets' CRS (SRID `srid`).
std::string OutlineEwkb(const IssuedSheet& sheet, int32_t srid);

// Names are taken with the blanks round them trimmed; a name longer than
// MaxNameBytes is refused, and messages quote at most ShownNameBytes of one.
inline constexpr size_t MaxNameBytes = 4096;
inline constexpr size_t ShownNameBytes = 64;

// A sheet by its name (the southern mark read), or a joined name of a sheet
// as issued ("P-47, 48").
IssuedSheet Named(const std::string& name);
// The sheet of a coarser (or the same) scale that holds the named one (a
// joined name: its first sheet's).
IssuedSheet ParentOf(const std::string& name, int32_t denominator);
// The sheets of a finer (or the same) scale inside the named one, in the
// tree's order.
std::vector<IssuedSheet> ChildrenOf(const std::string& name, int32_t denominator);
// The sheets around the named one (a joined name: its first sheet's),
// north-west to south-east (SheetId::Neighbours).
std::vector<IssuedSheet> NeighboursOf(const std::string& name);
// The sheet as issued that holds the named one.
IssuedSheet IssuedOf(const std::string& name);

// A sheet's edges in degrees, the top row's cut at the pole, as a map draws it.
struct EdgesInDegrees {
    double South, West, North, East;
};
EdgesInDegrees DrawnEdges(const IssuedSheet& sheet);

}  // namespace sheetpick::pg
