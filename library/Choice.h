#pragma once
// The choice: which sheets an input chooses. Every program that answers
// "which sheets hold this" asks here, so that they all give the same sheets.
//
//   sheetpick::Choice choice({.Scales = ReadScaleSet("100k,10k")});
//   choice.AddRoute(track);              // arc-seconds of the sheets' datum
//   choice.AddArea(parcel);
//   for (const SheetId& sheet : choice.Sheets(3)) ...   // 1:100 000, in listing order
//   WrittenNames(choice.Issued(3), /*southMark=*/true)   // "P-47, 48", "A-37-12 (Ю.П.)"
//
// The rules, decided here and nowhere else:
// - Points, segments and routes choose every sheet whose closed rectangle
//   they meet: a point on an edge or a corner chooses the sheets on all its
//   sides, and a line lying along an edge the sheets on both sides, along a
//   meridian as along a parallel. Segments run straight in longitude and
//   latitude (the plane) or along the great circle (the sphere), the short
//   way round, so across the 180th meridian where that is shorter.
// - Areas (polygons with holes, boxes) choose every sheet whose inside has a
//   common part of positive area with theirs (AreaCover.h): a sheet's own
//   outline chooses that sheet alone.
// - The equator is an edge like any other: sheets south of it are their own
//   identities (SheetId::Southern), never merged with their northern
//   namesakes, and a segment that crosses it is cut there.
// - Sheets reach the poles: a point at 90 degrees chooses the sheets round it.
// - Geometry from files and floating-point callers is rounded to no sheet
//   edge but one within EdgeTolerance: a vertex that close to an edge counts
//   as on it, so a sheet's outline that went through a projection and back
//   still chooses that sheet. Typed coordinates are taken exactly
//   (Tolerance 0).
// - Sheets as issued (IssuedSheets.h) are grouped from the chosen sheets.
//
// A choice holds only the scales asked for, each sheet once, so its memory
// follows the distinct sheets of those scales. One choice serves one thread
// at a time; choices share nothing.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "AreaCover.h"
#include "IssuedSheets.h"
#include "ScaleList.h"
#include "Shapes.h"
#include "SheetId.h"

namespace sheetpick {

struct RowPlace;  // LegCourse.h

// How close (arc-seconds, about 0.03 mm on the ground) a vertex from a file
// must come to a sheet edge to count as on it.
inline constexpr double EdgeTolerance = 1e-6;

// Every scale of the sheet grid, 1:1 000 000 to 1:2 000.
inline constexpr ScaleSet AllScales{(1u << SheetScaleCount) - 1};

struct ChoiceOptions {
    ScaleSet Scales;      // which scales to choose sheets of; the seven of the tree by default
    bool Sphere = false;  // segments along great circles instead of straight lines
    double Tolerance = EdgeTolerance;  // 0: coordinates exactly as given
};

class Choice {
public:
    explicit Choice(ChoiceOptions options = {});

    const ChoiceOptions& Options() const { return Opts; }

    // Each of these checks every coordinate before it adds anything: a
    // latitude beyond 90 degrees, a longitude beyond 100 turns or a value
    // that is not a number throws std::invalid_argument naming it, and
    // leaves the choice as it was. Coordinates in arc-seconds, latitudes
    // signed (south negative), longitudes east of Greenwich.
    void AddPoint(LatLon point);
    void AddSegment(LatLon from, LatLon to);
    // A leg from each vertex to the next; a route of one vertex is a point.
    // A multi-part line is one route a part.
    void AddRoute(std::span<const LatLon> route);
    // Also throws std::invalid_argument for too many vertices or a ring with
    // no inside (fewer than three distinct vertices, or no area: AreaCover.h).
    void AddArea(const AreaPolygon& area);
    void AddAreas(std::span<const AreaPolygon> areas);
    // The box from `south` to `north` and from `west` east to `east`
    // (across the 180th meridian when east < west); throws for a south edge
    // not below the north edge.
    void AddBox(double south, double west, double north, double east);
    // Every point, route and area of `shapes`; checks them all first, so a
    // refused shape leaves the choice as it was.
    void Add(const Shapes& shapes);
    // Everything `other` chose, of the scales both ask for.
    void Add(const Choice& other);

    void Clear();
    bool Empty() const;

    // The sheets AddPoint would add for `point`, without adding them, where
    // there is one a scale: for a point inside a sheet of the finest asked
    // scale (off its edges, and so off every coarser sheet's edges),
    // sheets[scale] for each asked scale, and true. False for a point on an
    // edge or at a pole, leaving `sheets` as it was. Throws as AddPoint does.
    bool SheetsInside(LatLon point, std::span<SheetId, SheetScaleCount> sheets) const;

    // The chosen sheets of `scale` (0 = 1:1 000 000 .. 8 = 1:2 000), each
    // once, in the listing order (SheetId::ListedBefore): a southern sheet
    // right after its northern namesake. Empty for a scale not asked for.
    // The span is valid until the choice changes.
    std::span<const SheetId> Sheets(int scale) const;
    // The same sheets as issued, each once, where its first sheet was.
    std::vector<IssuedSheet> Issued(int scale) const;

private:
    // Adds the sheets of `scale` in `column` (counted from Greenwich, whole
    // turns taken off) and rows firstRow..lastRow of one hemisphere (counted
    // from the equator), and the sheets of every coarser asked scale that
    // hold them.
    void AddRows(int scale, int64_t column, int64_t firstRow, int64_t lastRow, bool southern);
    // The same for the sheets whose closed rectangles meet the signed
    // latitudes low..high (arc-seconds, or their places among the rows), in
    // both hemispheres where they reach the equator.
    void AddColumn(int scale, int64_t column, RowPlace low, RowPlace high);
    void AddColumn(int scale, int64_t column, double low, double high);
    // Adds the sheets a leg meets: column by column of the finest asked
    // scale, the rows its latitudes there meet.
    void AddLeg(LatLon from, LatLon to);
    LatLon Snapped(LatLon point) const;
    void Insert(int scale, uint64_t key);  // a listing key

    ChoiceOptions Opts;
    // Per scale, the listing keys of the chosen sheets (SheetId::ListingKey):
    // sorted and unique up to Sorted[scale], unsorted after it.
    mutable std::vector<uint64_t> Keys[SheetScaleCount];
    mutable size_t Sorted[SheetScaleCount] = {};
    mutable std::vector<SheetId> Listed[SheetScaleCount];
    mutable bool ListedValid[SheetScaleCount] = {};
    mutable std::vector<uint64_t> Scratch;  // room for sorting keys
    void Compact(int scale) const;
};

// The names of `sheets` as written: with the southern mark after each
// southern sheet, or without it, where a southern sheet that follows its
// northern namesake is written once. Code page 1251.
std::vector<std::string> WrittenNames(std::span<const SheetId> sheets, bool southMark);
std::vector<std::string> WrittenNames(std::span<const IssuedSheet> sheets, bool southMark);

// Sheets written alike without the southern mark: a sheet and its namesake
// across the equator.
inline bool Namesakes(const SheetId& a, const SheetId& b) {
    return a.Scale() == b.Scale() && a.Column() == b.Column() && a.Row() == b.Row();
}
inline bool Namesakes(const IssuedSheet& a, const IssuedSheet& b) {
    return a.Count == b.Count && Namesakes(a.First, b.First);
}

// The sheets whose names are written, one at a time, without a list:
// `write(sheet)` for each, where without the southern mark a southern sheet
// that follows its northern namesake is left out (its name is written once).
template <class Sheet, class Write>
void ForEachWrittenSheet(std::span<const Sheet> sheets, bool southMark, Write&& write) {
    const Sheet* before = nullptr;
    for (const Sheet& sheet : sheets) {
        if (!southMark && before != nullptr && Namesakes(sheet, *before))
            continue;
        write(sheet);
        before = &sheet;
    }
}

// Appends the name of `sheet` (a SheetId or an IssuedSheet) as written, with
// the southern mark after a southern sheet when `southMark`, in code page 1251
// or in UTF-8.
template <class Sheet>
void AppendWrittenName(std::string& out, const Sheet& sheet, bool southMark, bool utf8) {
    sheet.AppendName(out, utf8);
    if (southMark && sheet.Southern())
        out += utf8 ? SouthMarkUtf8 : SouthMark;
}

}  // namespace sheetpick
