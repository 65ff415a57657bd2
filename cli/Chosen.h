#pragma once
// The sheets of one result as the outputs take them: for each scale shown,
// the core's choice as single sheets or as issued, in the listing order.
// Names are written from these by the printer and the layer writer only.

#include <array>
#include <vector>

#include "Choice.h"
#include "IssuedSheets.h"
#include "Options.h"

namespace cli {

struct ChosenSheets {
    // A single sheet is an issued sheet of one.
    std::array<std::vector<sheetpick::IssuedSheet>, sheetpick::SheetScaleCount> Lists;

    void Clear() {
        for (auto& list : Lists)
            list.clear();
    }
};

// Fills `out` with the sheets of the scales shown, as issued with --issued.
void Collect(const sheetpick::Choice& choice, const Options& options, ChosenSheets& out);

// The same for sheets gathered by hand (the neighbours, parent or children of
// a named sheet), kept in the order given.
void Collect(int scale, std::span<const sheetpick::SheetId> sheets, const Options& options,
             ChosenSheets& out);

// The same for one sheet a scale, sheets[scale] for each scale shown.
void Collect(std::span<const sheetpick::SheetId, sheetpick::SheetScaleCount> sheets,
             const Options& options, ChosenSheets& out);

// The options of a choice for this run: the scales shown, the projection,
// and the tolerance (typed coordinates in the sheets' datum are exact).
sheetpick::ChoiceOptions ChoiceFor(const Options& options, bool exact);

}  // namespace cli
