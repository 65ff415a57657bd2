// The sheets around a sheet at the finer scales and at the edges the core
// tests of the identity leave out: 1:5 000 and 1:2 000 across their 1:100 000
// sheet, zone 1 into zone 60, the equator at 1:10 000, the pole at every
// scale. Expected names worked by hand from the numbering (row by row from
// the north-west).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintSheetId.h"
#include "SheetId.h"
#include "TestLists.h"

using namespace sheetpick;

namespace {

std::vector<std::string> NeighbourNames(const SheetId& sheet) {
    std::vector<std::string> names;
    for (const SheetId& around : sheet.Neighbours())
        names.push_back(around.MarkedName());
    return names;
}

const struct {
    const char* Sheet;  // UTF-8, southern with the mark
    const char* Boundary;
    std::vector<const char*> Around;  // NW N NE W E SW S SE
} Cases[] = {
    {"N-37-4-(16)",
     "of the 1:100 000 sheet the numbers run across",
     {"O-37-136-(255)", "O-37-136-(256)", "O-37-137-(241)", "N-37-4-(15)", "N-37-5-(1)",
      "N-37-4-(31)", "N-37-4-(32)", "N-37-5-(17)"}},
    {"N-37-4-(256-и)",
     "of 1:5 000 and 1:100 000 sheets",
     {"N-37-4-(256-д)", "N-37-4-(256-е)", "N-37-5-(241-г)", "N-37-4-(256-з)", "N-37-5-(241-ж)",
      "N-37-16-(16-б)", "N-37-16-(16-в)", "N-37-17-(1-а)"}},
    {"N-1-А",
     "of zone 1 into zone 60",
     {"O-60-Г", "O-1-В", "O-1-Г", "N-60-Б", "N-1-Б", "N-60-Г", "N-1-В", "N-1-Г"}},
    {"A-37-133-Г-в-4",
     "of the equator at 1:10 000",
     {"A-37-133-Г-в-1", "A-37-133-Г-в-2", "A-37-133-Г-г-1", "A-37-133-Г-в-3", "A-37-133-Г-г-3",
      "A-37-133-Г-в-3 (Ю.П.)", "A-37-133-Г-в-4 (Ю.П.)", "A-37-133-Г-г-3 (Ю.П.)"}},
    {"V-1", "below the pole row", {"W-60", "W-1", "W-2", "V-60", "V-2", "U-60", "U-1", "U-2"}},
};

TEST(SheetNeighbours, AcrossEveryKindOfBoundary) {
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Sheet) + ", " + c.Boundary);
        std::vector<std::string> expected;
        for (const char* name : c.Around)
            expected.push_back(Cp1251(name));
        EXPECT_EQ(NeighbourNames(SheetId::Parse(c.Sheet)), expected);
    }
}

TEST(SheetNeighbours, NoneBeyondThePoleAtEveryScale) {
    // The sheet whose north edge is 90 degrees, at each scale, in both hemispheres.
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        SCOPED_TRACE(Scales[scale].Title);
        for (bool southern : {false, true}) {
            const SheetId top =
                SheetId::Containing(scale, southern ? -QuarterTurn + 1 : QuarterTurn - 1, 10);
            const SheetEdges edges = top.Bounds();
            EXPECT_EQ(southern ? -edges.South : edges.North, scale == 0 ? 331'200 : QuarterTurn);
            if (scale == 0)
                continue;  // row W reaches past the pole, and W has no north
            const auto around = top.Neighbours();
            ASSERT_EQ(around.size(), 5u);
            for (const SheetId& sheet : around) {
                const SheetEdges e = sheet.Bounds();
                EXPECT_LE(southern ? -e.South : e.North, QuarterTurn);
                EXPECT_EQ(sheet.Southern(), southern);
            }
        }
    }
}

TEST(SheetNeighbours, EightAroundShareAnEdgeOrCornerAtEveryScale) {
    // Each neighbour touches the sheet: their edges meet (or wrap at 180 degrees).
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        SCOPED_TRACE(Scales[scale].Title);
        const SheetId sheet = SheetId::Containing(scale, 200'000, 648'000 - 1);  // at 180°E
        const SheetEdges e = sheet.Bounds();
        const auto around = sheet.Neighbours();
        ASSERT_EQ(around.size(), 8u);
        for (size_t i = 0; i < around.size(); ++i) {
            const SheetEdges n = around[i].Bounds();
            const int dy = static_cast<int>(i < 3 ? 1 : i < 5 ? 0 : -1);
            const int dx = static_cast<int>(i == 0 || i == 3 || i == 5 ? -1
                                            : i == 1 || i == 6         ? 0
                                                                       : 1);
            EXPECT_EQ(n.South, e.South + dy * (e.North - e.South)) << i;
            const double width = e.East - e.West;
            double west = e.West + dx * width;
            if (west >= HalfTurn)
                west -= 2 * HalfTurn;
            EXPECT_EQ(n.West, west) << i;
        }
    }
}

}  // namespace
