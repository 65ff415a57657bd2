#include "SheetChoice.h"

#include "Equator.h"
#include "LineTracer.h"

namespace cli {

int NameList::Add(const std::string& S) {
    Text.append(S);
    Ends.push_back(static_cast<uint32_t>(Text.size()));
    return static_cast<int>(Ends.size()) - 1;
}

void SheetChoice::Add(const sheetpick::Request& request) {
    if (request.Ends == 1)
        AddLeg(request.Lon[0], request.Lat[0], request.Lon[0], request.Lat[0]);
    else
        AddLeg(request.Lon[0], request.Lat[0], request.Lon[1], request.Lat[1]);
}

void SheetChoice::AddLeg(double Lon1, double Lat1, double Lon2, double Lat2) {
    if (!CrossesEquator(Lat1, Lat2)) {
        Tree.AddLine(Lon1, Lat1, Lon2, Lat2);
        return;
    }
    // Checked whole before it is cut, so that a bad leg adds no part.
    const int32_t projection = Tree.ProjectionMode();
    sheetpick::LineTracer(projection).Check(Lon1, Lat1, Lon2, Lat2);
    std::array<Leg, 2> parts;
    const int count = SplitAtEquator({Lon1, Lat1, Lon2, Lat2},
                                     projection == sheetpick::SphereProjection, parts);
    for (int i = 0; i < count; ++i)
        Tree.AddLine(parts[i].Lon1, parts[i].Lat1, parts[i].Lon2, parts[i].Lat2);
}

void SheetChoice::FillInto(ScaleNames& names) const {
    names.Clear();
    auto& l = names.Lists;
    Tree.FillLists(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
}

}  // namespace cli
