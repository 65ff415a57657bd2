// Area cover on small cases worked by hand, built on sheet edges and corners,
// and on seeded lattice polygons against the exact reference
// (ReferenceAreaCover.h). (A seeded sample checked against GEOS lives in
// tests/geo/.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "IssuedSheets.h"
#include "ReferenceAreaCover.h"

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

// Polygons as drawn, edges straight between their vertices as written, on a
// lattice of the 1:1 000 000 or 1:100 000 grid (x in sheets, or in degrees,
// from 180 degrees west; y from the equator): the sheets the exact reference
// chooses, and the number counted by hand.
TEST(AreaCover, TakesAPolygonAsDrawnInLongitudeAndLatitude) {
    using reference::Lattice, reference::Ring;
    const Lattice sheets{0, 1, 1}, degrees{0, 6, 4}, hundredK{3, 1, 1};
    const struct {
        const char* What;
        Lattice On;
        Ring Outer;
        size_t Count;
    } cases[] = {
        {"the box -180..180 x -80..80 covers every meridian",
         sheets,
         {{0, -20}, {60, -20}, {60, 20}, {0, 20}},
         60 * 40},
        {"a band -100..100 x 40..52 of four vertices runs through Greenwich",
         degrees,
         {{80, 40}, {280, 40}, {280, 52}, {80, 52}},
         34 * 3},
        {"the same band drawn from east to west",
         degrees,
         {{280, 40}, {80, 40}, {80, 52}, {280, 52}},
         34 * 3},
        {"179 to 181 degrees crosses the 180th meridian",
         degrees,
         {{359, 40}, {361, 40}, {361, 44}, {359, 44}},
         2},
        {"-181 to -179 degrees the same, from the other side",
         degrees,
         {{-1, 40}, {1, 40}, {1, 44}, {-1, 44}},
         2},
        {"wholly past 180 degrees: 181 to 185 is -179 to -175",
         degrees,
         {{361, 0}, {365, 0}, {365, 4}, {361, 4}},
         1},
        {"a step from 179.5 to -179.5 degrees is an edge round the earth",
         hundredK,
         {{719, 100}, {1, 100}, {1, 101}, {719, 101}},
         718},
        {"a triangle 320 degrees wide, past 180 at one corner",
         degrees,
         {{60, -30}, {380, 10}, {100, 70}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const reference::Polygon polygon{c.Outer, {}};
        ASSERT_TRUE(reference::Valid(polygon));
        const int scales[] = {c.On.Scale};
        const auto chosen = CoverAreas(std::vector{c.On.Area(polygon)}, scales)[0];
        EXPECT_EQ(reference::Chosen(chosen), c.On.Chosen({polygon}, c.On.Scale));
        if (c.Count) {
            EXPECT_EQ(chosen.size(), c.Count);
        }
    }
}

TEST(AreaCover, JoinsARingOfShortEdgesTheShortWayRoundWhenAsked) {
    // A square from 179°59'W... that came through a projection, its longitudes
    // brought into -180..180 degrees, then unwrapped; and the same area split
    // at the meridian in two pieces.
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
    // No width, on one turn or across 180 degrees: no area, not the whole band.
    EXPECT_THROW(BoxArea(S0, W0, S0 + H, W0), std::invalid_argument);
    EXPECT_THROW(BoxArea(S0, 648'000, S0 + H, -648'000), std::invalid_argument);
    EXPECT_NO_THROW(BoxArea(S0, -648'000, S0 + H, 648'000));  // the whole band, asked for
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
}

TEST(AreaCover, RefusesARingWithNoInsideNamingIt) {
    const std::vector<LatLon> square = Box(0, 0, 2, 2).Outer;
    const struct {
        const char* What;
        AreaPolygon Polygon;
        const char* Said;
    } cases[] = {
        {"no vertex", {{}, {}}, "its outer ring has 0 distinct vertices"},
        {"a line there and back", {{At(0, 0), At(1, 1), At(0, 0)}, {}}, "has 2 distinct"},
        {"one vertex repeated", {{At(0, 0), At(0, 0), At(0, 0), At(0, 0)}, {}}, "has 1 distinct"},
        {"three vertices on a line", {{At(0, 0), At(1, 1), At(3, 3)}, {}}, "encloses no area"},
        {"out and back along a bent line",
         {{At(0, 0), At(1, 1), At(1, 3), At(1, 1)}, {}},
         "encloses no area"},
        {"a figure eight of equal loops",
         {{At(0, 0), At(2, 2), At(2, 0), At(0, 2)}, {}},
         "encloses no area"},
        {"a flat hole",
         {square, {{At(1, 1), At(1, 1.5), At(1, 1.25)}}},
         "its hole 0 encloses no area"},
        {"a figure eight of unequal loops",
         {{At(0, 0), At(2, 3), At(2, 0), At(0, 1)}, {}},
         "its outer ring crosses or touches itself"},
        {"a ring through one vertex twice",
         {{At(0, 0), At(0, 2), At(1, 1), At(2, 2), At(2, 0), At(1, 1)}, {}},
         "its outer ring crosses or touches itself"},
        {"a spike folding back",
         {{At(0, 0), At(2, 0), At(2, 1), At(3, 1), At(2.5, 1), At(2, 2), At(0, 2)}, {}},
         "crosses or touches itself"},
        {"a hole with a vertex on its own edge",
         {square, {{At(0.5, 0.5), At(0.5, 1.5), At(1.5, 1.5), At(0.5, 1)}}},
         "its hole 0 crosses or touches itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<AreaPolygon> polygons = {Box(5, 5, 6, 6), c.Polygon};
        for (int scale : {0, TenK}) {
            try {
                Cover(polygons, scale);
                ADD_FAILURE() << "taken";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("polygon 1 is not valid: "), std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
            }
            EXPECT_THROW(AreaSweep(polygons, scale), std::invalid_argument);
        }
    }
    // A sliver a few millionths of an arc-second wide still has an inside.
    const LatLon far = At(0.7, 0.9);
    const AreaPolygon sliver = {{At(0.2, 0.3), far, {far.Lat, far.Lon + std::ldexp(1.0, -30)}}, {}};
    EXPECT_EQ(Cover({sliver}), Sheets({{0, 0}}));
}

TEST(AreaCover, FindsRingsThatCrossThemselvesAsTheExactReferenceDoes) {
    // Small rings on a lattice, many of them folding over themselves: the
    // cover refuses exactly those the reference does not find simple.
    std::mt19937 random(29);
    int refused = 0, taken = 0;
    for (int n = 0; n < 4000; ++n) {
        const int count = std::uniform_int_distribution<int>(3, 8)(random);
        reference::Ring ring;
        for (int i = 0; i < count; ++i) {
            const reference::Point p{std::uniform_int_distribution<int64_t>(0, 5)(random),
                                     std::uniform_int_distribution<int64_t>(0, 5)(random)};
            if (ring.empty() || !(p == ring.back()))
                ring.push_back(p);
        }
        while (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() < 3 || reference::TwiceArea(ring) == 0)
            continue;
        AreaPolygon polygon;
        for (const reference::Point& p : ring)
            polygon.Outer.push_back(At(static_cast<double>(p.Y) / 4, static_cast<double>(p.X) / 4));
        std::string written;
        for (const reference::Point& p : ring)
            written += " (" + std::to_string(p.X) + " " + std::to_string(p.Y) + ")";
        SCOPED_TRACE("ring" + written);
        bool threw = false;
        try {
            Cover({polygon});
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        EXPECT_EQ(threw, !reference::Simple(ring));
        (threw ? refused : taken)++;
    }
    EXPECT_GT(refused, 500);
    EXPECT_GT(taken, 500);
}

// A star-shaped ring round `centre`: vertices at random on the lattice within
// `reach`, in the order of their bearing from their mean (often simple).
reference::Ring Star(std::mt19937& random, reference::Point centre, int64_t reachX,
                     int64_t reachY) {
    const int count = std::uniform_int_distribution<int>(3, 9)(random);
    reference::Ring ring;
    for (int i = 0; i < count; ++i)
        ring.push_back(
            {centre.X + std::uniform_int_distribution<int64_t>(-reachX, reachX)(random),
             centre.Y + std::uniform_int_distribution<int64_t>(-reachY, reachY)(random)});
    reference::SortByBearing(ring);
    return ring;
}

// A comb: a bar along the south and teeth that rise through many rows,
// upright or all leaning alike, fine or broad, their edges often on column
// edges.
reference::Ring Comb(std::mt19937& random, reference::Point corner, int64_t height,
                     int64_t across) {
    const auto pick = [&](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    const int teeth = static_cast<int>(pick(2, 6));
    const int64_t bar = pick(1, 2), lean = pick(-2 * across, 2 * across);
    // Fine teeth, several to a column, or broad ones.
    const int64_t widest = pick(0, 1) ? 2 : 2 * across;
    std::vector<int64_t> edges{corner.X};  // west and east edge of each tooth
    for (int i = 0; i < 2 * teeth - 1; ++i)
        edges.push_back(edges.back() + pick(1, widest));
    reference::Ring ring{corner, {edges.back(), corner.Y}};
    for (int i = teeth - 1; i >= 0; --i) {
        ring.push_back({edges[2 * i + 1] + lean, corner.Y + height});
        ring.push_back({edges[2 * i] + lean, corner.Y + height});
        if (i > 0) {
            ring.push_back({edges[2 * i], corner.Y + bar});
            ring.push_back({edges[2 * i - 1], corner.Y + bar});
        }
    }
    return ring;
}

// Every scale, round Moscow, astride the equator and across the 180th
// meridian: the sweep chooses what the reference chooses, at the polygon's
// scale and at a coarser one derived from it.
TEST(AreaCover, ChoosesWhatTheExactReferenceChoosesOnLatticePolygons) {
    std::mt19937 random(20260504);
    int tried = 0;
    size_t sheets = 0;
    for (int n = 0; n < 600; ++n) {
        const int scale = n % SheetScaleCount;
        const int coarse = std::uniform_int_distribution<int>(0, scale)(random);
        const reference::Lattice lattice{scale, int64_t{1} << (n / 9 % 4),
                                         int64_t{1} << (n / 27 % 3)};
        // The sheet at the polygon's south-west: near Moscow, on the equator,
        // or at the 180th meridian.
        const SheetId moscow = SheetId::Containing(scale, 200'775, 135'337.5);
        const int place = n / 81 % 3;
        const int64_t column = place == 2 ? 0 : moscow.Column();
        const int64_t row = place == 1 ? -2 : place == 0 ? moscow.Row() : moscow.Row() / 2;
        const reference::Point corner{column * lattice.Across, row * lattice.Up};
        // Sheets of 1:1 000 000 and 1:500 000 are large: fewer rows of them.
        const int64_t rows = scale <= 1 ? 3 : 20;
        reference::Polygon polygon;
        if (n % 2 == 0) {
            polygon.Outer = Comb(random, corner, rows * lattice.Up, lattice.Across);
        } else {
            const reference::Point centre{corner.X + 2 * lattice.Across, corner.Y + 2 * lattice.Up};
            polygon.Outer = Star(random, centre, 3 * lattice.Across, rows / 4 * lattice.Up);
            if (n % 3 == 0)
                polygon.Holes.push_back(Star(random, centre, lattice.Across, lattice.Up));
        }
        if (!reference::Valid(polygon)) {
            polygon.Holes.clear();
            if (!reference::Valid(polygon))
                continue;
        }
        ++tried;
        SCOPED_TRACE("polygon " + std::to_string(n) + " at scale " + std::to_string(scale));
        const std::vector<int> scales =
            coarse == scale ? std::vector{scale} : std::vector{scale, coarse};
        const auto covers = CoverAreas(std::vector{lattice.Area(polygon)}, scales);
        for (size_t k = 0; k < scales.size(); ++k)
            EXPECT_EQ(reference::Chosen(covers[k]), lattice.Chosen({polygon}, scales[k]));
        sheets += covers[0].size();
    }
    EXPECT_GE(tried, 400);
    EXPECT_GT(sheets, 10'000u);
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
