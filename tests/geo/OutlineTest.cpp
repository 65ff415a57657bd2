// Outlines and projected edges against their true images: each edge sampled
// every few arc-seconds (or metres), every sample taken through PROJ, and the
// farthest sample from the drawn line found by brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Choice.h"
#include "Crs.h"
#include "FeatureReader.h"
#include "GdalFixtures.h"
#include "SheetOutline.h"

namespace sheetpick::geo {
namespace {

using Xy = std::array<double, 2>;

// How far `p` lies from the segment a..b: in a projected CRS's own units, or
// for a geographic one in metres on the ground (near enough for the few
// kilometres a segment of these lines spans).
double ToSegment(const Xy& p, const Xy& a, const Xy& b, bool geographic) {
    double kx = 1, ky = 1;
    if (geographic) {
        ky = 111'320;
        kx = ky * std::cos(p[1] * M_PI / 180);
    }
    const double ax = (a[0] - p[0]) * kx, ay = (a[1] - p[1]) * ky;
    const double dx = (b[0] - a[0]) * kx, dy = (b[1] - a[1]) * ky;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 == 0 ? 0 : std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0);
    return std::hypot(ax + t * dx, ay + t * dy);
}

// The farthest of `samples` from the line through `drawn`. Both follow the
// same path, so each sample is looked for near where the last one was found.
double Farthest(const std::vector<Xy>& samples, const std::vector<Xy>& drawn, bool geographic) {
    double worst = 0;
    size_t at = 0;
    for (const Xy& p : samples) {
        double best = 1e300;
        size_t found = at;
        for (size_t i = at; i + 1 < drawn.size() && i < at + 400; ++i) {
            const double d = ToSegment(p, drawn[i], drawn[i + 1], geographic);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        at = found;
        worst = std::max(worst, best);
    }
    return worst;
}

// The true outline: the edges of the sheets' datum every `step` arc-seconds.
std::vector<Xy> TrueOutline(CrsTransform& t, const SheetEdges& e, double step) {
    std::vector<Xy> samples;
    for (const LonLat& p : Outline(e, step))
        samples.push_back(t.Forward(p[0] / 3600, p[1] / 3600));
    return samples;
}

struct OutlineCase {
    const char* Sheet;
    const char* Target;
};

// Named by its target and the sheet's bytes in hex (code page 1251), the
// same in every build.
void PrintTo(const OutlineCase& c, std::ostream* out) {
    *out << c.Target << " of";
    for (const char* p = c.Sheet; *p; ++p)
        *out << ' ' << std::hex << static_cast<int>(static_cast<unsigned char>(*p)) << std::dec;
}

class OutlineInto : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineInto, StaysWithinATenthOfAMetreOfTheTrueOutline) {
    const auto [name, target] = GetParam();
    const IssuedSheet sheet = ParseIssued(name);
    CrsTransform t(ResolveSheetCrs(DefaultSheetCrs), ResolveCrs(target));
    const SheetEdges edges = DrawnBounds(sheet);
    const double step = std::min(10.0, (edges.North - edges.South) / 8);
    const auto truth = TrueOutline(t, edges, step);

    const auto drawn = Outline(t, sheet);
    EXPECT_LE(Farthest(truth, drawn, t.TargetGeographic()), OutlineTolerance)
        << name << " " << target;

    // The outline kept in the sheets' datum (a vertex every minute), whose
    // vertices alone are moved, as ST_Transform or ogr2ogr move them.
    std::vector<Xy> moved;
    for (const LonLat& p : Outline(sheet))
        moved.push_back(t.Forward(p[0] / 3600, p[1] / 3600));
    EXPECT_LE(Farthest(truth, moved, t.TargetGeographic()), OutlineTolerance)
        << name << " " << target;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, OutlineInto,
    testing::Values(OutlineCase{"N-37", "EPSG:28407"}, OutlineCase{"N-37-\xC0", "EPSG:28407"},
                    OutlineCase{"N-37-II", "EPSG:28407"}, OutlineCase{"N-37-4", "EPSG:28407"},
                    OutlineCase{"N-37-4-\xC2-\xE0-4", "EPSG:28407"},
                    OutlineCase{"N-37", "EPSG:32637"}, OutlineCase{"N-37", "EPSG:3857"},
                    OutlineCase{"N-37", "EPSG:3576"}, OutlineCase{"P-47, 48", "EPSG:3576"},
                    OutlineCase{"P-47, 48", "EPSG:28416"}, OutlineCase{"S-37, 38", "EPSG:3576"},
                    OutlineCase{"N-37", "EPSG:4326"}),
    [](const testing::TestParamInfo<OutlineCase>& info) {
        // "N_37_4_V_a_4_into_EPSG_28407_4": letters and digits only.
        std::string name;
        for (const char c : std::string(info.param.Sheet) + " into " + info.param.Target) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (std::isalnum(u))
                name += c;
            else if (u >= 0xC0)
                name += static_cast<char>('A' + (u - 0xC0) % 26);  // a letter of code page 1251
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        return name + "_" + std::to_string(info.index);
    });

TEST(Outline, IntoAProjectionNeedsFewerVerticesThanInTheSheetsDatum) {
    const IssuedSheet sheet = ParseIssued("N-37-4");
    CrsTransform gk(ResolveSheetCrs(DefaultSheetCrs), ResolveCrs("EPSG:28407"));
    CrsTransform same(ResolveSheetCrs(DefaultSheetCrs), ResolveSheetCrs(DefaultSheetCrs));
    const auto projected = Outline(gk, sheet);
    const auto kept = Outline(same, sheet);
    EXPECT_EQ(kept.size(), OutlineVertexCount(DrawnBounds(sheet)));
    EXPECT_LT(projected.size(), kept.size());
    EXPECT_GT(projected.size(), 5u);  // parallels bend in a transverse Mercator zone
    EXPECT_EQ(projected.front(), projected.back());
}

TEST(Outline, KeepsTheEastEdgeOfASheetOnTheAntimeridianAt180Degrees) {
    CrsTransform same(ResolveSheetCrs(DefaultSheetCrs), ResolveSheetCrs(DefaultSheetCrs));
    for (const auto& [lon, lat] : Outline(same, SheetId::Parse("N-60")))
        EXPECT_TRUE(lon >= 174 && lon <= 180) << lon;
    CrsTransform wgs(ResolveSheetCrs(DefaultSheetCrs), ResolveCrs(Wgs84));
    const auto ring = Outline(wgs, SheetId::Parse("N-60"));
    for (size_t i = 1; i < ring.size(); ++i)
        EXPECT_LT(std::fabs(ring[i][0] - ring[i - 1][0]), 1.0);  // no jump to -180
}

// Edges drawn in a projection are straight there: a block of 400 km by 20 km
// in Gauss-Kruger zone 7 given by its four corners chooses what the same block
// does with a vertex every 100 m.
TEST(ProjectedEdges, AreStraightInTheirOwnCrs) {
    fixtures::ScratchFolder folder;
    const std::string corners = folder / "corners.gpkg";
    const double south = 6'170'000, north = 6'190'000, west = 7'300'000, east = 7'700'000;
    {
        auto ds = fixtures::Create("GPKG", corners);
        fixtures::AddLayer(*ds, "block", 28407, wkbPolygon,
                           {{"b",
                             "POLYGON ((7300000 6170000,7700000 6170000,7700000 6190000,"
                             "7300000 6190000,7300000 6170000))"}});
    }
    // The reference: the block's edges every 100 m, each vertex taken by PROJ
    // and joined straight in longitude and latitude.
    CrsTransform t(ResolveCrs("EPSG:28407"), ResolveSheetCrs(DefaultSheetCrs));
    AreaPolygon reference;
    const Xy ring[5] = {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
    for (int k = 0; k < 4; ++k) {
        const double length = std::hypot(ring[k + 1][0] - ring[k][0], ring[k + 1][1] - ring[k][1]);
        const int n = static_cast<int>(length / 100);
        for (int i = 0; i < n; ++i) {
            const double f = static_cast<double>(i) / n;
            const auto [lon, lat] = t.Forward(ring[k][0] + (ring[k + 1][0] - ring[k][0]) * f,
                                              ring[k][1] + (ring[k + 1][1] - ring[k][1]) * f);
            reference.Outer.push_back({lat * 3600, lon * 3600});
        }
    }
    auto source = FeatureSource::Open(corners, {});
    ASSERT_TRUE(source);
    std::vector<Feature> read;
    source->ForEach([&](const Feature& f) { read.push_back(f); });
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].Areas.size(), 1u);
    EXPECT_GT(read[0].Areas[0].Outer.size(), 100u);

    const ChoiceOptions tenK{.Scales = ScaleSet{1u << 6}};
    Choice fromCorners(tenK), fromReference(tenK);
    fromCorners.AddAreas(read[0].Areas);
    fromReference.AddArea(reference);
    const auto a = fromCorners.Sheets(6), b = fromReference.Sheets(6);
    EXPECT_EQ(std::vector(a.begin(), a.end()), std::vector(b.begin(), b.end()));
    EXPECT_GT(a.size(), 500u);
}

// A typed box: its edges straight in the typed CRS, within a tenth of a metre.
TEST(ProjectedEdges, TypedBoxesFollowTheirEdges) {
    TypedCoordinates gk("EPSG:28407", DefaultSheetCrs);
    const auto box = gk.Box(6'170'000, 7'300'000, 6'190'000, 7'700'000);
    CrsTransform t(ResolveCrs("EPSG:28407"), ResolveSheetCrs(DefaultSheetCrs));
    std::vector<Xy> drawn, samples;
    for (const LatLon& p : box)
        drawn.push_back({p.Lon / 3600, p.Lat / 3600});
    drawn.push_back(drawn.front());
    for (double e = 7'300'000; e <= 7'700'000; e += 50)
        samples.push_back(t.Forward(e, 6'170'000));
    EXPECT_LE(Farthest(samples, drawn, true), OutlineTolerance);
    // The chord alone would miss the middle of the south edge by kilometres.
    EXPECT_GT(box.size(), 8u);
}

TEST(GaussKruger, ZonesOfSixDegreesFromGreenwich) {
    struct Case {
        double Lon;
        int Zone;
    } cases[] = {{0, 1},      {5.999, 1}, {6, 2},       {37.6, 7}, {-0.5, 60},
                 {179.9, 30}, {180, 31},  {-179.9, 31}, {360, 1},  {-360, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(GaussKrugerZone(c.Lon), c.Zone) << c.Lon;
    EXPECT_EQ(GaussKrugerZone(SheetId::Parse("N-37").Bounds()), 7);
    EXPECT_EQ(GaussKrugerCrs(7), "EPSG:28407");
    EXPECT_THROW(GaussKrugerCrs(1), GeoError);
    EXPECT_THROW(GaussKrugerCrs(33), GeoError);
    // Every zone with a code is one PROJ knows.
    for (int zone = FirstGaussKrugerZone; zone <= LastGaussKrugerZone; ++zone)
        EXPECT_NO_THROW(ResolveCrs(GaussKrugerCrs(zone))) << zone;
}

}  // namespace
}  // namespace sheetpick::geo
