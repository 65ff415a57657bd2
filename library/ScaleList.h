#pragma once
// Lists of scales as people write them ("1M,10k", "1:100000", "1 : 10 000"),
// and the key a scale goes under in JSON and CSV ("1:10000").

#include <cstdint>
#include <string>
#include <string_view>

#include "SheetGrid.h"

namespace sheetpick {

// Which scales are meant; bit s stands for Scales[s]. By default the tree's
// seven, not 1:5 000 and 1:2 000, which are meant only when named.
// A list keeps the order of the scale table, whatever order it was written in.
struct ScaleSet {
    uint16_t Bits = (1u << ScaleCount) - 1;
    bool Has(int scale) const { return (Bits >> scale) & 1u; }
    int Count() const;
};

// Reads "1000000,10000", "1:10000", "1 : 100 000", "1M,500k,200k,100k,50k,25k,10k",
// "5k,2k" and the like; throws std::invalid_argument naming the part it cannot read.
ScaleSet ReadScaleSet(std::string_view text);

// Key of a scale in JSON and CSV: "1:1000000".
std::string ScaleKey(int scale);

}  // namespace sheetpick
