#pragma once
// The sheets chosen by a request: a sheet tree of the tool's own, and the
// names it hands out, per scale and in the tree's order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CoordinateReader.h"
#include "FinerSheets.h"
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
using sheetpick::SheetScaleCount;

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

// The lists of one fill, 1:1 000 000 first: the seven scales of the tree,
// then 1:5 000 and 1:2 000.
struct ScaleNames {
    std::array<NameList, SheetScaleCount> Lists;
    void Clear() {
        for (auto& list : Lists)
            list.Clear();
    }
};

// Replaces the names of each list by those of the sheets as issued (see
// IssuedSheets.h), each once, where its first single sheet was.
void JoinIssued(ScaleNames& names);

// What a choice keeps beside the tree's seven scales.
struct ChoiceKinds {
    // Southern sheets apart from the northern ones of the same name, their
    // names followed by the southern mark.
    bool SouthMark = false;
    // The 1:5 000 and 1:2 000 sheets.
    bool Finer = false;
};

class SheetChoice {
public:
    explicit SheetChoice(bool sphere, ChoiceKinds kinds = {}) : Kinds(kinds) {
        const int32_t projection =
            sphere ? sheetpick::SphereProjection : sheetpick::PlaneProjection;
        for (auto& tree : Trees)
            tree.SetProjection(projection);
        for (auto& finer : Finer)
            finer.SetProjection(projection);
    }

    // Adds the sheets of a point or a segment, cut at the equator (see
    // Equator.h). Throws std::invalid_argument
    // (a coordinate the tracer cannot take) or std::out_of_range, leaving the
    // choice as it was.
    void Add(const sheetpick::Request& request);
    void AddLeg(double Lon1, double Lat1, double Lon2, double Lat2);

    // Empties `names` and fills it with the chosen sheets: in each list the
    // tree's order, with the southern mark a southern sheet right after its
    // northern namesake (SheetId::ListedBefore).
    void FillInto(ScaleNames& names) const;
    void Clear();

private:
    // Adds a part that lies in one hemisphere.
    void AddPart(double Lon1, double Lat1, double Lon2, double Lat2);
    // Hands a point kept aside over to its tree.
    void PlantLonePoint();

    ChoiceKinds Kinds;
    // The northern sheets, or all of them (folded) without the southern
    // mark; the southern ones with it.
    TMap_All Trees[2];
    sheetpick::FinerChoice Finer[2];
    bool Used[2] = {false, false};  // a part was added in that hemisphere

    // A choice of one point inside one 1:10 000 cell, the commonest request,
    // is named straight from the cell, without building and freeing a tree:
    // the names are the same (LiesInsideOneCell). The point waits here until
    // a second part comes.
    struct LonePoint {
        double Lon, Lat;
        int Hemisphere;
    };
    std::optional<LonePoint> Lone;
    mutable std::array<std::string, ScaleCount> ChainNames;  // reused by FillInto
};

}  // namespace cli
