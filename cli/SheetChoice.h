#pragma once
// The sheets chosen by a request: a sheet tree of the tool's own, and the
// names it hands out, per scale and in the tree's order.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CoordinateReader.h"
#include "ScaleList.h"
#include "SheetGrid.h"
#include "SheetId.h"
#include "TStrings.h"
#include "U_Nomenkl.h"

namespace cli {

using sheetpick::FullTurn;
using sheetpick::HalfTurn;
using sheetpick::QuarterTurn;
using sheetpick::ScaleCount;
using sheetpick::Scales;
using sheetpick::SheetEdges;
using sheetpick::SheetId;

// A scale list that keeps its names (code page 1251) end to end in one text,
// so that a list emptied and filled again allocates nothing once it has grown.
class NameList : public TStrings {
public:
    int Add(const std::string& S) override;
    size_t Size() const { return Ends.size(); }
    size_t Bytes() const { return Text.size(); }
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i == 0 ? 0 : Ends[i - 1];
        return std::string_view(Text).substr(begin, Ends[i] - begin);
    }
    void Clear() {
        Text.clear();
        Ends.clear();
    }

private:
    std::string Text;
    std::vector<uint32_t> Ends;
};

// The seven lists of one fill, 1:1 000 000 first.
struct ScaleNames {
    std::array<NameList, ScaleCount> Lists;
    void Clear() {
        for (auto& list : Lists)
            list.Clear();
    }
};

class SheetChoice {
public:
    explicit SheetChoice(bool sphere) {
        Tree.SetProjection(sphere ? sheetpick::SphereProjection : sheetpick::PlaneProjection);
    }

    // Adds the sheets of a point or a segment, cut at the equator (see
    // Equator.h). Throws std::invalid_argument
    // (a coordinate the tracer cannot take) or std::out_of_range, leaving the
    // choice as it was.
    void Add(const sheetpick::Request& request);
    void AddLeg(double Lon1, double Lat1, double Lon2, double Lat2);

    // Empties `names` and fills it with the chosen sheets.
    void FillInto(ScaleNames& names) const;
    void Clear() { Tree.Clear(); }

private:
    TMap_All Tree;
};

}  // namespace cli
