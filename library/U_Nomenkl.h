#pragma once
// The sheet index: the tree of chosen sheets under a fixed grid of
// 1:1 000 000 sheets, and the line tracer that feeds it.
//
// TMap_All is the root. Below each chosen 1:1 000 000 sheet hang nodes for the
// chosen sheets of the smaller scales, one node class per scale, each with a
// fixed block of child slots indexed [column][row] (column 0 westmost, row 0
// southmost). A node exists exactly when some point added since the last
// Clear lies in its sheet, so one fill lists each chosen sheet once.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "LineTracer.h"
#include "SheetGrid.h"
#include "TStrings.h"

template <int Scale>
class TMapSheet;

namespace sheetpick::detail {

template <int Scale, bool Leaf = (Scale + 1 == sheetpick::ScaleCount)>
struct ChildBlock {
    using Child = TMapSheet<Scale + 1>;
    static constexpr int Columns = sheetpick::Scales[Scale + 1].Columns;
    static constexpr int Rows = sheetpick::Scales[Scale + 1].Rows;
    using Slots = std::array<std::array<std::unique_ptr<Child>, Rows>, Columns>;
};

template <int Scale>
struct ChildBlock<Scale, true> {
    struct Slots {};
};

struct NoText {};

}  // namespace sheetpick::detail

// A chosen sheet of scale Scale (0 = 1:1 000 000 ... 6 = 1:10 000). Its name
// is built once, when the node is made, and never changes.
template <int Scale>
class TMapSheet {
public:
    static constexpr bool IsLeaf = Scale + 1 == sheetpick::ScaleCount;
    static constexpr int32_t Height = sheetpick::SecondsHigh(Scale);
    static constexpr int32_t Width = sheetpick::SecondsWide(Scale);
    // A node whose children are numbered across a coarser sheet than itself
    // keeps that sheet's name to hand down.
    static constexpr bool KeepsBaseName = !IsLeaf && sheetpick::Scales[Scale + 1].Across != Scale;

    using Block = sheetpick::detail::ChildBlock<Scale>;

    // The 1:1 000 000 sheet of zone 1..60 and row 1..23.
    TMapSheet(int zone, int row) requires(Scale == 0)
        : South((row - 1) * Height), West((zone - 1) * Width) {
        sheetpick::AppendNamePart(Name, Scale, zone - 1, row - 1);
    }

    // The sheet at (column, row), both from 1, of the parent with edges
    // (parentWest, parentSouth); `text` is what the parent hands down.
    TMapSheet(const std::string& text, int32_t parentWest, int32_t parentSouth, int column,
              int row) requires(Scale > 0)
        : South(parentSouth + (row - 1) * Height), West(parentWest + (column - 1) * Width) {
        if constexpr (KeepsBaseName)
            BaseName = text;
        Name.reserve(text.size() + 7);
        Name = text;
        sheetpick::AppendNamePart(Name, Scale, West / Width, South / Height);
    }

    // Adds the sheets of every smaller scale that hold the point, which must
    // lie inside this sheet: West <= X < West + width, South <= Lat < South + height.
    void AddPoint(int32_t X, int32_t Lat) requires(!IsLeaf) {
        using Child = typename Block::Child;
        const int column = (X - West) / Child::Width + 1;
        const int row = (Lat - South) / Child::Height + 1;
        auto& slot = Children[column - 1][row - 1];
        if (!slot)
            slot = std::make_unique<typename Block::Child>(HandedDown(), West, South, column, row);
        if constexpr (!Block::Child::IsLeaf)
            slot->AddPoint(X, Lat);
    }

    // Hands this sheet's name to sink(Scale, Name), then fills the children,
    // column by column from the west and each column from the south.
    template <class Sink>
    void Fill(Sink& sink) const {
        sink(Scale, Name);
        if constexpr (!IsLeaf) {
            for (const auto& column : Children)
                for (const auto& child : column)
                    if (child)
                        child->Fill(sink);
        }
    }

    // Frees every child sheet, depth first, in the same column-then-row order.
    void FreeChildren() requires(!IsLeaf) {
        for (auto& column : Children)
            for (auto& child : column) {
                if (!child)
                    continue;
                if constexpr (!Block::Child::IsLeaf)
                    child->FreeChildren();
                child.reset();
            }
    }

    [[no_unique_address]] typename Block::Slots Children{};
    [[no_unique_address]] std::conditional_t<KeepsBaseName, std::string, sheetpick::detail::NoText>
        BaseName{};
    std::string Name;
    int32_t South;  // latitude of the south edge
    int32_t West;   // shifted longitude of the west edge

private:
    const std::string& HandedDown() const {
        if constexpr (KeepsBaseName)
            return BaseName;
        else
            return Name;
    }
};

using TMap_1000 = TMapSheet<0>;
using TMap_500 = TMapSheet<1>;
using TMap_200 = TMapSheet<2>;
using TMap_100 = TMapSheet<3>;
using TMap_50 = TMapSheet<4>;
using TMap_25 = TMapSheet<5>;
using TMap_10 = TMapSheet<6>;

// The root: a fixed grid of slots for the 1:1 000 000 sheets of the whole
// frame, Cells[zone - 1][row - 1], zones eastward from 180 degrees west and
// rows from the equator.
class TMap_All {
public:
    // An empty tree, tracing in the plane.
    TMap_All() = default;

    // Adds the seven sheets that hold the point. Lon is an east longitude,
    // signed (west negative) or 0..1 296 000 east: -648 000 <= Lon < 1 944 000.
    // Lat is a latitude, 0 <= Lat < 331 200. Throws std::out_of_range for a
    // point outside the grid, leaving the tree unchanged.
    void AddCell(int32_t Lon, int32_t Lat);

    // Adds every 1:10 000 sheet that the segment from (Lon1, Lat1) to
    // (Lon2, Lat2) touches, with all larger sheets that hold them; arc-seconds,
    // east and north positive, latitudes taken by their absolute value. A
    // point is a segment whose ends coincide. Throws std::invalid_argument,
    // leaving the tree unchanged, for a coordinate that is not finite, a
    // latitude beyond 90 degrees, a longitude beyond 100 turns, or a
    // projection other than 0 or 1.
    void AddLine(double Lon1, double Lat1, double Lon2, double Lat2);

    // Appends every chosen sheet's name to the list of its scale: rows from
    // the equator, zones from 180 degrees west, then depth first. The lists
    // are not emptied first; an empty tree touches none of them.
    void FillLists(TStrings* L1000, TStrings* L500, TStrings* L200, TStrings* L100, TStrings* L50,
                   TStrings* L25, TStrings* L10) const;

    // The same walk for any receiver: sink(scale, name) for every chosen
    // sheet, scale 0 (1:1 000 000) to 6 (1:10 000), names in code page 1251.
    template <class Sink>
    void Fill(Sink&& sink) const;

    // Frees every sheet; the projection stays as it is.
    void Clear();

    // Traces later segments in the plane (0) or on the sphere (1); the chosen
    // sheets stay as they are. Any value is stored; AddLine refuses others.
    void SetProjection(int32_t Mode);
    int32_t ProjectionMode() const { return Tracer.GetProjection(); }

    std::array<std::array<std::unique_ptr<TMap_1000>, sheetpick::RowCount>, sheetpick::ZoneCount>
        Cells{};

private:
    // Which zones of each row hold a sheet (bit zone - 1), so that a fill or a
    // clear of a small choice need not visit all 1 380 slots.
    std::array<uint64_t, sheetpick::RowCount> OccupiedZones{};
    sheetpick::LineTracer Tracer;
};

template <class Sink>
void TMap_All::Fill(Sink&& sink) const {
    // Rows from the equator, and in each row zones from 180 degrees west.
    for (int row = 0; row < sheetpick::RowCount; ++row)
        for (uint64_t zones = OccupiedZones[row]; zones != 0; zones &= zones - 1)
            Cells[std::countr_zero(zones)][row]->Fill(sink);
}

// The one tree of the shared library, made when the library is loaded. Its
// projection is the library-wide mode that OrvikSetProection sets.
extern TMap_All* const MapAll;
