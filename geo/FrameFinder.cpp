#include "FrameFinder.h"

namespace sheetpick::geo {

FrameSearch FindFrameCorners(const std::string&, const SheetId&) {
    FrameSearch search;
    for (auto& c : search.Corners)
        c.Why = "not looked for";
    return search;
}

}  // namespace sheetpick::geo
