// The sheets of GIS features with their hemispheres, in the tree's order.
#include <gtest/gtest.h>

#include "FeatureSheets.h"

namespace cli {
namespace {

using sheetpick::LatLon;
using sheetpick::SheetId;

sheetpick::ScaleSet Only(int scale) {
    return sheetpick::ScaleSet{static_cast<uint8_t>(1u << scale)};
}

TEST(FeatureSheets, KeepsTheHemisphereOfEachSheet) {
    // A route from 1 degree south to 1 degree north across the equator at
    // 37.5 degrees east: the 1:1 000 000 sheets A-37 on both sides.
    FeatureSheets sheets(false, Only(0));
    const LatLon route[] = {{-3600, 37.5 * 3600}, {3600, 37.5 * 3600}};
    sheets.AddRoute(route);
    EXPECT_EQ(sheets.Sheets(0), (std::vector{SheetId::Parse("A-37"), SheetId::At(0, 36, 0, true)}));
    ScaleNames names;
    sheets.FillInto(names);
    ASSERT_EQ(names.Lists[0].Size(), 1u);  // one name for the two mirrored sheets
    EXPECT_EQ(names.Lists[0][0], "A-37");

    // A point on the equator touches the sheets on both sides.
    sheets.Clear();
    const LatLon onEquator[] = {{0, 37.5 * 3600}};
    sheets.AddPoints(onEquator);
    EXPECT_EQ(sheets.Sheets(0).size(), 2u);
}

TEST(FeatureSheets, ListsPointsRoutesAndAreasInTheTreesOrder) {
    // Tree order: rows from the equator, zones from 180 degrees west, then
    // depth first column by column: N-37 before N-38 before O-37.
    FeatureSheets sheets(false, Only(0));
    const LatLon points[] = {{57 * 3600.0, 37 * 3600.0}, {55 * 3600.0, 43 * 3600.0}};
    sheets.AddPoints(points);
    sheetpick::AreaPolygon area = sheetpick::BoxArea(53 * 3600, 37 * 3600, 54 * 3600, 38 * 3600);
    sheets.AddAreas(std::span(&area, 1));
    EXPECT_EQ(sheets.Sheets(0), (std::vector{SheetId::Parse("N-37"), SheetId::Parse("N-38"),
                                             SheetId::Parse("O-37")}));
    EXPECT_TRUE(sheets.Sheets(3).empty());  // not a shown scale
    const LatLon bad[] = {{0, 0}, {100 * 3600.0, 0}};
    EXPECT_THROW(sheets.AddRoute(bad), std::invalid_argument);
    EXPECT_EQ(sheets.Sheets(0).size(), 3u);  // nothing added
}

}  // namespace
}  // namespace cli
