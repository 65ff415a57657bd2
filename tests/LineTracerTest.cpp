// The line tracer: which cells a point or a segment touches, in which order
// they are handed to the tree, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>

#include "LineTracer.h"
#include "PrintSheetId.h"
#include "RandomSegments.h"
#include "ReferenceChoice.h"
#include "TestLists.h"

using namespace sheetpick;

namespace {

using Point = std::pair<int32_t, int32_t>;
using Points = std::vector<Point>;
using Cells = std::set<Point>;  // south-west corners as (east longitude 0..1 295 999, latitude)

Points HandedOver(double lon1, double lat1, double lon2, double lat2,
                  int32_t projection = PlaneProjection) {
    Points points;
    LineTracer tracer(projection);
    tracer.Trace(lon1, lat1, lon2, lat2,
                 [&](int32_t lon, int32_t lat) { points.emplace_back(lon, lat); });
    return points;
}

Cells CellsOf(const Points& points) {
    Cells cells;
    for (auto [lon, lat] : points) {
        const int32_t east = (lon % FullTurn + FullTurn) % FullTurn;
        cells.emplace(east / 225 * 225, lat / 150 * 150);
    }
    return cells;
}

Cells Traced(double lon1, double lat1, double lon2, double lat2,
             int32_t projection = PlaneProjection) {
    return CellsOf(HandedOver(lon1, lat1, lon2, lat2, projection));
}

struct SegmentCase {
    const char* What;
    double Lon1, Lat1, Lon2, Lat2;
    Cells Expected;
};

TEST(LineTracer, PointsGiveTheCellsThatMeetThere) {
    // Inside a cell: one hand-over.
    EXPECT_EQ(HandedOver(135'430.5, 200'720.25, 135'430.5, 200'720.25),
              (Points{{135'328, 200'775}}));
    // On a corner: both sides of the meridian, row and row below, once for
    // each end, then the last column.
    EXPECT_EQ(HandedOver(135'000, 150'000, 135'000, 150'000), (Points{{134'888, 150'075},
                                                                      {135'112, 150'075},
                                                                      {134'888, 149'925},
                                                                      {135'112, 149'925},
                                                                      {134'888, 150'075},
                                                                      {135'112, 150'075},
                                                                      {134'888, 149'925},
                                                                      {135'112, 149'925},
                                                                      {135'103, 149'925},
                                                                      {135'103, 150'075}}));
    EXPECT_EQ(
        Traced(135'000, 150'000, 135'000, 150'000),
        (Cells{{134'775, 150'000}, {135'000, 150'000}, {134'775, 149'850}, {135'000, 149'850}}));
    // On a parallel only, on a meridian only, and on the meridian where east longitude wraps.
    EXPECT_EQ(Traced(135'100, 150'000, 135'100, 150'000),
              (Cells{{135'000, 149'850}, {135'000, 150'000}}));
    EXPECT_EQ(Traced(135'000, 150'100, 135'000, 150'100),
              (Cells{{134'775, 150'000}, {135'000, 150'000}}));
    const Points atZero = HandedOver(0, 150'100, 0, 150'100);
    EXPECT_EQ(atZero.front(), (Point{-112, 150'075}));
    EXPECT_EQ(CellsOf(atZero), (Cells{{1'295'775, 150'000}, {0, 150'000}}));
}

TEST(LineTracer, PointsNameTheirSheets) {
    TMap_All tree;
    tree.AddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    EXPECT_EQ(ScaleLists::Of(tree)[6], Cp1251({"N-37-4-В-а-4"}));
    tree.Clear();
    tree.AddLine(135'000, 150'000, 135'000, 150'000);
    EXPECT_EQ(ScaleLists::Of(tree)[6],
              Cp1251({"K-37-87-Б-б-2", "K-37-75-Г-г-4", "K-37-88-А-а-1", "K-37-76-В-в-3"}));
}

TEST(LineTracer, SegmentsInThePlane) {
    const Cells diagonal{{0, 0}, {0, 150}, {225, 150}, {225, 300}, {450, 300}};
    const SegmentCase cases[] = {
        {"short diagonal", 100, 100, 600, 400, diagonal},
        {"ends in the other order", 600, 400, 100, 100, diagonal},
        {"a southern end is mirrored", 100, -100, 600, 400, diagonal},
        {"longitudes are reduced", 1'296'100, 100, -1'295'400, 400, diagonal},
        {"along a meridian",
         1'000,
         100,
         1'000,
         500,
         {{900, 0}, {900, 150}, {900, 300}, {900, 450}}},
        {"along a parallel that is a cell edge",
         100,
         300,
         500,
         300,
         {{0, 150}, {0, 300}, {225, 150}, {225, 300}, {450, 150}, {450, 300}}},
        {"an end on a parallel adds only the row north of it",
         100,
         400,
         600,
         300,
         {{0, 300}, {225, 300}, {450, 300}}},
        {"an origin on a parallel adds both rows",
         100,
         300,
         600,
         200,
         {{0, 150}, {0, 300}, {225, 150}, {450, 150}}},
        {"on one meridian the second end is the origin",
         1'000,
         300,
         1'000,
         600,
         {{900, 300}, {900, 450}, {900, 600}}},
        {"the same ends swapped",
         1'000,
         600,
         1'000,
         300,
         {{900, 150}, {900, 300}, {900, 450}, {900, 600}}},
        {"along the equator only the row north of it",
         100,
         0,
         600,
         0,
         {{0, 0}, {225, 0}, {450, 0}}},
        {"along a cell meridian",
         450,
         100,
         450,
         500,
         {{450, 0}, {450, 150}, {450, 300}, {450, 450}, {225, 0}, {225, 450}}},
        {"a point at the pole", 1'000, 324'000, 1'000, 324'000, {{900, 323'850}, {900, 324'000}}},
        {"along the pole",
         100,
         324'000,
         500,
         324'000,
         {{0, 323'850},
          {0, 324'000},
          {225, 323'850},
          {225, 324'000},
          {450, 323'850},
          {450, 324'000}}},
        {"across the 180th meridian",
         647'900,
         1'000,
         -647'900,
         1'060,
         {{647'775, 900}, {648'000, 900}, {648'000, 1'050}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Traced(c.Lon1, c.Lat1, c.Lon2, c.Lat2), c.Expected);
    }
    // From 1 degree south to 1 degree north is traced along 1 degree north.
    EXPECT_EQ(Traced(100, -3'600, 600, 3'600), Traced(100, 3'600, 600, 3'600));
}

TEST(LineTracer, SegmentsOnTheSphere) {
    EXPECT_EQ(Traced(100, 100, 600, 400, SphereProjection),
              (Cells{{0, 0}, {0, 150}, {225, 150}, {225, 300}, {450, 300}}));
    // The arc between two points of a parallel runs north of it.
    EXPECT_EQ(Traced(100, 300, 500, 300, SphereProjection),
              (Cells{{0, 150}, {0, 300}, {225, 300}, {450, 300}}));
}

TEST(LineTracer, TheSphereBulgesTowardThePole) {
    const Cells plane = Traced(100, 216'030, 36'100, 216'030);
    EXPECT_EQ(plane.size(), 161u);
    for (const auto& cell : plane)
        EXPECT_EQ(cell.second, 216'000);

    const Cells arc = Traced(100, 216'030, 36'100, 216'030, SphereProjection);
    EXPECT_EQ(arc.size(), 165u);
    std::set<int32_t> rows;
    for (const auto& cell : arc)
        rows.insert(cell.second);
    EXPECT_EQ(rows, (std::set<int32_t>{216'000, 216'150, 216'300}));
}

TEST(LineTracer, CrossingThe180thMeridianNamesSheetsOnBothSides) {
    TMap_All tree;
    tree.AddLine(647'900, 1'000, -647'900, 1'060);
    EXPECT_EQ(ScaleLists::Of(tree)[6],
              Cp1251({"A-1-133-А-а-3", "A-1-133-А-а-1", "A-60-144-Б-б-4"}));
}

// A longitude a hair below zero reduces to a whole turn when rounded; it is 0.
TEST(LineTracer, LongitudeJustBelowZeroIsZero) {
    EXPECT_EQ(ReduceLongitude(-1e-11), 0.0);
    EXPECT_EQ(ReduceLongitude(-0.0), 0.0);
    EXPECT_EQ(ReduceLongitude(FullTurn), 0.0);
    EXPECT_EQ(ReduceLongitude(-1.0), FullTurn - 1.0);
    EXPECT_EQ(HandedOver(-1e-11, 100, -1e-11, 100), HandedOver(0, 100, 0, 100));
    EXPECT_EQ(HandedOver(-1e-11, 100, 647'000, 100), HandedOver(0, 100, 647'000, 100));
}

TEST(LineTracer, BadInputIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        double Lon1, Lat1, Lon2, Lat2;
        int32_t Mode;
        const char* Named;  // what the message must quote
    };
    const Bad bad[] = {
        {nan, 0, 0, 0, 0, "nan"},
        {0, nan, 0, 0, 0, "nan"},
        {0, 0, inf, 0, 0, "inf"},
        {0, 0, 0, -inf, 0, "-inf"},
        {0, 324'000.5, 0, 0, 0, "324000.5"},
        {0, 0, 0, -400'000, 0, "-400000"},
        {129'600'001, 0, 0, 0, 0, "129600001"},
        {0, 0, -1e300, 0, 0, "-1e+300"},
        {0, 0, 0, 0, 2, "2"},
        {0, 0, 0, 0, -1, "-1"},
    };
    TMap_All tree;
    tree.AddLine(135'000, 150'000, 135'000, 150'000);
    const auto before = ScaleLists::Of(tree).Lists;
    for (const auto& b : bad) {
        SCOPED_TRACE(b.Named);
        tree.SetProjection(b.Mode);
        try {
            tree.AddLine(b.Lon1, b.Lat1, b.Lon2, b.Lat2);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.Named), std::string::npos) << e.what();
        }
    }
    tree.SetProjection(0);
    const auto after = ScaleLists::Of(tree).Lists;
    for (int scale = 0; scale < ScaleCount; ++scale)
        EXPECT_EQ(after[scale].Items, before[scale].Items);

    // The limits themselves are accepted.
    tree.AddLine(-129'600'000, 324'000, 129'600'000, -324'000);
}

// The tracer's cells held to the sheets the reference finds at 1:10 000
// (ReferenceChoice.h), on random segments of one hemisphere short of the
// pole: it hands over a point strictly inside each cell, no cell the segment
// does not meet, and every cell it meets but those only an end touches (an
// end on a parallel gets only the row north of it). On the sphere it sees
// only where the arc crosses the cells' meridians, so not a row that the
// great circle's vertex reaches between two of them. Along a cell meridian it
// takes the cells west of it at the ends only, as SegmentsInThePlane shows,
// so such segments are left to that table here.
std::vector<SheetId> InHemisphere(std::vector<SheetId> sheets, bool south) {
    std::erase_if(sheets, [&](const SheetId& s) { return s.Southern() != south; });
    return sheets;
}

std::vector<SheetId> Minus(const std::vector<SheetId>& a, const std::vector<SheetId>& b) {
    std::vector<SheetId> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

std::vector<SheetId> Union(const std::vector<SheetId>& a, const std::vector<SheetId>& b) {
    std::vector<SheetId> out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

TEST(LineTracer, HandsOverTheCellsTheSegmentMeets) {
    using reference::Degree;
    constexpr int Cell = ScaleCount - 1;
    const reference::SegmentPlace places[] = {
        {-reference::Pole, reference::Pole, -360 * Degree, 360 * Degree, 3'000, 4'000},
        {-80 * Degree, 80 * Degree, -180 * Degree, 180 * Degree, 2 * Degree, 2 * Degree},
        {-2'000, 2'000, -180 * Degree, 180 * Degree, 3'000, 4'000},
        {87 * Degree, reference::Pole, -180 * Degree, 180 * Degree, Degree, 40 * Degree},
        {-60 * Degree, 60 * Degree, 179 * Degree, 181 * Degree, 3'000, 4'000},
    };
    for (const int32_t projection : {PlaneProjection, SphereProjection}) {
        reference::RandomSegments random(0x7ace + projection);
        for (const auto& place : places)
            for (int i = 0; i < 400; ++i) {
                reference::LatticeSegment s = random.Next(place, reference::Pole - 1);
                if ((s.From.Lat < 0) != (s.To.Lat < 0))
                    s.To.Lat = -s.To.Lat;  // into the hemisphere of the first end
                LatLon from{static_cast<double>(s.From.Lat) / 2,
                            static_cast<double>(s.From.Lon) / 2};
                LatLon to{static_cast<double>(s.To.Lat) / 2, static_cast<double>(s.To.Lon) / 2};
                if (projection == SphereProjection) {
                    from = {random.OffLattice(s.From.Lat), random.OffLattice(s.From.Lon)};
                    to = {random.OffLattice(s.To.Lat), random.OffLattice(s.To.Lon)};
                    if ((from.Lat < 0) != (to.Lat < 0))
                        to.Lat = -to.Lat;
                }
                const bool south = from.Lat < 0 || to.Lat < 0;
                SCOPED_TRACE(::testing::Message()
                             << std::setprecision(17) << "projection " << projection << ": "
                             << from.Lat << " " << from.Lon << " to " << to.Lat << " " << to.Lon);
                std::vector<SheetId> cells;
                LineTracer(projection)
                    .Trace(from.Lon, from.Lat, to.Lon, to.Lat, [&](int32_t lon, int32_t lat) {
                        ASSERT_TRUE(lon % CellWidth != 0 && lat % CellHeight != 0)
                            << lon << " " << lat;
                        const SheetId cell = SheetId::Containing(Cell, lat, lon);
                        cells.push_back(SheetId::At(Cell, cell.Column(), cell.Row(), south));
                    });
                std::sort(cells.begin(), cells.end());
                cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
                std::vector<SheetId> must, may, ends;
                if (projection == PlaneProjection) {
                    must = may = InHemisphere(reference::PlaneSheets(Cell, s.From, s.To), south);
                    ends = InHemisphere(Union(reference::PlaneSheets(Cell, s.From, s.From),
                                              reference::PlaneSheets(Cell, s.To, s.To)),
                                        south);
                } else {
                    may = InHemisphere(reference::SphereSheets(Cell, from, to).May, south);
                    must = InHemisphere(reference::SphereSheets(Cell, from, to, false).Must, south);
                    ends = InHemisphere(Union(reference::SphereSheets(Cell, from, from).Must,
                                              reference::SphereSheets(Cell, to, to).Must),
                                        south);
                }
                ASSERT_EQ(Minus(cells, may), std::vector<SheetId>{});
                const bool alongCellMeridian =
                    ReduceLongitude(from.Lon) == ReduceLongitude(to.Lon) &&
                    std::fmod(from.Lon, CellWidth) == 0;
                if (!alongCellMeridian) {
                    ASSERT_EQ(Minus(must, Union(cells, ends)), std::vector<SheetId>{});
                }
            }
    }
}

}  // namespace
