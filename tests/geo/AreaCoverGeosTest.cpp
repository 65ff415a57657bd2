// The area cover against GEOS (through OGR): on a seeded sample of polygons,
// many with vertices and edges exactly on sheet edges, a sheet is chosen
// exactly when GEOS finds an intersection of positive area with it. Every
// sheet of the polygon's bounding box and a ring of sheets round it is tried,
// so no chosen sheet lacks a common part and no neighbour that has one is
// missing.
#include <gtest/gtest.h>

#include <cpl_error.h>
#include <ogr_api.h>
#include <ogr_geometry.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "AreaCover.h"
#include "SheetGrid.h"

namespace sheetpick {
namespace {

struct Grid {
    double H, W;
};

Grid GridOf(int scale) {
    return {double(SecondsHigh(scale)), double(SecondsWide(scale))};
}

std::unique_ptr<OGRPolygon> ToOgr(const AreaPolygon& p) {
    auto polygon = std::make_unique<OGRPolygon>();
    const auto ring = [](const std::vector<LatLon>& points) {
        auto r = new OGRLinearRing;
        for (const LatLon& v : points)
            r->addPoint(v.Lon, v.Lat);
        r->closeRings();
        return r;
    };
    polygon->addRingDirectly(ring(p.Outer));
    for (const auto& hole : p.Holes)
        polygon->addRingDirectly(ring(hole));
    return polygon;
}

// Signed row: the north's row r is r, the south's row r is -r - 1.
std::set<std::pair<int64_t, int64_t>> Chosen(const std::vector<SheetId>& sheets) {
    std::set<std::pair<int64_t, int64_t>> chosen;
    for (const SheetId& s : sheets)
        chosen.insert({s.Column(), s.Southern() ? -int64_t{s.Row()} - 1 : s.Row()});
    return chosen;
}

// Snaps a coordinate to the sheet edges, to halves of a sheet, or leaves it.
double Snap(double v, double step, std::mt19937& random) {
    const int pick = std::uniform_int_distribution<int>(0, 9)(random);
    if (pick < 4)
        return std::round(v / step) * step;
    if (pick < 6)
        return std::round(2 * v / step) * step / 2;
    return v;
}

AreaPolygon RandomPolygon(std::mt19937& random, LatLon centre, Grid g) {
    std::uniform_real_distribution<double> unit(0, 1);
    const int count = std::uniform_int_distribution<int>(3, 12)(random);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(unit(random) * 2 * std::numbers::pi);
    std::sort(angles.begin(), angles.end());
    AreaPolygon p;
    for (double a : angles) {
        const double r = 0.3 + 2.7 * unit(random);
        p.Outer.push_back({Snap(centre.Lat + r * g.H * std::sin(a), g.H, random),
                           Snap(centre.Lon + r * g.W * std::cos(a), g.W, random)});
    }
    if (unit(random) < 0.5) {
        const double s = Snap(centre.Lat - g.H * (0.2 + unit(random)), g.H, random);
        const double w = Snap(centre.Lon - g.W * (0.2 + unit(random)), g.W, random);
        const double n = Snap(centre.Lat + g.H * (0.2 + unit(random)), g.H, random);
        const double e = Snap(centre.Lon + g.W * (0.2 + unit(random)), g.W, random);
        p.Holes.push_back({{s, w}, {n, w}, {n, e}, {s, e}});
    }
    return p;
}

TEST(AreaCoverAgainstGeos, ChoosesExactlyTheSheetsOfPositiveCommonArea) {
    CPLPushErrorHandler(CPLQuietErrorHandler);  // GEOS's notes on invalid tries
    std::mt19937 random(20261215);
    const int fine = 6, coarse = 4;
    const int scales[] = {fine, coarse};
    // Round Moscow, and astride the equator (the southern rows are mirrored).
    const LatLon centres[] = {{200'775, 135'337.5}, {0, 135'337.5}, {-150, 3'000}};
    int tried = 0, sheetsChosen = 0;
    for (int n = 0; n < 150; ++n) {
        const LatLon centre = centres[n % 3];
        AreaPolygon polygon = RandomPolygon(random, centre, GridOf(fine));
        auto ogr = ToOgr(polygon);
        if (!ogr->IsValid()) {
            polygon.Holes.clear();
            ogr = ToOgr(polygon);
            if (!ogr->IsValid())
                continue;
        }
        ++tried;
        const auto covers = CoverAreas(std::vector{polygon}, scales);
        for (int k = 0; k < 2; ++k) {
            const Grid g = GridOf(scales[k]);
            const auto chosen = Chosen(covers[k]);
            sheetsChosen += static_cast<int>(chosen.size());
            OGREnvelope box;
            ogr->getEnvelope(&box);
            for (int64_t row = std::floor(box.MinY / g.H) - 1;
                 row <= std::floor(box.MaxY / g.H) + 1; ++row)
                for (int64_t column = std::floor((box.MinX + HalfTurn) / g.W) - 1;
                     column <= std::floor((box.MaxX + HalfTurn) / g.W) + 1; ++column) {
                    OGRLinearRing ring;
                    const double s = row * g.H, w = column * g.W - HalfTurn;
                    ring.addPoint(w, s);
                    ring.addPoint(w + g.W, s);
                    ring.addPoint(w + g.W, s + g.H);
                    ring.addPoint(w, s + g.H);
                    ring.closeRings();
                    OGRPolygon sheet;
                    sheet.addRing(&ring);
                    std::unique_ptr<OGRGeometry> common(sheet.Intersection(ogr.get()));
                    ASSERT_TRUE(common);
                    const double area = OGR_G_Area(OGRGeometry::ToHandle(common.get()));
                    const bool expected = area > 0;
                    EXPECT_EQ(chosen.count({column, row}) == 1, expected)
                        << "polygon " << n << " scale " << scales[k] << " column " << column
                        << " row " << row << " common area " << area << "\n"
                        << ogr->exportToWkt();
                }
        }
    }
    CPLPopErrorHandler();
    EXPECT_GE(tried, 100);
    EXPECT_GT(sheetsChosen, 1000);
}

}  // namespace
}  // namespace sheetpick
