#include "SheetChoice.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include "Equator.h"
#include "IssuedSheets.h"
#include "LineTracer.h"

namespace cli {

int NameList::Add(const std::string& S) {
    Text.append(S);
    Ends.push_back(static_cast<uint32_t>(Text.size()));
    return static_cast<int>(Ends.size()) - 1;
}

void JoinIssued(ScaleNames& names) {
    std::set<SheetId> listed;
    std::string joined;
    for (int scale = 0; scale < ScaleCount; ++scale) {
        NameList& list = names.Lists[scale];
        // Only the rows from 60 degrees up are joined: most lists hold none.
        bool any = false;
        for (size_t i = 0; i < list.Size() && !any; ++i)
            any = sheetpick::IssuedGroupSize(
                      scale, static_cast<int32_t>(sheetpick::RowLetters.find(list[i][0]))) > 1;
        if (!any)
            continue;
        NameList singles = list;
        list.Clear();
        listed.clear();
        for (size_t i = 0; i < singles.Size(); ++i) {
            const auto issued = sheetpick::IssuedSheetOf(SheetId::Parse(singles[i]));
            if (listed.insert(issued.First).second)
                list.Add(joined = issued.MarkedName());
        }
    }
}

void SheetChoice::Add(const sheetpick::Request& request) {
    AddLeg(request.Lon[0], request.Lat[0], request.Lon[request.Far()], request.Lat[request.Far()]);
}

void SheetChoice::AddLeg(double Lon1, double Lat1, double Lon2, double Lat2) {
    if (!CrossesEquator(Lat1, Lat2)) {
        AddPart(Lon1, Lat1, Lon2, Lat2);
        return;
    }
    // Checked whole before it is cut, so that a bad leg adds no part.
    const int32_t projection = Trees[0].ProjectionMode();
    sheetpick::LineTracer(projection).Check(Lon1, Lat1, Lon2, Lat2);
    std::array<Leg, 2> parts;
    const int count =
        SplitAtEquator({Lon1, Lat1, Lon2, Lat2}, projection == sheetpick::SphereProjection, parts);
    for (int i = 0; i < count; ++i)
        AddPart(parts[i].Lon1, parts[i].Lat1, parts[i].Lon2, parts[i].Lat2);
}

void SheetChoice::AddPart(double Lon1, double Lat1, double Lon2, double Lat2) {
    // A part on the equator itself is northern, as a point on a sheet's
    // south edge belongs to it.
    const int hemisphere = Kinds.SouthMark && (Lat1 < 0 || Lat2 < 0) ? 1 : 0;
    if (!Kinds.Finer && !Used[0] && !Used[1] && Lon1 == Lon2 && Lat1 == Lat2 &&
        sheetpick::LiesInsideOneCell(Lon1, Lat1)) {
        Lone = LonePoint{Lon1, Lat1, hemisphere};
        Used[hemisphere] = true;
        return;
    }
    PlantLonePoint();
    if (Kinds.Finer)  // first: it checks the part, so a bad one adds nothing
        Finer[hemisphere].AddLine(Lon1, Lat1, Lon2, Lat2);
    Trees[hemisphere].AddLine(Lon1, Lat1, Lon2, Lat2);
    Used[hemisphere] = true;
}

void SheetChoice::PlantLonePoint() {
    if (!Lone)
        return;
    Trees[Lone->Hemisphere].AddLine(Lone->Lon, Lone->Lat, Lone->Lon, Lone->Lat);
    Lone.reset();
}

void SheetChoice::Clear() {
    Lone.reset();
    // Only what this choice uses: the default run clears once per request.
    Trees[0].Clear();
    if (Kinds.SouthMark)
        Trees[1].Clear();
    Used[0] = Used[1] = false;
    if (Kinds.Finer)
        for (auto& finer : Finer)
            finer.Clear();
}

void SheetChoice::FillInto(ScaleNames& names) const {
    names.Clear();
    auto& l = names.Lists;
    if (!Kinds.SouthMark || !Used[0] || !Used[1]) {
        // One hemisphere: the tree's own order, marked if southern.
        const int hemisphere = Used[1] ? 1 : 0;
        std::string marked;
        const auto add = [&](int scale, const std::string& name) {
            if (hemisphere == 0) {
                l[scale].Add(name);
            } else {
                marked.assign(name).append(sheetpick::SouthMark);
                l[scale].Add(marked);
            }
        };
        if (Lone) {
            sheetpick::NameChain(SheetId::Containing(ScaleCount - 1, Lone->Lat, Lone->Lon),
                                 ChainNames);
            for (int scale = 0; scale < ScaleCount; ++scale)
                add(scale, ChainNames[scale]);
        } else {
            Trees[hemisphere].Fill(add);
        }
        if (Kinds.Finer)
            for (int scale = ScaleCount; scale < SheetScaleCount; ++scale)
                for (const SheetId& sheet : Finer[hemisphere].Sheets(scale))
                    l[scale].Add(hemisphere == 0
                                     ? sheet.Name()
                                     : sheet.Name() + std::string(sheetpick::SouthMark));
        return;
    }
    // Both hemispheres in one list, in the tree's order, a southern sheet
    // right after its northern namesake.
    std::array<std::vector<SheetId>, SheetScaleCount> sheets[2];
    for (int hemisphere = 0; hemisphere < 2; ++hemisphere) {
        Trees[hemisphere].Fill([&](int scale, const std::string& name) {
            const SheetId sheet = SheetId::Parse(name);
            sheets[hemisphere][scale].push_back(
                SheetId::At(scale, sheet.Column(), sheet.Row(), hemisphere == 1));
        });
        if (Kinds.Finer)
            for (int scale = ScaleCount; scale < SheetScaleCount; ++scale)
                for (const SheetId& sheet : Finer[hemisphere].Sheets(scale))
                    sheets[hemisphere][scale].push_back(
                        SheetId::At(scale, sheet.Column(), sheet.Row(), hemisphere == 1));
    }
    std::vector<SheetId> merged;
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        merged.clear();
        std::merge(sheets[0][scale].begin(), sheets[0][scale].end(), sheets[1][scale].begin(),
                   sheets[1][scale].end(), std::back_inserter(merged),
                   [](const SheetId& a, const SheetId& b) { return a.ListedBefore(b); });
        for (const SheetId& sheet : merged)
            l[scale].Add(sheet.MarkedName());
    }
}

}  // namespace cli
