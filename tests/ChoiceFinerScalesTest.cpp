// The choice at 1:5 000 and 1:2 000, coordinates taken exactly: points and
// segments against an exact segment-rectangle test in integers in the plane,
// against dense samples of the great circle on the sphere, nested in the
// tree's 1:10 000 sheets, and listed in the tree's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "Choice.h"
#include "LineTracer.h"
#include "PrintSheetId.h"
#include "TestLists.h"
#include "U_Nomenkl.h"

using namespace sheetpick;

namespace {

constexpr int FiveK = ScaleCount, TwoK = ScaleCount + 1;  // 1:5 000 and 1:2 000

// The choice of the segment (a point where both ends are one) at `scale`
// alone, exactly as given.
Choice ExactChoice(ScaleSet scales, int32_t projection) {
    return Choice({scales, projection == SphereProjection, 0.0});
}

std::set<SheetId> Finer(double lon1, double lat1, double lon2, double lat2, int scale,
                        int32_t projection) {
    Choice choice = ExactChoice({static_cast<uint16_t>(1u << scale)}, projection);
    if (lon1 == lon2 && lat1 == lat2)
        choice.AddPoint({lat1, lon1});
    else
        choice.AddSegment({lat1, lon1}, {lat2, lon2});
    const auto sheets = choice.Sheets(scale);
    return std::set<SheetId>(sheets.begin(), sheets.end());
}

// The tree's 1:10 000 sheets of the same segment.
std::vector<SheetId> TreeTens(double lon1, double lat1, double lon2, double lat2,
                              int32_t projection) {
    TMap_All tree;
    tree.SetProjection(projection);
    tree.AddLine(lon1, lat1, lon2, lat2);
    const ScaleLists lists = ScaleLists::Of(tree);
    std::vector<SheetId> tens;
    for (const std::string& name : lists[ScaleCount - 1])
        tens.push_back(SheetId::Parse(name));
    return tens;
}

// Exact in integers: the closed segment between two points, in half
// arc-seconds, meets the closed sheet rectangle when their boxes overlap and
// the rectangle's corners do not all lie strictly on one side of the line.
bool Meets(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t west, int64_t south,
           int64_t east, int64_t north) {
    if (std::max(x0, x1) < west || std::min(x0, x1) > east || std::max(y0, y1) < south ||
        std::min(y0, y1) > north)
        return false;
    int above = 0, below = 0;
    for (int64_t x : {west, east})
        for (int64_t y : {south, north}) {
            const int64_t side = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
            above += side > 0;
            below += side < 0;
        }
    return above < 4 && below < 4;
}

// Every sheet of `scale` that the straight segment meets, by trying each one
// near it. Half arc-seconds; longitudes east, not across 180 degrees.
std::set<SheetId> ExactPlane(int64_t lon1, int64_t lat1, int64_t lon2, int64_t lat2, int scale) {
    const int64_t w = Scales[scale].Width, h = Scales[scale].Height;
    const int64_t shift = 2 * int64_t{HalfTurn};
    const int64_t x0 = lon1 + shift, x1 = lon2 + shift;
    std::set<SheetId> found;
    for (int64_t c = std::min(x0, x1) / w - 1; c <= std::max(x0, x1) / w + 1; ++c)
        for (int64_t r = std::min(lat1, lat2) / h - 1; r <= std::max(lat1, lat2) / h + 1; ++r)
            if (r >= 0 && Meets(x0, lat1, x1, lat2, c * w, r * h, (c + 1) * w, (r + 1) * h))
                found.insert(SheetId::At(scale, static_cast<int32_t>(c), static_cast<int32_t>(r)));
    return found;
}

TEST(ChoiceFinerScales, PointsInsideOnEdgesAndOnCorners) {
    // N-37-4-(256) covers 200 400..200 475 by 136 687.5..136 800 (arc-seconds).
    const struct {
        double Lat, Lon;
        size_t Fives, Twos;
    } points[] = {
        {200'410, 136'700, 1, 1},    // inside a 1:2 000 sheet
        {200'425, 136'700, 1, 2},    // on a 1:2 000 parallel inside a 1:5 000 sheet
        {200'425, 136'725, 1, 4},    // on a 1:2 000 corner
        {200'475, 136'687.5, 4, 4},  // on a 1:5 000 corner inside a 1:10 000 sheet
        {200'400, 136'800, 4, 4},    // on the corner of four 1:100 000 sheets
        {200'437.5, 136'800, 2, 2},  // on a meridian of 1:10 000 sheets
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.Lat << " " << p.Lon);
        for (int32_t projection : {PlaneProjection, SphereProjection}) {
            const auto fives = Finer(p.Lon, p.Lat, p.Lon, p.Lat, FiveK, projection);
            const auto twos = Finer(p.Lon, p.Lat, p.Lon, p.Lat, TwoK, projection);
            EXPECT_EQ(fives.size(), p.Fives);
            EXPECT_EQ(twos.size(), p.Twos);
            EXPECT_TRUE(twos.count(SheetId::Containing(TwoK, p.Lat, p.Lon)));
            for (const SheetId& two : twos) {  // each holds the point, edges included
                const SheetEdges e = two.Bounds();
                EXPECT_TRUE(e.South <= p.Lat && p.Lat <= e.North && e.West <= p.Lon &&
                            p.Lon <= e.East)
                    << two.Name();
            }
        }
    }
}

TEST(ChoiceFinerScales, PlaneSegmentsMatchAnExactTestOfEverySheet) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int64_t> anyLat(2 * 55 * 3600, 2 * 56 * 3600),
        anyLon(2 * 37 * 3600, 2 * 38 * 3600), step(-3000, 3000), pick(0, 5);
    for (int sample = 0; sample < 300; ++sample) {
        int64_t lat1 = anyLat(random), lon1 = anyLon(random);
        int64_t lat2 = lat1 + step(random), lon2 = lon1 + step(random);
        switch (pick(random)) {  // some along the grid: on edges, through corners
            case 0:
                lat2 = lat1 = lat1 - lat1 % 50;
                break;
            case 1:
                lon2 = lon1 = lon1 - lon1 % 75;
                break;
            case 2:
                lat1 -= lat1 % 50, lon1 -= lon1 % 75, lat2 = lat1 + 150, lon2 = lon1 + 225;
                break;
            case 3:
                lon2 = lon1, lat2 = lat1;
                break;
            default:
                break;
        }
        SCOPED_TRACE(testing::Message() << lon1 << " " << lat1 << " " << lon2 << " " << lat2);
        const double a = lon1 / 2.0, b = lat1 / 2.0, c = lon2 / 2.0, d = lat2 / 2.0;
        // The choice's own 1:10 000 sheets of the segment.
        const auto tens = Finer(a, b, c, d, ScaleCount - 1, PlaneProjection);
        const std::set<SheetId> chosen(tens.begin(), tens.end());
        for (int scale : {FiveK, TwoK}) {
            const auto exact = ExactPlane(lon1, lat1, lon2, lat2, scale);
            const auto found = Finer(a, b, c, d, scale, PlaneProjection);
            // Inside the tree's 1:10 000 sheets, nothing the segment meets is
            // missed and nothing else is added.
            std::set<SheetId> inside;
            for (const SheetId& sheet : exact)
                if (chosen.count(sheet.Parent(ScaleCount - 1)))
                    inside.insert(sheet);
            EXPECT_EQ(found, inside) << Scales[scale].Title;
            // The choice takes every sheet the segment meets, on both sides
            // of a meridian of the grid it runs along too.
            EXPECT_EQ(found, exact) << Scales[scale].Title;
        }
    }
}

// Dense points along the great circle between two points (arc-seconds).
std::vector<std::pair<double, double>> GreatCircleSamples(double lon1, double lat1, double lon2,
                                                          double lat2, int count) {
    const double k = Pi / HalfTurn;
    const auto unit = [k](double lon, double lat) {
        return std::array<double, 3>{std::cos(lat * k) * std::cos(lon * k),
                                     std::cos(lat * k) * std::sin(lon * k), std::sin(lat * k)};
    };
    const auto p = unit(lon1, lat1), q = unit(lon2, lat2);
    const double omega = std::acos(std::clamp(p[0] * q[0] + p[1] * q[1] + p[2] * q[2], -1.0, 1.0));
    std::vector<std::pair<double, double>> samples;
    for (int i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double s = std::sin(omega), u = std::sin((1 - t) * omega) / s,
                     v = std::sin(t * omega) / s;
        const double x = u * p[0] + v * q[0], y = u * p[1] + v * q[1], z = u * p[2] + v * q[2];
        samples.emplace_back(std::atan2(y, x) / k, std::atan2(z, std::hypot(x, y)) / k);
    }
    return samples;
}

TEST(ChoiceFinerScales, SphereSegmentsHoldEverySampleOfTheGreatCircleAndNoMore) {
    const struct {
        double Lon1, Lat1, Lon2, Lat2;
    } segments[] = {
        {135'000, 200'400, 136'900, 201'000},          // near Moscow, north-east
        {135'100.3, 201'100.7, 136'950.1, 200'300.2},  // south-east
        {644'000, 288'000, -645'000, 289'000},         // across the 180th meridian at 80°N
        {10'000, 300'000, 14'000, 300'100},            // 83°N: the arc bulges poleward
        {36'000, 100, 37'000, 2'000},                  // near the equator
    };
    for (const auto& s : segments) {
        SCOPED_TRACE(testing::Message()
                     << s.Lon1 << " " << s.Lat1 << " " << s.Lon2 << " " << s.Lat2);
        const auto samples = GreatCircleSamples(s.Lon1, s.Lat1, s.Lon2, s.Lat2, 40'000);
        for (int scale : {FiveK, TwoK}) {
            const auto found = Finer(s.Lon1, s.Lat1, s.Lon2, s.Lat2, scale, SphereProjection);
            for (const auto& [lon, lat] : samples)
                ASSERT_TRUE(found.count(SheetId::Containing(scale, lat, lon)))
                    << lon << " " << lat << " " << SheetId::Containing(scale, lat, lon).Name();
            // Each sheet found comes within a sample's spacing of the samples.
            for (const SheetId& sheet : found) {
                const SheetEdges e = sheet.Bounds();
                const bool near = std::any_of(samples.begin(), samples.end(), [&](const auto& p) {
                    double lon = p.first;
                    if (lon < e.West - 1)
                        lon += 2 * HalfTurn;
                    return e.South - 0.5 <= p.second && p.second <= e.North + 0.5 &&
                           e.West - 0.5 <= lon && lon <= e.East + 0.5;
                });
                EXPECT_TRUE(near) << sheet.Name();
            }
        }
    }
}

TEST(ChoiceFinerScales, NestInTheTreesSheetsAndListInItsOrder) {
    const double lon1 = 135'050.25, lat1 = 200'410.5, lon2 = 136'000.75, lat2 = 201'580.25;
    for (int32_t projection : {PlaneProjection, SphereProjection}) {
        SCOPED_TRACE(projection);
        Choice choice = ExactChoice(
            {static_cast<uint16_t>((1u << FiveK) | (1u << TwoK) | (1u << (ScaleCount - 1)))},
            projection);
        choice.AddSegment({lat1, lon1}, {lat2, lon2});
        choice.AddSegment({lat1, lon1}, {lat2, lon2});  // again: nothing twice
        const auto tens = TreeTens(lon1, lat1, lon2, lat2, projection);
        std::map<SheetId, size_t> place;
        for (size_t i = 0; i < tens.size(); ++i)
            place[tens[i]] = i;
        const std::vector<SheetId> fives(choice.Sheets(FiveK).begin(), choice.Sheets(FiveK).end());
        const std::vector<SheetId> twos(choice.Sheets(TwoK).begin(), choice.Sheets(TwoK).end());
        ASSERT_FALSE(fives.empty());
        const std::set<SheetId> fiveSet(fives.begin(), fives.end());
        EXPECT_EQ(fiveSet.size(), fives.size());
        size_t last = 0;
        for (const SheetId& five : fives) {  // in the order of their 1:10 000 sheets
            ASSERT_TRUE(place.count(five.Parent(ScaleCount - 1))) << five.Name();
            EXPECT_GE(place[five.Parent(ScaleCount - 1)], last) << five.Name();
            last = place[five.Parent(ScaleCount - 1)];
        }
        for (const SheetId& two : twos)
            EXPECT_TRUE(fiveSet.count(two.Parent(FiveK))) << two.Name();
        EXPECT_TRUE(
            std::is_sorted(twos.begin(), twos.end(),
                           [](const SheetId& a, const SheetId& b) { return a.ListedBefore(b); }));
        // Every 1:10 000 sheet the segment crosses inside has finer sheets.
        std::set<SheetId> parents;
        for (const SheetId& five : fives)
            parents.insert(five.Parent(ScaleCount - 1));
        EXPECT_EQ(parents.size(), tens.size());

        EXPECT_ANY_THROW(choice.AddSegment({400'000, lon1}, {lat2, lon2}));
        EXPECT_EQ(std::vector<SheetId>(choice.Sheets(FiveK).begin(), choice.Sheets(FiveK).end()),
                  fives);
        choice.Clear();
        EXPECT_TRUE(choice.Sheets(TwoK).empty());
    }
}

TEST(ChoiceFinerScales, AcrossTheHundredEightiethMeridian) {
    const auto found = Finer(648'000 - 10, 200'410, -648'000 + 10, 200'410, TwoK, PlaneProjection);
    std::vector<std::string> names;
    for (const SheetId& sheet : found)
        names.push_back(sheet.Name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, Cp1251({"N-1-1-(241-ж)", "N-60-12-(256-и)"}));
}

}  // namespace
