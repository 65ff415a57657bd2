#include "Chosen.h"

namespace cli {

void Collect(int scale, std::span<const sheetpick::SheetId> sheets, const Options& options,
             ChosenSheets& out) {
    auto& list = out.Lists[scale];
    if (options.Issued) {
        list = sheetpick::JoinIssued(sheets);
        return;
    }
    list.clear();
    list.reserve(sheets.size());
    for (const sheetpick::SheetId& sheet : sheets)
        list.push_back({sheet, 1});
}

void Collect(const sheetpick::Choice& choice, const Options& options, ChosenSheets& out) {
    for (int scale = 0; scale < sheetpick::SheetScaleCount; ++scale) {
        if (options.Scales.Has(scale))
            Collect(scale, choice.Sheets(scale), options, out);
        else
            out.Lists[scale].clear();
    }
}

void Collect(std::span<const sheetpick::SheetId, sheetpick::SheetScaleCount> sheets,
             const Options& options, ChosenSheets& out) {
    for (int scale = 0; scale < sheetpick::SheetScaleCount; ++scale) {
        auto& list = out.Lists[scale];
        list.clear();
        if (options.Scales.Has(scale))
            list.push_back({sheets[static_cast<size_t>(scale)], 1});
    }
}

sheetpick::ChoiceOptions ChoiceFor(const Options& options, bool exact) {
    return {options.Scales, options.Sphere, exact ? 0.0 : sheetpick::EdgeTolerance};
}

}  // namespace cli
