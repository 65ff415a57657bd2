#include "diagram/DiagramSheet.h"

#include <array>
#include <stdexcept>

#include "SheetBounds.h"
#include "SheetGrid.h"
#include "U_Nomenkl.h"

namespace diagram {

namespace {

class LastName final : public TStrings {
public:
    int Add(const std::string& S) override {
        Name = S;
        return 0;
    }
    std::string Name;
};

}  // namespace

LocalSheetId LocalSheetId::Parse(std::string_view name) {
    const TSheetBounds bounds = SheetBounds(name);
    LocalSheetId id;
    id.name_ = bounds.Name;
    id.scale_ = bounds.Scale;
    id.south_ = bounds.South;
    id.west_ = bounds.West;
    id.height_ = bounds.North - bounds.South;
    id.width_ = bounds.East - bounds.West;
    return id;
}

SheetEdges LocalSheetId::Bounds() const {
    const double south = south_, north = south_ + height_;
    if (southern_)
        return {-north, double(west_), -south, double(west_ + width_)};
    return {south, double(west_), north, double(west_ + width_)};
}

LocalSheetId LocalSheetId::Mirrored() const {
    LocalSheetId id = *this;
    id.southern_ = !southern_;
    return id;
}

std::vector<LocalSheetId> LocalSheetId::Neighbours() const {
    std::vector<LocalSheetId> ring;
    // The middle of this sheet, latitude signed.
    const int32_t middle = south_ + height_ / 2;
    const int32_t signedMiddle = southern_ ? -middle : middle;
    for (int dy : {1, 0, -1})
        for (int dx : {-1, 0, 1}) {
            if (dx == 0 && dy == 0)
                continue;
            const int32_t lat = signedMiddle + dy * height_;
            if (lat >= QuarterTurn || lat <= -QuarterTurn)
                continue;
            int32_t lon = west_ + width_ / 2 + dx * width_;
            if (lon >= HalfTurn)
                lon -= FullTurn;
            if (lon < -HalfTurn)
                lon += FullTurn;
            // The tree names the sheet that holds the point, in the northern frame.
            TMap_All tree;
            tree.AddCell(lon, lat < 0 ? -lat : lat);
            std::array<LastName, ScaleCount> lists;
            tree.FillLists(&lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &lists[5],
                           &lists[6]);
            LocalSheetId next = Parse(lists[scale_].Name);
            next.southern_ = lat < 0;
            ring.push_back(std::move(next));
        }
    return ring;
}

}  // namespace diagram
