#include "ListFile.h"

namespace sheetpick {

std::vector<ListLine> ComposedListLayout(ScaleSet scales, bool titles) {
    std::vector<ListLine> lines;
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!scales.Has(scale))
            continue;
        if (titles) {
            lines.push_back({""});
            lines.push_back({Scales[scale].Title});
            lines.push_back({""});
        }
        lines.push_back({"", scale});
    }
    if (titles) {
        lines.push_back({""});
        lines.push_back({"end"});
    }
    return lines;
}

std::string ListFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += ListFileLineEnd;
    }
    return text;
}

}  // namespace sheetpick
