// The choice (library/Choice.h): seeded random segments held to the
// independent reference (ReferenceChoice.h) at every scale, in the plane and
// on the sphere; edge cases worked by hand; the edge tolerance; bad input;
// the union of choices; the listing order and its key; names as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Choice.h"
#include "CodePage.h"
#include "Formatting.h"
#include "RandomSegments.h"
#include "ReferenceChoice.h"
#include "TestLists.h"

using namespace sheetpick;
using reference::Degree;
using reference::LatticePoint;
using reference::LatticeSegment;
using reference::Pole;
using reference::SegmentPlace;

namespace {

// Arc-seconds of degrees, minutes and seconds, exactly.
constexpr double Deg(int degrees, int minutes = 0, double seconds = 0) {
    return degrees * 3600.0 + minutes * 60.0 + seconds;
}

LatLon InSeconds(const LatticePoint& p) {
    return {static_cast<double>(p.Lat) / UnitsPerSecond,
            static_cast<double>(p.Lon) / UnitsPerSecond};
}

std::vector<SheetId> Sorted(std::span<const SheetId> sheets) {
    std::vector<SheetId> sorted(sheets.begin(), sheets.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Marked names in UTF-8, for messages and for comparing with the tables.
std::vector<std::string> Names(std::span<const SheetId> sheets) {
    std::vector<std::string> names;
    for (const SheetId& sheet : sheets)
        names.push_back(Utf8FromCp1251(sheet.MarkedName()));
    return names;
}

std::string Listed(const std::vector<SheetId>& sheets) {
    std::string text;
    for (const std::string& name : Names(sheets))
        text += " " + name;
    return text.empty() ? " (none)" : text;
}

// The sheets of `a` that are not in `b`, both sorted.
std::vector<SheetId> Minus(const std::vector<SheetId>& a, const std::vector<SheetId>& b) {
    std::vector<SheetId> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

ScaleSet ScalesUpTo(int finest) {
    return {static_cast<uint16_t>((1u << (finest + 1)) - 1)};
}

// Where random segments are drawn, what kind, and which scales are checked.
struct RandomCase {
    const char* What;
    SegmentPlace Place;
    int Count;
    int FinestScale;
};

constexpr int64_t Second = UnitsPerSecond;
const RandomCase RandomCases[] = {
    {"short, anywhere, longitudes beyond a turn",
     {-Pole, Pole, -360 * Degree, 540 * Degree, 1'500 * Second, 2'000 * Second},
     800,
     8},
    {"medium",
     {-80 * Degree, 80 * Degree, -180 * Degree, 180 * Degree, 3 * Degree, 3 * Degree},
     150,
     6},
    {"long",
     {-85 * Degree, 85 * Degree, -180 * Degree, 180 * Degree, 80 * Degree, 170 * Degree},
     40,
     3},
    {"short, near the equator",
     {-1'000 * Second, 1'000 * Second, -180 * Degree, 180 * Degree, 1'500 * Second, 2'000 * Second},
     500,
     8},
    {"across the equator",
     {-2 * Degree, 2 * Degree, 30 * Degree, 40 * Degree, 4 * Degree, 2 * Degree},
     150,
     6},
    {"short, near the north pole",
     {88 * Degree, Pole, -180 * Degree, 180 * Degree, 1'500 * Second, 2'000 * Second},
     300,
     8},
    {"near the south pole",
     {-Pole, -87 * Degree, -180 * Degree, 180 * Degree, 2 * Degree, 90 * Degree},
     150,
     6},
    {"short, across the 180th meridian",
     {-60 * Degree, 60 * Degree, 179 * Degree + 3000 * Second, 180 * Degree + 600 * Second,
      1'500 * Second, 2'000 * Second},
     400,
     8},
    {"across the 180th meridian",
     {-80 * Degree, 80 * Degree, 170 * Degree, 190 * Degree, 10 * Degree, 30 * Degree},
     60,
     4},
};

// Reports a difference in detail a few times, then only counts it.
struct Mismatches {
    int Count = 0;
    void Report(const std::string& what, int scale, const std::vector<SheetId>& missing,
                const std::vector<SheetId>& extra) {
        if (missing.empty() && extra.empty())
            return;
        if (++Count <= 10)
            ADD_FAILURE() << what << " at " << Scales[scale].Title
                          << "\n  missing:" << Listed(missing) << "\n  extra:" << Listed(extra);
    }
};

TEST(Choice, SegmentsInThePlaneChooseTheSheetsTheyMeet) {
    reference::RandomSegments random(0x51ee7);
    Mismatches mismatches;
    for (const RandomCase& c : RandomCases) {
        SCOPED_TRACE(c.What);
        for (int i = 0; i < c.Count; ++i) {
            const LatticeSegment s = random.Next(c.Place);
            Choice choice({.Scales = ScalesUpTo(c.FinestScale)});
            choice.AddSegment(InSeconds(s.From), InSeconds(s.To));
            for (int scale = 0; scale <= c.FinestScale; ++scale) {
                const auto got = Sorted(choice.Sheets(scale));
                const auto want = reference::PlaneSheets(scale, s.From, s.To);
                mismatches.Report(reference::Describe(s), scale, Minus(want, got),
                                  Minus(got, want));
            }
        }
    }
    EXPECT_EQ(mismatches.Count, 0);
}

// Ends off the lattice: a segment through a lattice point of a random
// segment (often a sheet's corner or edge), as far again beyond it, and the
// same segment with one end moved 2^-30" to either side, so that it passes
// the point by less than a billionth of a second.
TEST(Choice, SegmentsInThePlaneOffTheLatticeChooseTheSheetsTheyMeet) {
    constexpr int Fine = 39;  // ends in 2^-39 of a grid unit, 2^-40"
    const auto seconds = [](int64_t fine) {
        return std::ldexp(static_cast<double>(fine), -(Fine + 1));  // exact: under 53 bits
    };
    reference::RandomSegments random(0x0ff1a7);
    Mismatches mismatches;
    for (const RandomCase& c : RandomCases) {
        SCOPED_TRACE(c.What);
        for (int i = 0; i < c.Count; ++i) {
            const LatticeSegment s = random.Next(c.Place);
            const int64_t t = random.Whole(1, 1024);  // in 1024ths of the segment
            const int64_t dLat = (s.To.Lat - s.From.Lat) * t << (Fine - 10);
            const int64_t dLon = (s.To.Lon - s.From.Lon) * t << (Fine - 10);
            const LatticePoint through{s.From.Lat << Fine, s.From.Lon << Fine};
            const LatticePoint a{through.Lat - dLat, through.Lon - dLon};
            const LatticePoint b{through.Lat + dLat + (random.Whole(-1, 1) << 10),
                                 through.Lon + dLon};
            if (std::max(std::abs(a.Lat), std::abs(b.Lat)) > Pole << Fine)
                continue;
            Choice choice({.Scales = ScalesUpTo(c.FinestScale), .Tolerance = 0});
            choice.AddSegment({seconds(a.Lat), seconds(a.Lon)}, {seconds(b.Lat), seconds(b.Lon)});
            for (int scale = 0; scale <= c.FinestScale; ++scale) {
                const auto got = Sorted(choice.Sheets(scale));
                const auto want = reference::PlaneSheets(scale, a, b, Fine);
                const std::string what = "segment (lat, lon) " + PlainNumber(seconds(a.Lat)) + " " +
                                         PlainNumber(seconds(a.Lon)) + " to " +
                                         PlainNumber(seconds(b.Lat)) + " " +
                                         PlainNumber(seconds(b.Lon));
                mismatches.Report(what, scale, Minus(want, got), Minus(got, want));
            }
        }
    }
    EXPECT_EQ(mismatches.Count, 0);
}

TEST(Choice, SegmentsOnTheSphereChooseTheSheetsTheyMeet) {
    reference::RandomSegments random(0x5fe4e);
    Mismatches mismatches;
    for (const RandomCase& c : RandomCases) {
        SCOPED_TRACE(c.What);
        for (int i = 0; i < c.Count; ++i) {
            const LatticeSegment s = random.Next(c.Place, Pole - 1);
            const LatLon from{random.OffLattice(s.From.Lat), random.OffLattice(s.From.Lon)};
            const LatLon to{random.OffLattice(s.To.Lat), random.OffLattice(s.To.Lon)};
            Choice choice({.Scales = ScalesUpTo(c.FinestScale), .Sphere = true});
            choice.AddSegment(from, to);
            for (int scale = 0; scale <= c.FinestScale; ++scale) {
                const auto got = Sorted(choice.Sheets(scale));
                const auto want = reference::SphereSheets(scale, from, to);
                const std::string what = "arc (lat, lon) " + PlainNumber(from.Lat) + " " +
                                         PlainNumber(from.Lon) + " to " + PlainNumber(to.Lat) +
                                         " " + PlainNumber(to.Lon);
                mismatches.Report(what, scale, Minus(want.Must, got), Minus(got, want.May));
            }
        }
    }
    EXPECT_EQ(mismatches.Count, 0);
}

// Cases worked out by hand from the sheets' edges. Around Moscow, N-37 is
// 52..56 degrees N and 36..42 degrees E; its 1:100 000 sheets are 20' high
// and 30' wide, numbered 1..144 row by row from the north-west.
struct HandCase {
    const char* What;
    std::vector<LatLon> Route;  // a point, a segment or a route
    bool Sphere;
    int Scale;
    std::vector<const char*> Expected;  // marked names, UTF-8, in listing order
};

const HandCase HandCases[] = {
    {"a point inside a sheet", {{Deg(55, 10), Deg(37, 6)}}, false, 3, {"N-37-27"}},
    {"a point on a parallel edge", {{Deg(55), Deg(37, 6)}}, false, 3, {"N-37-39", "N-37-27"}},
    {"a point on a meridian edge", {{Deg(55, 10), Deg(37, 30)}}, false, 3, {"N-37-27", "N-37-28"}},
    {"a point on a corner",
     {{Deg(55), Deg(37, 30)}},
     false,
     3,
     {"N-37-39", "N-37-27", "N-37-40", "N-37-28"}},
    {"a corner of four 1:1 000 000 sheets",
     {{Deg(56), Deg(36)}},
     false,
     0,
     {"N-36", "N-37", "O-36", "O-37"}},
    {"a point past a whole turn", {{Deg(55, 10), Deg(397, 6)}}, false, 3, {"N-37-27"}},
    // Row W runs from 88 to 92 degrees: at 1:1 000 000 the pole lies inside
    // it, at 1:100 000 on the edge between rows 5 and 6 of W-37.
    {"a point at the pole", {{Deg(90), Deg(37, 6)}}, false, 0, {"W-37"}},
    {"a point at the pole, on an edge", {{Deg(90), Deg(37, 6)}}, false, 3, {"W-37-75", "W-37-63"}},
    {"a segment up to the pole",
     {{Deg(89, 50), Deg(37, 6)}, {Deg(90), Deg(37, 18)}},
     false,
     3,
     {"W-37-75", "W-37-63"}},
    {"a segment up to the pole, on the sphere",
     {{Deg(89, 50), Deg(37, 6)}, {Deg(89, 59), Deg(37, 18)}},
     true,
     3,
     {"W-37-75"}},
    {"a point on the equator", {{0, Deg(37, 6)}}, false, 0, {"A-37", "A-37 (Ю.П.)"}},
    {"a point on the equator and a zone edge",
     {{0, Deg(36)}},
     false,
     0,
     {"A-36", "A-36 (Ю.П.)", "A-37", "A-37 (Ю.П.)"}},
    {"along the equator",
     {{0, Deg(37, 6)}, {0, Deg(37, 54)}},
     false,
     3,
     {"A-37-135", "A-37-135 (Ю.П.)", "A-37-136", "A-37-136 (Ю.П.)"}},
    {"along the equator, on the sphere",
     {{0, Deg(37, 6)}, {0, Deg(37, 54)}},
     true,
     3,
     {"A-37-135", "A-37-135 (Ю.П.)", "A-37-136", "A-37-136 (Ю.П.)"}},
    {"from the equator northward",
     {{0, Deg(37, 6)}, {Deg(0, 10), Deg(37, 12)}},
     false,
     3,
     {"A-37-135", "A-37-135 (Ю.П.)"}},
    {"from the equator southward, on the sphere",
     {{0, Deg(37, 6)}, {-Deg(0, 10), Deg(37, 12)}},
     true,
     3,
     {"A-37-135", "A-37-135 (Ю.П.)"}},
    // It crosses the equator at 37 degrees 30', the edge between columns 2
    // and 3, so both columns' sheets on either side of the equator.
    {"across the equator",
     {{-Deg(0, 30), Deg(37, 6)}, {Deg(0, 30), Deg(37, 54)}},
     false,
     3,
     {"A-37-135", "A-37-135 (Ю.П.)", "A-37-123 (Ю.П.)", "A-37-136", "A-37-136 (Ю.П.)", "A-37-124"}},
    // Ending on a parallel edge, the segment touches the sheet below it.
    {"down to a parallel edge",
     {{Deg(55, 10), Deg(37, 6)}, {Deg(55), Deg(37, 18)}},
     false,
     3,
     {"N-37-39", "N-37-27"}},
    {"up from a parallel edge",
     {{Deg(55), Deg(37, 6)}, {Deg(55, 10), Deg(37, 18)}},
     false,
     3,
     {"N-37-39", "N-37-27"}},
    {"along a parallel edge",
     {{Deg(55), Deg(36, 54)}, {Deg(55), Deg(38, 6)}},
     false,
     3,
     {"N-37-38", "N-37-26", "N-37-39", "N-37-27", "N-37-40", "N-37-28", "N-37-41", "N-37-29"}},
    // The arc bulges north of the parallel (by about 5"): the sheets south
    // of it only where its ends touch them.
    {"along a parallel edge, on the sphere",
     {{Deg(55), Deg(36, 54)}, {Deg(55), Deg(38, 6)}},
     true,
     3,
     {"N-37-38", "N-37-26", "N-37-27", "N-37-28", "N-37-41", "N-37-29"}},
    // The short way across the 180th meridian, through the corner at 60 degrees 40'.
    {"through a corner on the 180th meridian",
     {{Deg(60, 30), Deg(179, 50)}, {Deg(60, 50), -Deg(179, 50)}},
     false,
     3,
     {"P-1-121", "P-1-109", "P-60-132", "P-60-120"}},
    {"the same, written past 180 degrees",
     {{Deg(60, 30), Deg(179, 50)}, {Deg(60, 50), Deg(180, 10)}},
     false,
     3,
     {"P-1-121", "P-1-109", "P-60-132", "P-60-120"}},
    {"a route of three legs",
     {{Deg(55, 10), Deg(37, 6)},
      {Deg(55, 10), Deg(37, 24)},
      {Deg(55, 30), Deg(37, 24)},
      {Deg(55, 30), Deg(37, 36)}},
     false,
     3,
     {"N-37-27", "N-37-15", "N-37-16"}},
};

TEST(Choice, HandWorkedCases) {
    for (const HandCase& c : HandCases) {
        SCOPED_TRACE(c.What);
        Choice choice(
            {.Scales = ScaleSet{static_cast<uint16_t>(1u << c.Scale)}, .Sphere = c.Sphere});
        choice.AddRoute(c.Route);
        EXPECT_EQ(Names(choice.Sheets(c.Scale)),
                  std::vector<std::string>(c.Expected.begin(), c.Expected.end()));
    }
}

TEST(Choice, AlongAMeridianEdgeBothColumnsAtEveryScaleWhereItIsAnEdge) {
    // 37 degrees 30' E from 55 to 55 degrees 30' N. 37 degrees 30' is an edge
    // from 1:100 000 down. Rows that meet the stretch, touching ones included
    // (55 degrees is an edge from 1:100 000 down, 55 degrees 30' from 1:50 000):
    const int rows[SheetScaleCount] = {1, 1, 2, 3, 5, 8, 14, 26, 74};
    const std::vector<std::string> coarse[] = {
        {"N-37"},
        {"N-37-А"},
        {"N-37-VIII", "N-37-II"},
        {"N-37-39", "N-37-27", "N-37-40", "N-37-28", "N-37-15", "N-37-16"}};
    for (const bool sphere : {false, true})
        for (const bool northward : {true, false}) {
            SCOPED_TRACE(std::string(sphere ? "sphere" : "plane") +
                         (northward ? " north" : " south"));
            const LatLon south{Deg(55), Deg(37, 30)}, north{Deg(55, 30), Deg(37, 30)};
            Choice choice({.Scales = AllScales, .Sphere = sphere});
            choice.AddSegment(northward ? south : north, northward ? north : south);
            for (int scale = 0; scale < SheetScaleCount; ++scale) {
                SCOPED_TRACE(Scales[scale].Title);
                const auto sheets = choice.Sheets(scale);
                const int columns = scale >= 3 ? 2 : 1;
                EXPECT_EQ(sheets.size(), static_cast<size_t>(rows[scale] * columns));
                if (scale < 4) {
                    EXPECT_EQ(Names(sheets), coarse[scale]);
                }
                for (const SheetId& sheet : sheets) {
                    const SheetEdges edges = sheet.Bounds();
                    EXPECT_TRUE(scale < 3 || edges.West == Deg(37, 30) ||
                                edges.East == Deg(37, 30));
                }
            }
        }
}

// Ends half a turn apart: their great circle runs over the pole nearer to
// both, up one end's meridian and down the other's; the pole, where every
// meridian meets, is taken at the longitudes the leg runs east across.
TEST(Choice, HalfATurnApartOnTheSphereRunsOverTheNearerPole) {
    for (const bool south : {false, true}) {
        SCOPED_TRACE(south ? "south" : "north");
        const double sign = south ? -1 : 1;
        Choice choice({.Scales = ScaleSet{1}, .Sphere = true});
        choice.AddSegment({sign * Deg(80, 30), Deg(10)}, {sign * Deg(81), -Deg(170)});
        std::vector<std::string> expected;
        const std::string mark = south ? " (Ю.П.)" : "";
        for (const char* row : {"U", "V"})
            for (const char* zone : {"2", "32"})
                expected.push_back(std::string(row) + "-" + zone + mark);
        for (const int zone : {1, 2})
            expected.push_back("W-" + std::to_string(zone) + mark);
        for (int zone = 32; zone <= 60; ++zone)
            expected.push_back("W-" + std::to_string(zone) + mark);
        EXPECT_EQ(Names(choice.Sheets(0)), expected);
    }
}

TEST(Choice, BoxAcrossThe180thMeridianIsIssuedInPairs) {
    for (const double east : {Deg(185), -Deg(175)}) {
        Choice choice({.Scales = ScaleSet{1}});
        choice.AddBox(Deg(60), Deg(175), Deg(64), east);
        EXPECT_EQ(Names(choice.Sheets(0)), (std::vector<std::string>{"P-1", "P-60"}));
        EXPECT_EQ(WrittenNames(choice.Issued(0), true), Cp1251({"P-1, 2", "P-59, 60"}));
    }
}

// N-37-4 (55 degrees 40' .. 56 degrees N, 37 degrees 30' .. 38 degrees E)
// with each edge one step of a double outside, as an outline that went
// through degrees (55.666666666666657 * 3600) or a projection and back.
TEST(Choice, OutlineOffByAHairChoosesItsSheetWithinTheTolerance) {
    const double south = 55.666666666666657 * 3600;
    ASSERT_EQ(south, std::nextafter(Deg(55, 40), 0.0));
    const double north = std::nextafter(Deg(56), HUGE_VAL);
    const double west = std::nextafter(Deg(37, 30), 0.0), east = std::nextafter(Deg(38), HUGE_VAL);
    const AreaPolygon outline{{{south, west}, {south, east}, {north, east}, {north, west}}, {}};

    Choice tolerant({.Scales = ScaleSet{(1u << 3) | (1u << 6)}});
    tolerant.AddArea(outline);
    EXPECT_EQ(Names(tolerant.Sheets(3)), std::vector<std::string>{"N-37-4"});
    EXPECT_EQ(tolerant.Sheets(6).size(), 64u);  // 8 x 8 sheets of 1:10 000 in it
    for (const SheetId& sheet : tolerant.Sheets(6))
        EXPECT_EQ(Utf8FromCp1251(sheet.Parent(3).Name()), "N-37-4");

    Choice exact({.Scales = ScaleSet{1u << 3}, .Tolerance = 0});
    exact.AddArea(outline);
    EXPECT_EQ(Names(exact.Sheets(3)),
              (std::vector<std::string>{"N-37-15", "N-37-3", "N-37-16", "N-37-4", "N-37-17",
                                        "N-37-5", "O-37-135", "O-37-136", "O-37-137"}));
}

TEST(Choice, BadInputIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tooFar = Deg(91);  // 327 600"
    const LatLon good{Deg(55, 10), Deg(37, 6)}, good2{Deg(56, 10), Deg(38, 6)};
    const std::vector<LatLon> route{good, good2, {tooFar, Deg(39)}};
    const AreaPolygon area{{good, good2, {tooFar, Deg(36)}}, {}};
    const struct {
        const char* What;
        std::function<void(Choice&)> Add;
        const char* Quoted;  // in the message, or nullptr
    } cases[] = {
        {"a point that is not a number",
         [&](Choice& c) {
             c.AddPoint({nan, 0});
         },
         "nan"},
        {"a point at 91 degrees",
         [&](Choice& c) {
             c.AddPoint({tooFar, 0});
         },
         "327600"},
        {"a segment's far end",
         [&](Choice& c) {
             c.AddSegment(good, {0, nan});
         },
         "nan"},
        {"a route's last vertex", [&](Choice& c) { c.AddRoute(route); }, "327600"},
        {"an area's vertex", [&](Choice& c) { c.AddArea(area); }, nullptr},
        {"a box upside down", [&](Choice& c) { c.AddBox(Deg(56), Deg(37), Deg(55), Deg(38)); },
         nullptr},
        {"a box edge that is not a number",
         [&](Choice& c) { c.AddBox(nan, Deg(37), Deg(55), Deg(38)); }, nullptr},
    };
    Choice choice({.Scales = AllScales});
    choice.AddSegment({-Deg(0, 30), Deg(37, 6)}, {Deg(0, 30), Deg(37, 54)});
    std::vector<std::vector<SheetId>> before;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        before.emplace_back(choice.Sheets(scale).begin(), choice.Sheets(scale).end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Add(choice);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            if (c.Quoted) {
                EXPECT_NE(std::string(e.what()).find(c.Quoted), std::string::npos) << e.what();
            }
        }
        for (int scale = 0; scale < SheetScaleCount; ++scale)
            EXPECT_EQ(Names(choice.Sheets(scale)), Names(before[scale])) << Scales[scale].Title;
    }
}

TEST(Choice, AddJoinsTheSheetsOfTheScalesBothAskFor) {
    reference::RandomSegments random(0xadd);
    const SegmentPlace place{-2 * Degree, 2 * Degree, 30 * Degree, 40 * Degree, Degree, Degree};
    Choice first({.Scales = ScalesUpTo(6)}), second({.Scales = ScalesUpTo(6)}),
        both({.Scales = ScalesUpTo(6)});
    for (int i = 0; i < 40; ++i) {
        const LatticeSegment s = random.Next(place);
        (i % 2 ? first : second).AddSegment(InSeconds(s.From), InSeconds(s.To));
        both.AddSegment(InSeconds(s.From), InSeconds(s.To));
    }
    Choice joined = first;
    joined.Add(second);
    for (int scale = 0; scale <= 6; ++scale)
        EXPECT_EQ(Names(joined.Sheets(scale)), Names(both.Sheets(scale))) << Scales[scale].Title;

    // Only the scales the receiving choice asks for, and of them only those
    // the other holds.
    Choice coarse({.Scales = ScaleSet{(1u << 0) | (1u << 3)}});
    coarse.AddPoint({Deg(55, 10), Deg(37, 6)});
    Choice fine({.Scales = ScaleSet{(1u << 3) | (1u << 6)}});
    fine.AddPoint({Deg(55, 10), Deg(37, 36)});
    coarse.Add(fine);
    EXPECT_EQ(Names(coarse.Sheets(0)), std::vector<std::string>{"N-37"});
    EXPECT_EQ(Names(coarse.Sheets(3)), (std::vector<std::string>{"N-37-27", "N-37-28"}));
    EXPECT_TRUE(coarse.Sheets(6).empty());
}

// The listing order as it was first defined, pair by pair: by the
// 1:1 000 000 sheet (row from the equator, then zone from 180 degrees west),
// then at each finer scale down to the sheets' own, by the column from the
// west and then the row from the equator of the sheets that hold them; a
// northern sheet before its southern namesake.
bool ListedBeforeByDefinition(const SheetId& a, const SheetId& b) {
    const SheetId p = a.Parent(0), q = b.Parent(0);
    if (p.Row() != q.Row())
        return p.Row() < q.Row();
    if (p.Column() != q.Column())
        return p.Column() < q.Column();
    for (int scale = 1; scale <= a.Scale(); ++scale) {
        const SheetId s = a.Parent(scale), t = b.Parent(scale);
        if (s.Column() != t.Column())
            return s.Column() < t.Column();
        if (s.Row() != t.Row())
            return s.Row() < t.Row();
    }
    return !a.Southern() && b.Southern();
}

TEST(Choice, ListingKeysFollowTheListingOrderAndGiveTheSheetBack) {
    reference::RandomSegments random(0x11571);
    const auto anywhere = [&](int scale) {
        return SheetId::At(scale, static_cast<int32_t>(random.Whole(0, ColumnsOf(scale) - 1)),
                           static_cast<int32_t>(random.Whole(0, RowsOf(scale) - 1)),
                           random.Whole(0, 1));
    };
    // A sheet in the same sheet of a random coarser scale as `a`: close pairs
    // decide the order at the finer scales.
    const auto near = [&](const SheetId& a) {
        const SheetId holder = a.Parent(static_cast<int>(random.Whole(0, a.Scale())));
        const int32_t across = holder.Rule().Width / a.Rule().Width;
        const int32_t up = holder.Rule().Height / a.Rule().Height;
        return SheetId::At(
            a.Scale(), holder.Column() * across + static_cast<int32_t>(random.Whole(0, across - 1)),
            holder.Row() * up + static_cast<int32_t>(random.Whole(0, up - 1)), random.Whole(0, 1));
    };
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        SCOPED_TRACE(Scales[scale].Title);
        for (int i = 0; i < 3'000; ++i) {
            const SheetId a = anywhere(scale);
            ASSERT_EQ(SheetId::FromListingKey(scale, a.ListingKey()), a) << a.MarkedName();
            // The key of each sheet holding it, from its own key alone.
            for (int coarser = 0; coarser <= scale; ++coarser)
                ASSERT_EQ(SheetId::ParentKey(a.ListingKey(), coarser),
                          a.Parent(coarser).ListingKey())
                    << a.MarkedName() << " in " << Scales[coarser].Title;
            for (const SheetId& b : {anywhere(scale), near(a), near(a)}) {
                const bool before = ListedBeforeByDefinition(a, b);
                ASSERT_EQ(a.ListingKey() < b.ListingKey(), before)
                    << a.MarkedName() << " " << b.MarkedName();
                ASSERT_EQ(a.ListedBefore(b), before) << a.MarkedName() << " " << b.MarkedName();
            }
        }
    }
}

TEST(Choice, SheetsComeInTheListingOrderEachOnce) {
    reference::RandomSegments random(0x0de7);
    const SegmentPlace place{-Degree,      Degree,         179 * Degree,
                             181 * Degree, 3'000 * Second, 3'000 * Second};
    Choice choice({.Scales = AllScales});
    for (int i = 0; i < 30; ++i) {
        const LatticeSegment s = random.Next(place);
        choice.AddSegment(InSeconds(s.From), InSeconds(s.To));
    }
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        const auto sheets = choice.Sheets(scale);
        ASSERT_GT(sheets.size(), 1u);
        for (size_t i = 1; i < sheets.size(); ++i)
            ASSERT_TRUE(ListedBeforeByDefinition(sheets[i - 1], sheets[i]))
                << Scales[scale].Title << ": " << sheets[i - 1].MarkedName() << " "
                << sheets[i].MarkedName();
    }
}

TEST(Choice, NamesAreWrittenWithOrWithoutTheSouthernMark) {
    Choice choice({.Scales = ScaleSet{1}});
    choice.AddPoint({0, Deg(37, 6)});     // A-37 and its southern namesake
    choice.AddPoint({-Deg(5), Deg(43)});  // B-38, southern only
    EXPECT_EQ(WrittenNames(choice.Sheets(0), true), Cp1251({"A-37", "A-37 (Ю.П.)", "B-38 (Ю.П.)"}));
    EXPECT_EQ(WrittenNames(choice.Sheets(0), false), Cp1251({"A-37", "B-38"}));

    Choice issued({.Scales = ScaleSet{1}});
    issued.AddBox(Deg(60), Deg(175), Deg(64), Deg(185));
    issued.AddBox(-Deg(64), Deg(175), -Deg(60), Deg(185));
    EXPECT_EQ(WrittenNames(issued.Issued(0), true),
              Cp1251({"P-1, 2", "P-1, 2 (Ю.П.)", "P-59, 60", "P-59, 60 (Ю.П.)"}));
    EXPECT_EQ(WrittenNames(issued.Issued(0), false), Cp1251({"P-1, 2", "P-59, 60"}));
}

}  // namespace
