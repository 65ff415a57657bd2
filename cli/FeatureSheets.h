#pragma once
// The sheets of GIS features, each with its hemisphere: points and routes
// traced by the sheet tree as typed lines are (a point on a sheet edge belongs
// to every sheet it touches), areas covered by CoverAreas (a common part of
// positive area). Southern parts go to a tree of their own, so that a sheet
// keeps the hemisphere its mirrored name leaves out.

#include <span>
#include <vector>

#include "AreaCover.h"
#include "FinerSheets.h"
#include "ScaleList.h"
#include "SheetChoice.h"
#include "SheetId.h"
#include "U_Nomenkl.h"

namespace cli {

class FeatureSheets {
public:
    // `southMark`: names of southern sheets carry the southern mark, and a
    // southern sheet is listed apart from its northern namesake.
    FeatureSheets(bool sphere, sheetpick::ScaleSet scales, bool southMark = false);

    // Each throws std::invalid_argument or std::out_of_range for a coordinate
    // the tracer or the cover cannot take, adding nothing then.
    void AddPoints(std::span<const sheetpick::LatLon> points);
    void AddRoute(std::span<const sheetpick::LatLon> route);
    void AddAreas(std::span<const sheetpick::AreaPolygon> areas);
    void Clear();

    // The chosen sheets of a shown scale, in the tree's order (rows from the
    // equator, zones from 180 degrees west, then depth first, column by
    // column), a southern sheet right after its northern namesake.
    std::vector<sheetpick::SheetId> Sheets(int scale) const;

    // The names of the shown scales, as the printer takes them.
    void FillInto(ScaleNames& names) const;

private:
    void AddLeg(sheetpick::LatLon a, sheetpick::LatLon b);
    bool Sphere;
    sheetpick::ScaleSet Shown;
    bool SouthMark;
    TMap_All North, South;
    sheetpick::FinerChoice FinerNorth, FinerSouth;  // 1:5 000 and 1:2 000, when shown
    std::vector<std::vector<sheetpick::SheetId>> AreaSheets;  // by shown scale
    std::vector<int> ShownScales;
};

}  // namespace cli
