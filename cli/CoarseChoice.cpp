#include "CoarseChoice.h"

#include <algorithm>

namespace cli {

int FinestScale(sheetpick::ScaleSet scales) {
    int finest = 0;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        if (scales.Has(scale))
            finest = scale;
    return finest;
}

// Kept takes only points, the same in either projection.
CoarseChoice::CoarseChoice(bool sphere, int finest, ChoiceKinds kinds)
    : Kept(finest + 1 >= ScaleCount && sphere, kinds), Scratch(sphere, kinds), Finest(finest) {}

void CoarseChoice::Add(const sheetpick::Request& request) {
    AddLeg(request.Lon[0], request.Lat[0], request.Lon[request.Far()], request.Lat[request.Far()]);
}

void CoarseChoice::AddLeg(double Lon1, double Lat1, double Lon2, double Lat2) {
    if (Finest + 1 >= ScaleCount) {
        Kept.AddLeg(Lon1, Lat1, Lon2, Lat2);
        return;
    }
    Scratch.Clear();
    Scratch.AddLeg(Lon1, Lat1, Lon2, Lat2);
    KeepScratch();
}

void CoarseChoice::KeepScratch() {
    Scratch.FillInto(Found);
    const NameList& sheets = Found.Lists[Finest];
    for (size_t i = 0; i < sheets.Size(); ++i) {
        const SheetEdges sheet = SheetId::Parse(sheets[i]).Bounds();
        // A point inside the sheet, off every 1:10 000 edge. Sheets from the
        // pole up (chosen by a point exactly at 90 degrees) are reached from
        // the pole itself, which also brings the sheet south of it: that one
        // was chosen with them.
        const double lon = sheet.West + 1;
        const double lat = std::min<double>(sheet.South + 1, QuarterTurn);
        Kept.AddLeg(lon, lat, lon, lat);
    }
    Scratch.Clear();
}

}  // namespace cli
