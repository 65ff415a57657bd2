// What is drawn (sheet edges, input lines) and the composed list.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Drawing.h"
#include "ListFile.h"

namespace {

using sheetpick::LonLat;

TEST(Drawing, MirrorsSheetsIntoTheSouthAndStopsAtThePole) {
    using Edges = std::array<double, 4>;
    // N-37-4-В-а-4: 55°45'..55°47'30", 37°33'45"..37°37'30".
    EXPECT_EQ(sheetpick::DrawnEdges(200'700, 135'225, 200'850, 135'450, false),
              (Edges{200'700, 135'225, 200'850, 135'450}));
    EXPECT_EQ(sheetpick::DrawnEdges(200'700, 135'225, 200'850, 135'450, true),
              (Edges{-200'850, 135'225, -200'700, 135'450}));
    // W-31, 88°..92°: drawn to 90°.
    EXPECT_EQ(sheetpick::DrawnEdges(316'800, 0, 331'200, 21'600, false),
              (Edges{316'800, 0, 324'000, 21'600}));
    EXPECT_EQ(sheetpick::DrawnEdges(316'800, 0, 331'200, 21'600, true),
              (Edges{-324'000, 0, -316'800, 21'600}));
}

TEST(Drawing, FoldsLongitudesIntoOneTurn) {
    const struct {
        double In, Out;
    } cases[] = {{0, 0},
                 {648'000, 648'000},
                 {-648'000, 648'000},
                 {648'001, -647'999},
                 {1'296'000, 0},
                 {1'943'999, 647'999},
                 {-1'296'001, -1},
                 {-0.5, -0.5},
                 {135'432, 135'432}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(sheetpick::FoldLongitude(c.In), c.Out);
    }
}

TEST(Drawing, CutsALineAtThe180thMeridian) {
    // 179°E 10°N to 179°W 20°N: the short way crosses 180° half-way, at 15°N.
    const auto parts = sheetpick::CutAt180({{644'400, 36'000}, {-644'400, 72'000}});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (std::vector<LonLat>{{644'400, 36'000}, {648'000, 54'000}}));
    EXPECT_EQ(parts[1], (std::vector<LonLat>{{-648'000, 54'000}, {-644'400, 72'000}}));
    // Given as 181°E: the same line.
    EXPECT_EQ(sheetpick::CutAt180({{644'400, 36'000}, {651'600, 72'000}}), parts);
    // Westward, and a line that stays on one side.
    const auto west = sheetpick::CutAt180({{-644'400, 0}, {644'400, 36'000}});
    ASSERT_EQ(west.size(), 2u);
    EXPECT_EQ(west[0].back(), (LonLat{-648'000, 18'000}));
    EXPECT_EQ(west[1].front(), (LonLat{648'000, 18'000}));
    EXPECT_EQ(sheetpick::CutAt180({{0, 0}, {10, 10}, {1'296'020, 20}}).size(), 1u);
}

TEST(ListFile, ComposesTitlesFromTheScaleTable) {
    const std::vector<std::string> names[7] = {
        {"N-37"}, {}, {}, {}, {}, {}, {"N-37-4-\xC2-\xE0-4"}};
    const auto namesOf = [&](int scale) { return names[scale]; };
    sheetpick::ScaleSet millionAndTenThousand{0b1000001};
    EXPECT_EQ(sheetpick::ComposedList(millionAndTenThousand, true, namesOf),
              (std::vector<std::string>{"", "1 : 1 000 000", "", "N-37", "", "1 : 10 000", "",
                                        "N-37-4-\xC2-\xE0-4", "", "end"}));
    EXPECT_EQ(sheetpick::ComposedList(millionAndTenThousand, false, namesOf),
              (std::vector<std::string>{"N-37", "N-37-4-\xC2-\xE0-4"}));
    EXPECT_EQ(sheetpick::ComposedList(sheetpick::ScaleSet{0}, true, namesOf),
              (std::vector<std::string>{"", "end"}));
    // Every title in the order of the table: 7 blocks of 3 and the close.
    const auto all = sheetpick::ComposedListLayout(sheetpick::ScaleSet{}, true);
    ASSERT_EQ(all.size(), 7u * 4 + 2);
    const char* titles[] = {"1 : 1 000 000", "1 : 500 000", "1 : 200 000", "1 : 100 000",
                            "1 : 50 000",    "1 : 25 000",  "1 : 10 000"};
    for (int scale = 0; scale < 7; ++scale) {
        EXPECT_EQ(all[4 * scale + 1].Text, titles[scale]);
        EXPECT_EQ(all[4 * scale + 3].NamesOf, scale);
    }
    EXPECT_EQ(sheetpick::ListFileText({"", "end"}), "\r\nend\r\n");
}

}  // namespace
