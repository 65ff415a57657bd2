// Fuzz target of the name reader: SheetId::Parse and the spelling rules it
// reads names through (CodePage.h). The input is one name, in any bytes.
//
// Checked on every input: the reader gives a sheet or throws
// std::invalid_argument, nothing else; its message holds no control
// character; an accepted name's sheet has the height and width of its scale
// and lies on the grid (a southern one, read from a name with the southern
// mark, as the mirror image of its namesake); its own name, in code page 1251
// and in UTF-8, reads back to it; the sheet that holds its centre is it; and
// each coarser sheet that holds it reads back from its name too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "SheetId.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view name) {
    std::fprintf(stderr, "name fuzz: %s, name \"%s\"\n", what,
                 sheetpick::EscapeControls(name).c_str());
    std::abort();
}

void Check(bool ok, const char* what, std::string_view name) {
    if (!ok)
        Fail(what, name);
}

void CheckSheet(const sheetpick::SheetId& sheet, std::string_view written) {
    using sheetpick::SheetId;
    const int scale = sheet.Scale();
    Check(scale >= 0 && scale < sheetpick::SheetScaleCount, "a scale off the table", written);
    // A southern sheet, read from a name with the southern mark, is the
    // mirror image of its northern namesake.
    const SheetId northern = SheetId::At(scale, sheet.Column(), sheet.Row(), false);
    Check(sheet.Southern() || sheet == northern, "two sheets at one place", written);
    sheetpick::SheetEdges edges = sheet.Bounds();
    if (sheet.Southern()) {
        const sheetpick::SheetEdges mirrored = northern.Bounds();
        Check(edges.South == -mirrored.North && edges.North == -mirrored.South &&
                  edges.West == mirrored.West && edges.East == mirrored.East,
              "a southern sheet that is not the mirror image of its namesake", written);
        edges = mirrored;
    }
    Check((edges.North - edges.South) * sheetpick::UnitsPerSecond == sheet.Rule().Height,
          "a sheet of another height", written);
    Check((edges.East - edges.West) * sheetpick::UnitsPerSecond == sheet.Rule().Width,
          "a sheet of another width", written);
    Check(edges.South >= 0 && edges.North <= sheetpick::GridTop, "a sheet off the grid", written);
    Check(edges.West >= -sheetpick::HalfTurn && edges.East <= sheetpick::HalfTurn,
          "a sheet off the grid", written);
    const std::string name = sheet.MarkedName();
    Check(SheetId::Parse(name) == sheet, "its own name reads elsewhere", written);
    Check(SheetId::Parse(sheetpick::Utf8FromCp1251(name)) == sheet,
          "its own name in UTF-8 reads elsewhere", written);
    Check(SheetId::Parse(northern.Name()) == northern, "its namesake's name reads elsewhere",
          written);
    if (edges.South < sheetpick::QuarterTurn) {  // the sheets of row W reach past the pole
        const double lat =
            (edges.South + std::min<double>(edges.North, sheetpick::QuarterTurn)) / 2;
        Check(SheetId::Containing(scale, sheet.Southern() ? -lat : lat,
                                  (edges.West + edges.East) / 2) == sheet,
              "the sheet of its centre is another", written);
    }
    for (int coarser = 0; coarser < scale; ++coarser) {
        const SheetId parent = sheet.Parent(coarser);
        Check(SheetId::Parse(parent.MarkedName()) == parent, "a parent's name reads elsewhere",
              written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view written(reinterpret_cast<const char*>(data), size);
    try {
        const sheetpick::SheetId sheet = sheetpick::SheetId::Parse(written);
        CheckSheet(sheet, written);
    } catch (const std::invalid_argument& e) {
        for (const char c : std::string_view(e.what()))
            Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                  "a control character in a message", written);
    }
    return 0;
}
