// The sheet model shared by every front end: outlines, records, the size of
// a request and an input's shapes. Sizes are held to what the choice itself
// gives (never fewer; exactly for boxes and points), on cases worked by hand
// and on seeded random routes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Choice.h"
#include "CodePage.h"
#include "RequestSize.h"
#include "ScaleList.h"
#include "Shapes.h"
#include "SheetOutline.h"
#include "SheetRecord.h"

using namespace sheetpick;

namespace {

// Shapes, boxes and sheet edges are all in arc-seconds, so degrees go through here first: Deg(52)
// is 187 200, the south edge of N-37. Whole degrees stay exact in a double, which is why many
// tests below can compare with EXPECT_EQ.
constexpr double Deg(double degrees) {
    return degrees * ArcSecondsPerDegree;
}

// The first longitude is moved by whole turns until it lies within half a turn of the second. For
// -179 near 179 the gap is 358 degrees, which rounds to one turn, so the result is 181,
// deliberately outside the usual range.
TEST(SheetGrid, NearestTurnTakesTheShortWayRound) {
    struct Case {
        double Lon, Near, Expected;
    } cases[] = {
        {Deg(-179), Deg(179), Deg(181)}, {Deg(179), Deg(-179), Deg(-181)},
        {Deg(37), Deg(38), Deg(37)},     {Deg(37 + 720), Deg(38), Deg(37)},
        {Deg(-90), Deg(90), Deg(270)},  // half a turn: rounded away from zero
        {Deg(10), Deg(-350), Deg(-350)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestTurn(c.Lon, c.Near), c.Expected) << c.Lon << " near " << c.Near;
    // The third argument is the length of a turn in the caller's unit, here degrees instead of
    // arc-seconds.
    EXPECT_EQ(NearestTurn(-179.5, 179.5, 360), 180.5);
    // Folding gives a range open at -180 and closed at 180, so the two spellings of the 180th
    // meridian become one value.
    EXPECT_EQ(FoldLongitude(Deg(181)), Deg(-179));
    EXPECT_EQ(FoldLongitude(Deg(-180)), Deg(180));
}

// A lone sheet is held in the same type as a joined pair, with a Count of 1 and its plain name, so
// code for sheets as issued needs no separate path for single ones.
TEST(IssuedSheets, SinglesAreIssuedSheetsOfOne) {
    const std::vector<SheetId> sheets{SheetId::Parse("P-47"), SheetId::Parse("P-48")};
    const auto singles = Singles(sheets);
    ASSERT_EQ(singles.size(), 2u);
    EXPECT_EQ(singles[1].First, sheets[1]);
    EXPECT_EQ(singles[1].Count, 1);
    EXPECT_EQ(singles[1].Name(), "P-48");
}

TEST(SheetOutline, WalksTheEdgesOnceWithAVertexEveryMinute) {
    const SheetId sheet = SheetId::Parse("N-37-4");  // 20' by 30'
    const auto ring = Outline(sheet);
    // One step a minute gives 30 steps along each parallel and 20 along each meridian, 100 in all,
    // plus the closing vertex that repeats the first.
    ASSERT_EQ(ring.size(), 2 * (20 + 30) + 1u);
    EXPECT_EQ(ring.size(), OutlineVertexCount(sheet.Bounds()));
    EXPECT_EQ(ring.front(), ring.back());
    const SheetEdges e = sheet.Bounds();
    // Vertices are longitude first. The ring starts at the south-west corner and runs east, so the
    // corners fall at 0, 30, 30 + 20 = 50 and 50 + 30 = 80. They must equal the sheet's edges
    // exactly, or neighbouring outlines would not meet.
    EXPECT_EQ(ring[0], (LonLat{e.West, e.South}));
    EXPECT_EQ(ring[30], (LonLat{e.East, e.South}));
    EXPECT_EQ(ring[50], (LonLat{e.East, e.North}));
    EXPECT_EQ(ring[80], (LonLat{e.West, e.North}));
    // The shoelace sum is twice the signed area. It checks direction and shape together: a
    // clockwise ring would give a negative value, and a misplaced corner a different one. For this
    // sheet the area is 1800 x 1200 = 2 160 000 square arc-seconds.
    double area = 0;  // counter-clockwise: positive
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        EXPECT_LE(std::max(std::fabs(ring[i + 1][0] - ring[i][0]),
                           std::fabs(ring[i + 1][1] - ring[i][1])),
                  OutlineStep);
        area += ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1];
    }
    EXPECT_NEAR(area / 2, (e.East - e.West) * (e.North - e.South), 1e-3);
}

// Row W spans 88 to 92 degrees in the grid, so what is drawn stops at 90. South of the equator the
// edges are mirrored and swapped: the northern A-37-12 runs from 3°40' to 4°, the southern one
// from -4° to -3°40', so South stays below North. N-60 ends at 180 and N-1 begins at -180; neither
// may be folded to the other sign, or its outline would stretch round the globe.
TEST(SheetOutline, CutsAtThePolesAndKeepsItsHemisphereAndTurn) {
    struct Case {
        const char* Name;
        SheetEdges Drawn;
    } cases[] = {
        {"W-37", {Deg(88), Deg(36), Deg(90), Deg(42)}},
        {"W-37 (\xDE.\xCF.)", {Deg(-90), Deg(36), Deg(-88), Deg(42)}},
        {"A-37-12 (\xDE.\xCF.)", {Deg(-4), Deg(41.5), Deg(-(4 - 1.0 / 3)), Deg(42)}},
        {"N-60", {Deg(52), Deg(174), Deg(56), Deg(180)}},
        {"N-1", {Deg(52), Deg(-180), Deg(56), Deg(-174)}},
    };
    for (const auto& c : cases) {
        const SheetId sheet = SheetId::Parse(c.Name);
        const SheetEdges d = DrawnBounds(sheet);
        EXPECT_DOUBLE_EQ(d.South, c.Drawn.South) << c.Name;
        EXPECT_DOUBLE_EQ(d.West, c.Drawn.West) << c.Name;
        EXPECT_DOUBLE_EQ(d.North, c.Drawn.North) << c.Name;
        EXPECT_DOUBLE_EQ(d.East, c.Drawn.East) << c.Name;
        for (const auto& [lon, lat] : Outline(sheet)) {
            EXPECT_TRUE(lat >= d.South && lat <= d.North && lon >= d.West && lon <= d.East)
                << c.Name;
        }
    }
    // Sheets as issued: the joined edges.
    const auto joined = Outline(ParseIssued("P-47, 48"));
    // The pair spans 96 to 108 degrees, 12 x 60 = 720 one-minute steps, so vertex 720 is the
    // south-east corner. No vertex sequence turns back at the shared meridian, 102.
    EXPECT_EQ(joined[0], (LonLat{Deg(96), Deg(60)}));
    EXPECT_EQ(joined[12 * 60], (LonLat{Deg(108), Deg(60)}));
    // Edges whose south lies above their north are refused, and so is a step of zero, which could
    // never get round the ring.
    EXPECT_THROW(Outline(SheetEdges{1, 0, 0, 1}), std::invalid_argument);
    EXPECT_THROW(Outline(SheetId::Parse("N-37"), 0), std::invalid_argument);
}

// The sets drop duplicates, so sizes equal to the field count prove that no two fields share a
// name or a short name. The field constants are indexes into SheetFields, so reordering one
// without the other breaks the last two checks.
TEST(SheetRecord, OneFieldListWithShortNamesChosenOnce) {
    std::set<std::string_view> names, shortNames;
    for (const RecordField& f : SheetFields) {
        EXPECT_LE(f.ShortName.size(), 10u) << f.Name;
        names.insert(f.Name);
        shortNames.insert(f.ShortName);
    }
    EXPECT_EQ(names.size(), SheetFields.size());
    EXPECT_EQ(shortNames.size(), SheetFields.size());
    EXPECT_EQ(SheetFields[DenominatorField].ShortName, "denom");
    EXPECT_EQ(SheetFields[FileField].Name, "file");
}

TEST(SheetRecord, HoldsTheSheetAsListed) {
    // The flag decides whether the name carries the hemisphere mark. The braces give the sheet's
    // origin, with the file first and the line last. Unlike the edges of a SheetId, a record's
    // edges are in degrees, and its name is UTF-8 whatever code page was parsed.
    const SheetRecord south =
        RecordOf(SheetId::Parse("A-37-12 (\xDE.\xCF.)"), true, {"marks.txt", "", "", 3});
    EXPECT_EQ(south.Name, "A-37-12 (\xD0\xAE.\xD0\x9F.)");
    EXPECT_EQ(south.NameCp1251(), "A-37-12 (\xDE.\xCF.)");
    EXPECT_TRUE(south.Southern);
    EXPECT_EQ(south.Text(ScaleField), "1:100000");
    EXPECT_EQ(south.Text(DenominatorField), "100000");
    EXPECT_EQ(south.Text(SouthernField), "true");
    EXPECT_DOUBLE_EQ(south.North, -(4 - 1.0 / 3));
    EXPECT_EQ(south.Text(EastField), "42");
    EXPECT_EQ(south.Text(LineField), "3");
    EXPECT_EQ(south.Text(FileField), "marks.txt");
    // Without the mark a southern sheet has the same name as its northern twin, so only the
    // Southern field and the edges tell them apart.
    EXPECT_EQ(RecordOf(SheetId::Parse("A-37-12 (\xDE.\xCF.)"), false).Name, "A-37-12");

    const SheetRecord joined = RecordOf(ParseIssued("P-47, 48"), true);
    EXPECT_EQ(joined.Name, "P-47, 48");
    EXPECT_EQ(joined.Text(WestField), "96");
    EXPECT_EQ(joined.Text(EastField), "108");
    EXPECT_EQ(joined.Text(SouthernField), "false");
    EXPECT_EQ(RecordOf(SheetId::Parse("W-37"), true).North, 90);
}

// The choice's own count of a request.
uint64_t Chosen(const Shapes& shapes, const ChoiceOptions& options, int scale) {
    // A fresh choice for each call keeps sheets from one case out of the count of the next.
    Choice choice(options);
    choice.Add(shapes);
    return choice.Sheets(scale).size();
}

// On an edge or a corner the number of sheets depends on how the choice treats touching, so the
// expected counts come from the choice itself and the two cannot drift apart unnoticed.
TEST(RequestSize, CountsPointsAndBoxesExactly) {
    const ChoiceOptions all{.Scales = AllScales};
    struct Case {
        const char* What;
        LatLon Point;
    } points[] = {
        {"inside", {Deg(55.77), Deg(37.624)}},
        {"on a parallel of every scale", {Deg(56), Deg(37.624)}},
        {"on a corner of every scale", {Deg(56), Deg(36)}},
        {"on the equator", {0, Deg(37.624)}},
        {"on the 180th meridian", {Deg(55.77), Deg(180)}},
        {"at the pole", {Deg(90), Deg(37)}},
    };
    for (const auto& c : points) {
        Shapes shapes;
        shapes.Points.push_back(c.Point);
        const RequestSize size = SizeOf(shapes, all);
        EXPECT_TRUE(size.Exact);
        for (int scale = 0; scale < SheetScaleCount; ++scale)
            EXPECT_EQ(size.PerScale[scale], Chosen(shapes, all, scale))
                << c.What << " scale " << scale;
    }
    // The third box has its west edge at 179.7 and its east edge at -179.8: west greater than east
    // means crossing the 180th meridian, half a degree wide, not nearly a full turn.
    struct Box {
        double South, West, North, East;
    } boxes[] = {
        {Deg(55.5), Deg(37.2), Deg(56.1), Deg(38.3)},
        {Deg(52), Deg(36), Deg(56), Deg(42)},            // N-37 itself
        {Deg(-0.3), Deg(179.7), Deg(0.2), Deg(-179.8)},  // across the equator and 180 degrees
        {Deg(89.9), Deg(-10), Deg(90), Deg(10)},
    };
    const ChoiceOptions coarse{.Scales = ReadScaleSet("1M,500k,200k,100k,50k")};
    for (const auto& b : boxes) {
        const RequestSize size = SizeOfBox(b.South, b.West, b.North, b.East, coarse.Scales);
        Choice choice(coarse);
        choice.AddBox(b.South, b.West, b.North, b.East);
        for (int scale = 0; scale <= 4; ++scale)
            EXPECT_EQ(size.PerScale[scale], choice.Sheets(scale).size())
                << b.South << " scale " << scale;
        // A scale that was not asked for counts zero.
        EXPECT_EQ(size.PerScale[5], 0u);
    }
    // Areas, exactly: a triangle, and a square with a hole, together.
    Shapes areas;
    // An area is an outer ring, then its holes; rings are latitude first and do not repeat their
    // first vertex. The hole is large enough to matter: four 1:50 000 sheets, 10' by 15' each, lie
    // wholly within it.
    areas.Areas.push_back(
        {{{Deg(55.1), Deg(37.1)}, {Deg(55.1), Deg(38.9)}, {Deg(56.7), Deg(37.1)}}, {}});
    areas.Areas.push_back(
        {{{Deg(60), Deg(30)}, {Deg(60), Deg(31)}, {Deg(61), Deg(31)}, {Deg(61), Deg(30)}},
         {{{Deg(60.2), Deg(30.2)},
           {Deg(60.2), Deg(30.8)},
           {Deg(60.8), Deg(30.8)},
           {Deg(60.8), Deg(30.2)}}}});
    const RequestSize size = SizeOf(areas, coarse);
    EXPECT_TRUE(size.Exact);
    for (int scale = 0; scale <= 4; ++scale)
        EXPECT_EQ(size.PerScale[scale], Chosen(areas, coarse, scale)) << "scale " << scale;
}

TEST(RequestSize, BoundsRoutesByTheirLengthNotTheirVertices) {
    // A track of 200 000 vertices wandering inside N-37-4: at 1:1 000 000
    // one sheet, and at 1:10 000 no more than N-37-4 holds.
    Shapes track;
    track.Routes.emplace_back();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(Deg(55.41), Deg(55.65)), lon(Deg(36.51), Deg(36.99));
    for (int i = 0; i < 200'000; ++i)
        track.Routes[0].push_back({lat(random), lon(random)});
    const ChoiceOptions options{.Scales = ReadScaleSet("1M,10k")};
    // Each of the 199 999 segments touches at least one sheet, so a bound that only added up
    // segments would be far too high. The extent of the route has to limit it too.
    const RequestSize size = SizeOf(track, options);
    EXPECT_FALSE(size.Exact);
    EXPECT_EQ(size.PerScale[0], 1u);
    // A 1:10 000 sheet is 150 by 225 arc-seconds, so a 1:100 000 sheet of 1200 by 1800 holds 8 x 8
    // of them. The limit allows twice that each way.
    EXPECT_LE(size.PerScale[6], 2u * 2 * 8 * 8);  // N-37-4's 256, with a row and column round
    EXPECT_GE(size.PerScale[6], Chosen(track, options, 6));

    // A straight route of 1 000 vertices along 5 degrees of a parallel:
    // the bound follows the sheets it passes.
    Shapes line;
    line.Routes.emplace_back();
    // Dividing by 999 puts the last of the 1000 vertices exactly 5 degrees on. The vertices are
    // about 18 arc-seconds apart and a sheet is 225 wide, so the line crosses some 81 sheets, and
    // one sheet per vertex would break the upper limit below.
    for (int i = 0; i < 1000; ++i)
        line.Routes[0].push_back({Deg(55.77), Deg(36.1) + i * Deg(5) / 999});
    const ChoiceOptions tenK{.Scales = ReadScaleSet("10k")};
    const uint64_t chosen = Chosen(line, tenK, 6);
    const RequestSize lineSize = SizeOf(line, tenK);
    EXPECT_GE(lineSize.PerScale[6], chosen);
    EXPECT_LE(lineSize.PerScale[6], 2 * chosen + 8);
}

TEST(RequestSize, IsNeverBelowTheChoiceOnRandomRoutesAndAreas) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (bool sphere : {false, true}) {
        const ChoiceOptions options{.Scales = ReadScaleSet("1M,200k,50k,10k"), .Sphere = sphere};
        for (int n = 0; n < 200; ++n) {
            Shapes shapes;
            const double lat0 = Deg(-85 + 170 * unit(random)),
                         lon0 = Deg(-180 + 360 * unit(random));
            const double reach = Deg(n % 3 == 0 ? 20 : 0.5) * unit(random);
            shapes.Routes.emplace_back();
            // Routes have one to seven vertices, so a single point is covered as well. Latitude is
            // clamped because a wide reach can pass a pole; longitude is left to run past 180.
            for (int k = 0; k < 1 + n % 7; ++k)
                shapes.Routes[0].push_back(
                    {std::clamp(lat0 + reach * (2 * unit(random) - 1), Deg(-90), Deg(90)),
                     lon0 + reach * (2 * unit(random) - 1)});
            // The extra arc-second keeps the triangle from shrinking to nothing when the reach is
            // near zero, since an area with no inside is refused.
            if (n % 4 == 0)
                shapes.Areas.push_back(
                    {{{lat0, lon0}, {lat0, lon0 + reach + 1}, {lat0 + reach + 1, lon0}}, {}});
            const RequestSize size = SizeOf(shapes, options);
            for (int scale : {0, 2, 4, 6})
                EXPECT_GE(size.PerScale[scale], Chosen(shapes, options, scale))
                    << "case " << n << " sphere " << sphere << " scale " << scale;
        }
    }
}

// An inexact size reads "up to", an exact one states the number. Advice to take coarser scales
// appears for 1:2000 but not for 1:1000000, which has none coarser.
TEST(RequestSize, OneMessageWithTheCountAndTheWayOut) {
    RequestSize size;
    size.PerScale[0] = 2;
    size.PerScale[8] = 12'000'000;
    size.Exact = false;
    EXPECT_EQ(TooManySheets(size, 10'000'000, "or raise --max-sheets"),
              "the request chooses up to 12 000 002 sheets, more than the limit of 10 000 000 "
              "(1:2000 alone: 12 000 000): ask for scales coarser than 1:2000 or cut the input "
              "into parts, or raise --max-sheets");
    RequestSize coarse;
    coarse.PerScale[0] = 600;
    EXPECT_EQ(TooManySheets(coarse, 500),
              "the request chooses 600 sheets, more than the limit of 500 (1:1000000 alone: 600): "
              "cut the input into parts");
}

TEST(Choice, AddsShapesWholeOrNotAtAll) {
    Shapes shapes;
    shapes.Points.push_back({Deg(55.77), Deg(37.624)});
    shapes.Routes.push_back({{Deg(55.1), Deg(37.1)}, {Deg(55.2), Deg(38.2)}});
    shapes.Areas.push_back(
        {{{Deg(60.1), Deg(30.1)}, {Deg(60.1), Deg(30.2)}, {Deg(60.2), Deg(30.2)}}, {}});
    const ChoiceOptions options{.Scales = ReadScaleSet("100k")};
    Choice whole(options), parts(options);
    whole.Add(shapes);
    parts.AddPoint(shapes.Points[0]);
    parts.AddRoute(shapes.Routes[0]);
    parts.AddArea(shapes.Areas[0]);
    const auto a = whole.Sheets(3), b = parts.Sheets(3);
    EXPECT_EQ(std::vector(a.begin(), a.end()), std::vector(b.begin(), b.end()));

    // The faulty route comes after good shapes in the same batch, so an Add that checked each
    // shape only as it reached it would leave the earlier ones behind. Latitude comes first, which
    // puts 95 degrees out of range.
    Shapes bad = shapes;
    bad.Routes.push_back({{Deg(95), 0}});
    Choice untouched(options);
    EXPECT_THROW(untouched.Add(bad), std::invalid_argument);
    EXPECT_TRUE(untouched.Empty());
    // Starting again from the good shapes leaves the area as the only fault, so the second throw
    // cannot come from the route.
    bad = shapes;
    bad.Areas.push_back({{{0, 0}, {0, 1}}, {}});  // no inside
    EXPECT_THROW(untouched.Add(bad), std::invalid_argument);
    EXPECT_TRUE(untouched.Empty());
}

}  // namespace
