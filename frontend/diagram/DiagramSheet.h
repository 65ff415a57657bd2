#pragma once
// The sheets the diagram draws: a sheet's identity from its name, its edges
// and the ring of sheets around it.
//
// Until the core offers a sheet identity of its own, this is a thin stand-in
// on the core's name-to-bounds function (SheetBounds) and its tree, which
// names the sheet that holds a point. It keeps the shape of the core's
// planned class (Parse, Bounds, Neighbours, Name, Southern) so that the
// diagram switches over by changing one alias.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diagram {

// Arc-seconds: latitude signed (south negative), longitude -648 000..648 000 east.
struct SheetEdges {
    double South, West, North, East;
};

class LocalSheetId {
public:
    // Code page 1251 or UTF-8; names carry no hemisphere, so the sheet is
    // northern. Throws std::invalid_argument saying what is wrong.
    static LocalSheetId Parse(std::string_view name);

    int Scale() const { return scale_; }
    bool Southern() const { return southern_; }
    std::string Name() const { return name_; }  // code page 1251
    SheetEdges Bounds() const;
    // Up to 8 of the same scale: across zones, the 180th meridian and the
    // equator (into the other hemisphere), none beyond the pole.
    std::vector<LocalSheetId> Neighbours() const;
    // The same sheet mirrored into the other hemisphere.
    LocalSheetId Mirrored() const;

    friend bool operator==(const LocalSheetId& a, const LocalSheetId& b) {
        return a.Key() == b.Key();
    }
    friend auto operator<=>(const LocalSheetId& a, const LocalSheetId& b) {
        return a.Key() <=> b.Key();
    }

private:
    struct KeyParts {
        int scale;
        bool southern;
        int32_t south, west;
        auto operator<=>(const KeyParts&) const = default;
    };
    KeyParts Key() const { return {scale_, southern_, south_, west_}; }

    std::string name_;
    int scale_ = 0;
    bool southern_ = false;
    // Edges in the northern frame of the grid: latitude from the equator,
    // longitude east of Greenwich.
    int32_t south_ = 0, west_ = 0, height_ = 0, width_ = 0;
};

}  // namespace diagram
