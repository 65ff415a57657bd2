#include "FeatureSheets.h"

#include <algorithm>
#include <array>

#include "Equator.h"

namespace cli {

using sheetpick::AreaPolygon;
using sheetpick::LatLon;
using sheetpick::SheetId;

namespace {

// Refuses a place the sheet index cannot take, before anything is added.
void Check(const LatLon& p) {
    SheetId::Containing(0, p.Lat, p.Lon);  // throws std::invalid_argument
}

}  // namespace

FeatureSheets::FeatureSheets(bool sphere, sheetpick::ScaleSet scales, bool southMark)
    : Sphere(sphere), Shown(scales), SouthMark(southMark) {
    for (int s = 0; s < sheetpick::SheetScaleCount; ++s)
        if (Shown.Has(s))
            ShownScales.push_back(s);
    AreaSheets.resize(ShownScales.size());
    for (TMap_All* tree : {&North, &South})
        tree->SetProjection(sphere ? 1 : 0);
    for (sheetpick::FinerChoice* finer : {&FinerNorth, &FinerSouth})
        finer->SetProjection(sphere ? 1 : 0);
}

void FeatureSheets::Clear() {
    North.Clear();
    South.Clear();
    FinerNorth.Clear();
    FinerSouth.Clear();
    for (auto& sheets : AreaSheets)
        sheets.clear();
}

void FeatureSheets::AddLeg(LatLon a, LatLon b) {
    std::array<Leg, 2> parts;
    const int count = SplitAtEquator({a.Lon, a.Lat, b.Lon, b.Lat}, Sphere, parts);
    for (int i = 0; i < count; ++i) {
        const Leg& p = parts[i];
        // A part along the equator touches the sheets of both hemispheres.
        if (p.Lat1 >= 0 && p.Lat2 >= 0) {
            North.AddLine(p.Lon1, p.Lat1, p.Lon2, p.Lat2);
            if (Shown.HasFiner())
                FinerNorth.AddLine(p.Lon1, p.Lat1, p.Lon2, p.Lat2);
        }
        if (p.Lat1 <= 0 && p.Lat2 <= 0) {
            South.AddLine(p.Lon1, p.Lat1, p.Lon2, p.Lat2);
            if (Shown.HasFiner())
                FinerSouth.AddLine(p.Lon1, p.Lat1, p.Lon2, p.Lat2);
        }
    }
}

void FeatureSheets::AddPoints(std::span<const LatLon> points) {
    for (const LatLon& p : points)
        Check(p);
    for (const LatLon& p : points)
        AddLeg(p, p);
}

void FeatureSheets::AddRoute(std::span<const LatLon> route) {
    for (const LatLon& p : route)
        Check(p);
    if (route.size() == 1)
        AddLeg(route[0], route[0]);
    for (size_t i = 0; i + 1 < route.size(); ++i)
        AddLeg(route[i], route[i + 1]);
}

void FeatureSheets::AddAreas(std::span<const AreaPolygon> areas) {
    auto covers = sheetpick::CoverAreas(areas, ShownScales);
    for (size_t i = 0; i < covers.size(); ++i)
        AreaSheets[i].insert(AreaSheets[i].end(), covers[i].begin(), covers[i].end());
}

std::vector<SheetId> FeatureSheets::Sheets(int scale) const {
    std::vector<SheetId> sheets;
    const auto found = std::find(ShownScales.begin(), ShownScales.end(), scale);
    if (found == ShownScales.end())
        return sheets;
    sheets = AreaSheets[found - ShownScales.begin()];
    if (scale >= sheetpick::ScaleCount) {
        for (const SheetId& s : FinerNorth.Sheets(scale))
            sheets.push_back(s);
        for (const SheetId& s : FinerSouth.Sheets(scale))
            sheets.push_back(SheetId::At(s.Scale(), s.Column(), s.Row(), true));
    }
    North.Fill([&](int s, const std::string& name) {
        if (s == scale)
            sheets.push_back(SheetId::Parse(name));
    });
    South.Fill([&](int s, const std::string& name) {
        if (s == scale) {
            const SheetId north = SheetId::Parse(name);
            sheets.push_back(SheetId::At(s, north.Column(), north.Row(), true));
        }
    });
    std::sort(sheets.begin(), sheets.end(),
              [](const SheetId& a, const SheetId& b) { return a.ListedBefore(b); });
    sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
    return sheets;
}

void FeatureSheets::FillInto(ScaleNames& names) const {
    names.Clear();
    for (int scale : ShownScales) {
        std::string previous;
        for (const SheetId& s : Sheets(scale)) {
            std::string name = SouthMark ? s.MarkedName() : s.Name();
            if (name != previous)  // a southern sheet shares its name, but for the mark
                names.Lists[scale].Add(name);
            previous = std::move(name);
        }
    }
}

}  // namespace cli
