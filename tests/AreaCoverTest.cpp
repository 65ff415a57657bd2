// Area cover on small cases worked by hand, built on sheet edges and corners.
// (A seeded sample checked against GEOS lives in tests/geo/.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "AreaCover.h"
#include "IssuedSheets.h"

namespace sheetpick {
namespace {

// 1:10 000 sheets are 150" high and 225" wide. N-37-4-В-а-4 has its south-west
// corner at 55°45'N 37°33'45"E: 200 700" and 135 225" east, which is column
// (135 225 + 648 000) / 225 = 3481 and row 200 700 / 150 = 1338.
constexpr int TenK = 6;
constexpr double H = 150, W = 225;
constexpr double S0 = 200'700, W0 = 135'225;
constexpr int32_t C0 = 3481, R0 = 1338;

// A place given in sheet heights and widths from the corner of N-37-4-В-а-4.
LatLon At(double rows, double columns) {
    return {S0 + rows * H, W0 + columns * W};
}

AreaPolygon Box(double south, double west, double north, double east) {
    return {{At(south, west), At(south, east), At(north, east), At(north, west)}, {}};
}

std::vector<SheetId> Cover(const std::vector<AreaPolygon>& polygons, int scale = TenK) {
    const int scales[] = {scale};
    return CoverAreas(polygons, scales)[0];
}

// Sheets of 1:10 000 by column and row offset from N-37-4-В-а-4.
std::vector<SheetId> Sheets(std::vector<std::pair<int, int>> columnsAndRows) {
    std::vector<SheetId> sheets;
    for (auto [c, r] : columnsAndRows)
        sheets.push_back(SheetId::At(TenK, C0 + c, R0 + r));
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

struct Case {
    const char* What;
    std::vector<AreaPolygon> Area;
    std::vector<std::pair<int, int>> Chosen;  // column and row offsets
};

TEST(AreaCover, ChoosesTheSheetsWithACommonPartOfPositiveArea) {
    const Case cases[] = {
        {"the outline of a sheet chooses that sheet alone", {Box(0, 0, 1, 1)}, {{0, 0}}},
        {"two sheets side by side", {Box(0, 0, 1, 2)}, {{0, 0}, {1, 0}}},
        {"a little inside one sheet", {Box(0.25, 0.25, 0.5, 0.5)}, {{0, 0}}},
        {"a hair across the south edge takes the sheet below",
         {AreaPolygon{
             {{S0 - 1e-6, W0 + 10}, {S0 - 1e-6, W0 + 20}, {S0 + 5, W0 + 20}, {S0 + 5, W0 + 10}},
             {}}},
         {{0, 0}, {0, -1}}},
        {"a triangle below touching a corner with its apex",
         {AreaPolygon{{At(0, 1), At(-0.5, 0.5), At(-0.5, 1.5)}, {}}},
         {{0, -1}, {1, -1}}},
        {"a diagonal through a corner leaves the sheet above it",
         {AreaPolygon{{At(0, 0), At(0, 2), At(2, 2)}, {}}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"a diagonal just off the corner takes that sheet too",
         {AreaPolygon{{At(0, 0), At(0, 2), At(2, 2 - 1e-6)}, {}}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"a hole exactly on the middle sheet leaves it out",
         {AreaPolygon{Box(0, 0, 3, 3).Outer, {Box(1, 1, 2, 2).Outer}}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"a hole a little smaller than the middle sheet keeps it",
         {AreaPolygon{Box(0, 0, 3, 3).Outer, {Box(1.1, 1.1, 1.9, 1.9).Outer}}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"two parts that meet along a sheet edge",
         {Box(0, 0, 1, 1), Box(0, 1, 1, 2)},
         {{0, 0}, {1, 0}}},
        {"a flat edge inside a row of sheets",
         {AreaPolygon{{At(0.5, 0.5), At(0.5, 3.5), At(0.7, 3.5), At(0.7, 0.5)}, {}}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"an L whose inner corner is a sheet corner",
         {AreaPolygon{{At(0, 0), At(0, 2), At(1, 2), At(1, 1), At(2, 1), At(2, 0)}, {}}},
         {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Cover(c.Area), Sheets(c.Chosen));
    }
}

TEST(AreaCover, ASheetOutlineChoosesItsParentsAndItsChildren) {
    const AreaPolygon sheet = Box(0, 0, 1, 1);
    // N-37-4-В-а is the 1:25 000 sheet above, N-37 the 1:1 000 000 sheet
    // (zone 37 is column 36, row N is the 14th row, index 13).
    const int scales[] = {6, 5, 0};
    const auto covers = CoverAreas(std::vector{sheet}, scales);
    EXPECT_EQ(covers[0], Sheets({{0, 0}}));
    EXPECT_EQ(covers[1], std::vector{SheetId::At(5, C0 / 2, R0 / 2)});
    EXPECT_EQ(covers[2], std::vector{SheetId::At(0, 36, 13)});
    EXPECT_EQ(covers[1][0].Name(), SheetId::Parse("N-37-4-В-а").Name());
    EXPECT_EQ(covers[0][0], SheetId::Parse("N-37-4-В-а-4"));

    // The outline of the 1:25 000 sheet chooses its four 1:10 000 sheets.
    const AreaPolygon quarter = {
        {{S0, W0 - W}, {S0, W0 + W}, {S0 + 2 * H, W0 + W}, {S0 + 2 * H, W0 - W}}, {}};
    EXPECT_EQ(Cover({quarter}), Sheets({{-1, 0}, {0, 0}, {-1, 1}, {0, 1}}));
}

TEST(AreaCover, NamesBothHalvesAcrossTheEquator) {
    // 225" east of 37 degrees, 75" either side of the equator: row 0 of both
    // hemispheres in the same column.
    const double west = 37 * 3600.0;
    const AreaPolygon box = {{{-75, west}, {-75, west + 100}, {75, west + 100}, {75, west}}, {}};
    const int32_t column = static_cast<int32_t>((west + 648'000) / W);
    EXPECT_EQ(Cover({box}), (std::vector{SheetId::At(TenK, column, 0, false),
                                         SheetId::At(TenK, column, 0, true)}));
    // Touching the equator from the south chooses only the southern sheet.
    const AreaPolygon south = {{{-75, west}, {-75, west + 100}, {0, west + 100}, {0, west}}, {}};
    EXPECT_EQ(Cover({south}), std::vector{SheetId::At(TenK, column, 0, true)});
}

TEST(AreaCover, TakesAPolygonAcrossTheHundredAndEightiethMeridianAsItRuns) {
    // A square from 179°59'W... drawn across the meridian: as written in a GIS
    // file, then unwrapped; and the same area split there in two pieces.
    const double lat = 60 * 3600.0 + 10;
    AreaPolygon across = {{{lat, 648'000 - 100},
                           {lat, -648'000 + 100},
                           {lat + 50, -648'000 + 100},
                           {lat + 50, 648'000 - 100}},
                          {}};
    UnwrapLongitudes(across);
    EXPECT_EQ(across.Outer[1].Lon, 648'000 + 100);
    const std::vector<AreaPolygon> split = {
        {{{lat, 648'000 - 100}, {lat, 648'000}, {lat + 50, 648'000}, {lat + 50, 648'000 - 100}},
         {}},
        {{{lat, -648'000}, {lat, -648'000 + 100}, {lat + 50, -648'000 + 100}, {lat + 50, -648'000}},
         {}}};
    const int32_t row = static_cast<int32_t>(lat / H);
    const std::vector<SheetId> expected = {SheetId::At(TenK, 0, row), SheetId::At(TenK, 5759, row)};
    EXPECT_EQ(Cover({across}), expected);
    EXPECT_EQ(Cover(split), expected);
}

TEST(AreaCover, TakesABoxAcrossTheHundredAndEightiethMeridian) {
    const double lat = 60 * 3600.0 + 10;
    const int32_t row = static_cast<int32_t>(lat / H);
    EXPECT_EQ(Cover({BoxArea(lat, 648'000 - 100, lat + 50, -648'000 + 100)}),
              (std::vector<SheetId>{SheetId::At(TenK, 0, row), SheetId::At(TenK, 5759, row)}));
    // A sheet's own edges as a box: that sheet alone.
    EXPECT_EQ(Cover({BoxArea(S0, W0, S0 + H, W0 + W)}), Sheets({{0, 0}}));
    EXPECT_THROW(BoxArea(S0, W0, S0, W0 + W), std::invalid_argument);
}

TEST(AreaCover, UnwrapsHolesBesideTheirOuterRing) {
    AreaPolygon p = {
        {{0, 648'000 - 1000}, {0, -648'000 + 1000}, {500, -648'000 + 1000}, {500, 648'000 - 1000}},
        {{{100, -648'000 + 10}, {100, -648'000 + 20}, {200, -648'000 + 20}}}};
    UnwrapLongitudes(p);
    EXPECT_EQ(p.Holes[0][0].Lon, 648'000 + 10);
    AreaPolygon polar = {
        {{300'000, 0}, {300'000, 400'000}, {300'000, 800'000}, {300'000, -400'000}}, {}};
    EXPECT_THROW(UnwrapLongitudes(polar), std::invalid_argument);
}

TEST(AreaCover, RefusesVerticesOutsideTheEarth) {
    for (double lat : {90 * 3600.0 + 1, -95 * 3600.0, std::nan("")}) {
        SCOPED_TRACE(lat);
        const AreaPolygon p = {{{lat, 0}, {0, 10}, {0, 0}}, {}};
        EXPECT_THROW(Cover({p}), std::invalid_argument);
    }
    const AreaPolygon degenerate = {{At(0, 0), At(1, 1)}, {}};  // no inside
    EXPECT_TRUE(Cover({degenerate}).empty());
}

// A box's cover at any scale, counted by hand: in each hemisphere the rows
// whose open band meets the box's, times the columns whose open band does.
uint64_t BoxCountByHand(int scale, double south, double west, double north, double east) {
    const double h = Scales[scale].Height / 2.0, w = Scales[scale].Width / 2.0;
    const auto across = [](double low, double high, double step) {
        return low < high ? static_cast<uint64_t>(std::ceil(high / step) - std::floor(low / step))
                          : 0;
    };
    const uint64_t rows =
        across(std::max(south, 0.0), north, h) + across(std::max(-north, 0.0), -south, h);
    return rows * across(west, east, w);
}

TEST(AreaSweep, CountsACoverExactlyWithoutListingIt) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> lat(-80 * 3600.0, 80 * 3600.0);
    std::uniform_real_distribution<double> lon(-180 * 3600.0, 180 * 3600.0);
    std::uniform_real_distribution<double> size(10, 3 * 3600.0);
    for (int i = 0; i < 60; ++i) {
        const double south = lat(random), west = lon(random);
        const double north = south + size(random), east = west + size(random);  // maybe past 180
        const int scale = i % SheetScaleCount;
        SCOPED_TRACE(std::to_string(scale) + ": " + std::to_string(south) + " " +
                     std::to_string(west));
        const AreaPolygon box = BoxArea(south, west, north, east);
        EXPECT_EQ(AreaSweep(std::span(&box, 1), scale).Count(),
                  BoxCountByHand(scale, south, west, north, east));
    }
    // 1:2 000 from 41 to 82 degrees north and 19 to 180 degrees east: counted,
    // never listed.
    const AreaPolygon huge = BoxArea(41 * 3600.0, 19 * 3600.0, 82 * 3600.0, 180 * 3600.0);
    EXPECT_EQ(
        AreaSweep(std::span(&huge, 1), SheetScaleCount - 1).Count(),
        BoxCountByHand(SheetScaleCount - 1, 41 * 3600.0, 19 * 3600.0, 82 * 3600.0, 180 * 3600.0));
}

// Block after block, the sweep gives what CoverAreas gives, in the listing
// order; each block groups into sheets as issued as the whole cover does.
TEST(AreaSweep, GivesTheCoverBlockByBlockInTheListingOrder) {
    // Round a hole, across the equator and the 180th meridian.
    AreaPolygon ring = {{{-2000, 640'000}, {-2000, 660'000}, {2500, 662'000}, {3000, 641'000}},
                        {{{-500, 645'000}, {-500, 650'000}, {800, 650'000}, {800, 645'000}}}};
    const AreaPolygon north = BoxArea(60 * 3600.0 + 7, -20 * 3600.0, 79 * 3600.0, 30 * 3600.0);
    const struct {
        AreaPolygon Area;
        std::vector<int> Scales;
    } cases[] = {{ring, {0, 3, 6, 7, 8}}, {north, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        for (const int scale : c.Scales) {
            SCOPED_TRACE(scale);
            const int scales[] = {scale};
            std::vector<SheetId> whole = CoverAreas(std::span(&c.Area, 1), scales)[0];
            std::sort(whole.begin(), whole.end(),
                      [](const SheetId& a, const SheetId& b) { return a.ListedBefore(b); });
            std::vector<SheetId> blocks;
            std::vector<IssuedSheet> issued;
            const AreaSweep sweep(std::span(&c.Area, 1), scale);
            sweep.ForEachBlock([&](std::span<const SheetId> block) {
                blocks.insert(blocks.end(), block.begin(), block.end());
                for (const IssuedSheet& sheet : JoinIssued(block))
                    issued.push_back(sheet);
            });
            EXPECT_EQ(blocks, whole);
            EXPECT_EQ(sweep.Count(), whole.size());
            const std::vector<IssuedSheet> expected = JoinIssued(whole);
            ASSERT_EQ(issued.size(), expected.size());
            for (size_t i = 0; i < issued.size(); ++i)
                EXPECT_EQ(issued[i].Name(), expected[i].Name());
        }
    }
}

TEST(AreaSweep, SnapsVerticesNearSheetEdgesAsAChoiceDoes) {
    // 1e-7" past the south edge of N-37-4-В-а-4 is on it; 1e-3" is not.
    std::vector<AreaPolygon> areas = {Box(0, 0, 1, 1), Box(0, 0, 1, 1)};
    areas[0].Outer[0].Lat -= 1e-7;
    areas[1].Outer[0].Lat -= 1e-3;
    SnapToSheetEdges(areas, 1e-6);
    EXPECT_EQ(areas[0].Outer[0].Lat, S0);
    EXPECT_EQ(areas[1].Outer[0].Lat, S0 - 1e-3);
}

}  // namespace
}  // namespace sheetpick
