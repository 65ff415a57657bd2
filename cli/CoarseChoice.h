#pragma once
// A choice of sheets that holds only what the scales shown need. The tree
// keeps every chosen sheet down to 1:10 000; a run that shows only coarser
// scales (--union --scale 1M over a million points) would hold a million
// 1:10 000 sheets to list a few hundred names. Here each request is traced
// in a scratch tree, and only one point of each of its sheets at the finest
// scale shown is kept: one 1:10 000 sheet stands for each such sheet, so
// memory grows with the sheets asked for. The names of the scales shown are
// the tree's own, in its order.

#include "SheetChoice.h"

namespace cli {

class CoarseChoice {
public:
    // `finest`: index of the finest scale whose names are read (6 and
    // finer keep all).
    CoarseChoice(bool sphere, int finest, ChoiceKinds kinds = {});

    // As SheetChoice: throws, leaving the choice as it was, for a bad coordinate.
    void Add(const sheetpick::Request& request);
    void AddLeg(double Lon1, double Lat1, double Lon2, double Lat2);

    // Fills `names`; only the lists of scales up to `finest` are whole.
    void FillInto(ScaleNames& names) const { Kept.FillInto(names); }
    void Clear() { Kept.Clear(); }

private:
    void KeepScratch();
    SheetChoice Kept, Scratch;
    int Finest;
    ScaleNames Found;
};

// The finest scale of the set (the highest index).
int FinestScale(sheetpick::ScaleSet scales);

}  // namespace cli
