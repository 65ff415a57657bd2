// A sheet's identity: from a name back to its scale and edges, round the loop
// through the sheet tree, and the sheets around, above and below a sheet.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "CodePage.h"
#include "SheetId.h"
#include "TestLists.h"

using namespace sheetpick;

namespace {

// What the name parser gives, in the shape the tests compare.
struct Parsed {
    std::string Name;
    int Scale;
    double South, West, North, East;
};

Parsed SheetBounds(std::string_view name) {
    const SheetId id = SheetId::Parse(name);
    const SheetEdges edges = id.Bounds();
    return {id.Name(), id.Scale(), edges.South, edges.West, edges.North, edges.East};
}

struct Known {
    const char* Name;  // UTF-8
    int Scale;
    int32_t South, West, North, East;
};

// Edges from the worked examples of the grid (west = shifted x - 648 000).
const Known KnownSheets[] = {
    {"N-37", 0, 187'200, 129'600, 201'600, 151'200},
    {"N-37-А", 1, 194'400, 129'600, 201'600, 140'400},
    {"N-37-II", 2, 199'200, 133'200, 201'600, 136'800},
    {"N-37-4", 3, 200'400, 135'000, 201'600, 136'800},
    {"N-37-4-В", 4, 200'400, 135'000, 201'000, 135'900},
    {"N-37-4-В-а", 5, 200'700, 135'000, 201'000, 135'450},
    {"N-37-4-В-а-4", 6, 200'700, 135'225, 200'850, 135'450},
    {"F-23-46-Б-в-1", 6, 82'350, -155'700, 82'500, -155'475},
    {"A-1", 0, 0, -648'000, 14'400, -626'400},

    {"W-31-А", 1, 324'000, 0, 331'200, 10'800},  // the top row reaches past the pole
    {"N-37-XXXVI", 2, 187'200, 147'600, 189'600, 151'200},
    {"N-37-144", 3, 187'200, 149'400, 188'400, 151'200},
};

TEST(SheetId, GivesTheScaleAndEdgesOfKnownSheets) {
    for (const auto& sheet : KnownSheets) {
        SCOPED_TRACE(sheet.Name);
        const Parsed bounds = SheetBounds(Cp1251(sheet.Name));
        EXPECT_EQ(bounds.Name, Cp1251(sheet.Name));
        EXPECT_EQ(bounds.Scale, sheet.Scale);
        EXPECT_EQ(bounds.South, sheet.South);
        EXPECT_EQ(bounds.West, sheet.West);
        EXPECT_EQ(bounds.North, sheet.North);
        EXPECT_EQ(bounds.East, sheet.East);
    }
}

TEST(SheetId, ReadsUtf8AndTheLatinLookAlikes) {
    const std::string name = Cp1251("N-37-4-В-а-4");
    for (const char* written : {"N-37-4-В-а-4", "N-37-4-В-a-4", "N-37-4-A-a-1"}) {
        SCOPED_TRACE(written);
        const std::string expected = written[7] == 'A' ? Cp1251("N-37-4-А-а-1") : name;
        EXPECT_EQ(SheetBounds(written).Name, expected);  // UTF-8 and Latin
        EXPECT_EQ(SheetBounds(Cp1251(written)).Name, expected);
    }
    EXPECT_EQ(SheetBounds("N-37-A").Name, Cp1251("N-37-А"));
    EXPECT_EQ(SheetBounds("B-37-A").Name, Cp1251("B-37-А"));  // the row B stays Latin
    // A Latin B is В by its look but Б as transliterated: refused, saying so.
    for (const char* written : {"N-37-B", "N-37-4-b", "N-37-4-B-a-4", "N-37-4-G"}) {
        SCOPED_TRACE(written);
        try {
            SheetId::Parse(written);
            ADD_FAILURE() << "read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("a Latin B is В by its look but Б as "
                                                 "transliterated"),
                      std::string::npos)
                << e.what();
        }
    }
}

// Spellings people type: lowercase, Cyrillic look-alikes of the row letter
// (the same keys on a Russian keyboard), any dash, a minus sign.
TEST(SheetId, ReadsTheSpellingsPeopleType) {
    const struct {
        const char* Written;  // UTF-8
        const char* Name;
    } cases[] = {
        {"n-37-4-в-a-4", "N-37-4-В-а-4"},
        {"n-37", "N-37"},  // once refused as the row "n"
        {"N-37-ii", "N-37-II"},
        {"N-37-xxxvi", "N-37-XXXVI"},
        {"N-37-4-в", "N-37-4-В"},  // a small letter where a capital goes
        {"\u041C-38", "M-38"},     // М, once refused as a row
        {"\u041A-37", "K-37"},
        {"\u041E-36", "O-36"},
        {"\u0420-36", "P-36"},
        {"\u043C-38-\u0430", "M-38-А"},                // м, small а where a capital goes
        {"N\u201037\u20114", "N-37-4"},                // hyphen, non-breaking hyphen
        {"N\u201337\u20144\u2015\u0412", "N-37-4-В"},  // en dash, em dash, horizontal bar
        {"N\u221237\u2212XII", "N-37-XII"},            // minus sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written);
        try {
            EXPECT_EQ(SheetBounds(c.Written).Name, Cp1251(c.Name));
        } catch (const std::invalid_argument& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // A capital where the small letter goes stays refused.
    EXPECT_THROW(SheetBounds("N-37-4-\u0412-\u0410"), std::invalid_argument);
}

const struct {
    const char* Name;  // UTF-8
    const char* Message;
} NotSheets[] = {
    {"", "an empty name"},
    {"X-1", "the row \"X\" is not a letter A to W"},
    {"y-37", "the row \"Y\""},  // lowercase is read, the row must still be A to W
    {"\u0416-37", "the row"},   // Cyrillic Ж, which looks like no row letter
    {"N", "no zone"},
    {"N37", "the row \"N37\""},
    {"N-0", "the zone \"0\" is not a number 1 to 60"},
    {"N-61", "the zone \"61\""},
    {"N-037", "the zone \"037\""},
    {"N--37", "the zone \"\""},
    {"N-37-", "\"\" after N-37"},
    {"N-37-XL", "\"XL\" after N-37 is none of"},
    {"N-37-IIII", "\"IIII\""},
    {"N-37-145", "\"145\""},
    {"N-37-0", "\"0\""},
    {"N-37-04", "\"04\""},
    {"N-37-Б-1", "nothing follows a 1:500 000 name"},
    {"N-37-II-А", "nothing follows a 1:200 000 name"},
    {"N-37-4-Д", "\"Д\" after N-37-4 is none of"},  // messages are UTF-8
    {"N-37-4-d", "\"d\" after N-37-4"},
    {"N-37-\x1b[2J", "\"\\x1b[2J\" after N-37"},  // a control character, escaped
    {"N-37-4-В-А", "after N-37-4-В is none of"},  // capital where a small letter goes
    {"N-37-4-В-б-5", "\"5\" after"},
    {"N-37-4-В-б-4-1", "nothing follows a 1:10 000 name"},
    {"N-37-4-В-б-4 ", "\"4 \""},
};

TEST(SheetId, RefusesWhatIsNotASheetName) {
    for (const auto& c : NotSheets) {
        SCOPED_TRACE(c.Name);
        try {
            SheetBounds(c.Name);
            ADD_FAILURE() << "taken as a sheet";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// The name the tree gives at one scale to the point (lon, lat), in whole
// arc-seconds east of Greenwich and north.
std::string NameAt(int32_t lon, int32_t lat, int scale) {
    TMap_All tree;
    tree.AddCell(lon, lat);
    const auto lists = ScaleLists::Of(tree);
    EXPECT_EQ(lists[scale].size(), 1u);
    return lists[scale].empty() ? std::string() : lists[scale][0];
}

TEST(SheetId, RoundTripsThroughTheTreeAtEveryScale) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int32_t> anyLon(-HalfTurn, HalfTurn - 1), anyLat(0, GridTop - 1);
    for (int scale = 0; scale < ScaleCount; ++scale) {
        SCOPED_TRACE(Scales[scale].Title);
        for (int sample = 0; sample < 300; ++sample) {
            const int32_t lon = anyLon(random), lat = anyLat(random);
            const std::string name = NameAt(lon, lat, scale);
            const Parsed sheet = SheetBounds(name);
            ASSERT_EQ(sheet.Name, name);
            ASSERT_EQ(sheet.Scale, scale);
            ASSERT_EQ(sheet.North - sheet.South, SecondsHigh(scale));
            ASSERT_EQ(sheet.East - sheet.West, SecondsWide(scale));
            ASSERT_TRUE(sheet.South <= lat && lat < sheet.North) << name;
            ASSERT_TRUE(sheet.West <= lon && lon < sheet.East) << name;
            // Any other point inside, the south-west corner included, has the same name.
            const auto west = static_cast<int32_t>(sheet.West),
                       south = static_cast<int32_t>(sheet.South),
                       east = static_cast<int32_t>(sheet.East),
                       north = static_cast<int32_t>(sheet.North);
            std::uniform_int_distribution<int32_t> insideLon(west, east - 1),
                insideLat(south, north - 1);
            ASSERT_EQ(NameAt(insideLon(random), insideLat(random), scale), name);
            ASSERT_EQ(NameAt(west, south, scale), name);
            ASSERT_EQ(NameAt(east - 1, north - 1, scale), name);
        }
    }
}

}  // namespace

namespace {

// Every sheet the tree lists for a point, by scale, against the identity of
// the sheet that holds it: the same name, and the point inside its bounds.
TEST(SheetId, AgreesWithTheTreeOnEveryScale) {
    std::mt19937 random(0x51ee7);
    std::uniform_int_distribution<int32_t> anyLon(-HalfTurn, HalfTurn - 1),
        anyLat(-QuarterTurn, QuarterTurn);
    for (int sample = 0; sample < 2'000; ++sample) {
        // Often on an edge of a 1:10 000 sheet, where the rules are sharpest.
        int32_t lon = anyLon(random), lat = anyLat(random);
        if (sample % 3 == 0)
            lon -= (lon + HalfTurn) % 225;
        if (sample % 4 == 0)
            lat -= lat % 150;
        TMap_All tree;
        tree.AddCell(lon, std::abs(lat));
        const auto lists = ScaleLists::Of(tree);
        for (int scale = 0; scale < ScaleCount; ++scale) {
            const SheetId id = SheetId::Containing(scale, lat, lon);
            ASSERT_EQ(id.Name(), lists[scale].at(0)) << lon << " " << lat;
            ASSERT_EQ(id.Southern(), lat < 0);
            const SheetEdges edges = id.Bounds();
            if (lat >= 0)
                ASSERT_TRUE(edges.South <= lat && lat < edges.North);
            else
                ASSERT_TRUE(edges.South < lat && lat <= edges.North);
            ASSERT_TRUE(edges.West <= lon && lon < edges.East);
        }
    }
}

// The 1:5 000 and 1:2 000 sheets, written from their rules: 16 x 16 of
// 1:5 000 in a 1:100 000 sheet, numbered from the north-west row by row; 3 x 3
// of 1:2 000 in each, lettered а to и likewise. Edges in half arc-seconds.
TEST(SheetId, FiveAndTwoThousandsFollowTheirRules) {
    // N-37-4: latitude 200 400..201 600, longitude 135 000..136 800 (arc-seconds).
    struct Case {
        double Lat, Lon;  // arc-seconds
        const char* Name5k;
        const char* Name2k;
    };
    const Case cases[] = {
        {201'599.5, 135'000, "N-37-4-(1)", "N-37-4-(1-а)"},                 // north-west corner
        {201'599.5, 136'799.5, "N-37-4-(16)", "N-37-4-(16-в)"},             // north-east
        {200'400, 135'000, "N-37-4-(241)", "N-37-4-(241-ж)"},               // south-west
        {200'400, 136'799.5, "N-37-4-(256)", "N-37-4-(256-и)"},             // south-east
        {200'400 + 75, 135'000 + 112.5, "N-37-4-(226)", "N-37-4-(226-ж)"},  // on both edges
        {200'400 + 74.5, 135'000 + 112, "N-37-4-(241)", "N-37-4-(241-в)"},  // half a second short
        {200'400 + 25, 135'000 + 37.5, "N-37-4-(241)", "N-37-4-(241-д)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name2k);
        const SheetId five = SheetId::Containing(7, c.Lat, c.Lon);
        const SheetId two = SheetId::Containing(8, c.Lat, c.Lon);
        EXPECT_EQ(five.Name(), Cp1251(c.Name5k));
        EXPECT_EQ(two.Name(), Cp1251(c.Name2k));
        EXPECT_EQ(SheetId::Parse(Cp1251(c.Name5k)), five);
        EXPECT_EQ(SheetId::Parse(c.Name2k), two);  // UTF-8
        EXPECT_EQ(two.Parent(7), five);
        EXPECT_EQ(five.Parent(3).Name(), "N-37-4");
        const SheetEdges e5 = five.Bounds(), e2 = two.Bounds();
        EXPECT_EQ(e5.North - e5.South, 75);
        EXPECT_EQ(e5.East - e5.West, 112.5);
        EXPECT_EQ(e2.North - e2.South, 25);
        EXPECT_EQ(e2.East - e2.West, 37.5);
        EXPECT_TRUE(e2.South <= c.Lat && c.Lat < e2.North && e2.West <= c.Lon && c.Lon < e2.East);
    }
    for (const char* bad : {"N-37-4-(257)", "N-37-4-(0)", "N-37-4-256", "N-37-4-(256-к)",
                            "N-37-4-(256", "N-37-4-(256)-а", "N-37-4-В-(1)", "N-37-(1)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SheetId::Parse(bad), std::invalid_argument);
    }
}

// Point -> identity -> name -> identity -> bounds that hold the point, on a
// seeded sample at every scale and in both hemispheres.
TEST(SheetId, RoundTripsAtEveryScale) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> anyLon(-HalfTurn, HalfTurn), anyLat(0, QuarterTurn);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        SCOPED_TRACE(Scales[scale].Title);
        for (int sample = 0; sample < 500; ++sample) {
            double lat = anyLat(random), lon = anyLon(random);
            if (sample % 2 == 0)  // on a half-second, often an edge at the finest scales
                lat = std::floor(lat) + 0.5, lon = std::floor(lon);
            const SheetId id = SheetId::Containing(scale, lat, lon);
            const SheetId again = SheetId::Parse(id.Name());
            ASSERT_EQ(again, id) << id.Name();
            const SheetEdges edges = again.Bounds();
            ASSERT_TRUE(edges.South <= lat && lat < edges.North) << id.Name();
            ASSERT_TRUE(edges.West <= lon && lon < edges.East) << id.Name();
            ASSERT_EQ(SheetId::Containing(scale, edges.South, edges.West), id);
        }
    }
}

// Names appended in UTF-8 are the code page 1251 names converted whole,
// whatever was named before on the thread: a sheet, then its holders and the
// sheets inside it, at every scale, in random order.
TEST(SheetId, AppendsItsNameInEitherCodePage) {
    std::mt19937 random(151226);
    std::uniform_real_distribution<double> anyLon(-HalfTurn, HalfTurn), anyLat(0, QuarterTurn);
    std::uniform_int_distribution<int> anyScale(0, SheetScaleCount - 1);
    for (int sample = 0; sample < 3000; ++sample) {
        const SheetId fine =
            SheetId::Containing(SheetScaleCount - 1, anyLat(random), anyLon(random));
        for (int i = 0; i < 4; ++i) {
            const SheetId id = fine.Parent(anyScale(random));
            std::string utf8 = "<", cp1251 = "<";
            id.AppendName(utf8, true);
            id.AppendName(cp1251, false);
            ASSERT_EQ(utf8.substr(1), Utf8FromCp1251(id.Name())) << utf8;
            ASSERT_EQ(cp1251.substr(1), id.Name());
        }
    }
}

TEST(SheetId, ParentsAndChildrenNest) {
    const SheetId sheet = SheetId::Parse("N-37-4-В");
    EXPECT_EQ(sheet.Parent(0).Name(), "N-37");
    EXPECT_EQ(sheet.Parent(2).Name(), "N-37-II");
    EXPECT_EQ(sheet.Parent(4), sheet);
    // The sixteen 1:10 000 sheets of N-37-4-В in the tree's order.
    TMap_All tree;
    std::vector<std::string> names;
    for (const SheetId& child : sheet.Children(6)) {
        names.push_back(child.Name());
        const SheetEdges e = child.Bounds();
        tree.AddCell(static_cast<int32_t>(e.West) + 1, static_cast<int32_t>(e.South) + 1);
    }
    EXPECT_EQ(names, ScaleLists::Of(tree)[6]);
    EXPECT_EQ(names.front(), Cp1251("N-37-4-В-в-3"));
    EXPECT_EQ(sheet.Children(7).size(), 64u);
    EXPECT_THROW(sheet.Parent(5), std::invalid_argument);
    EXPECT_THROW(sheet.Children(3), std::invalid_argument);
}

TEST(SheetId, NeighboursCrossEveryBoundary) {
    struct Case {
        const char* What;
        SheetId Sheet;
        // North-west, north, north-east, west, east, south-west, south, south-east.
        std::vector<const char*> Around;
        int SouthernFrom;  // the neighbours from this one on lie south of the equator
    };
    const Case cases[] = {
        {"inside a 1:25 000 sheet and across its edges",
         SheetId::Parse("N-37-4-В-а-4"),
         {"N-37-4-В-а-1", "N-37-4-В-а-2", "N-37-4-В-б-1", "N-37-4-В-а-3", "N-37-4-В-б-3",
          "N-37-4-В-в-1", "N-37-4-В-в-2", "N-37-4-В-г-1"},
         8},
        {"1:1 000 000",
         SheetId::Parse("N-37"),
         {"O-36", "O-37", "O-38", "N-36", "N-38", "M-36", "M-37", "M-38"},
         8},
        {"across the 180th meridian and a row of 1:1 000 000 sheets",
         SheetId::Parse("A-60-12"),
         {"B-60-143", "B-60-144", "B-1-133", "A-60-11", "A-1-1", "A-60-23", "A-60-24", "A-1-13"},
         8},
        {"across the equator",
         SheetId::Parse("A-1-133"),
         {"A-60-132", "A-1-121", "A-1-122", "A-60-144", "A-1-134", "A-60-144", "A-1-133",
          "A-1-134"},
         5},
        {"south of the equator, north is toward it",
         SheetId::At(0, 30, 0, true),
         {"A-30", "A-31", "A-32", "A-30", "A-32", "B-30", "B-31", "B-32"},
         3},
        {"nothing beyond the pole",
         SheetId::Parse("W-31"),
         {"W-30", "W-32", "V-30", "V-31", "V-32"},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto around = c.Sheet.Neighbours();
        ASSERT_EQ(around.size(), c.Around.size());
        for (size_t i = 0; i < around.size(); ++i) {
            EXPECT_EQ(around[i].Name(), Cp1251(c.Around[i])) << i;
            EXPECT_EQ(around[i].Southern(), static_cast<int>(i) >= c.SouthernFrom) << i;
        }
    }
}

// Two trees on two threads, one in the plane and one on the sphere, choose
// exactly what they choose one after the other: nothing is shared.
TEST(SheetTree, TwoThreadsTraceTwoTreesApart) {
    const std::array<double, 4> planeSegments[] = {{100, 216'030, 36'100, 216'030},
                                                   {135'000, 150'000, 300'000, 190'000},
                                                   {647'900, 1'000, -647'900, 1'060}};
    const std::array<double, 4> sphereSegments[] = {{100, 216'030, 36'100, 216'030},
                                                    {-400'000, 100'000, 200'000, 250'000},
                                                    {0, 300'000, 600'000, 300'000}};
    const auto trace = [](const auto& segments, int32_t projection, int rounds) {
        TMap_All tree;
        tree.SetProjection(projection);
        ScaleLists last;
        for (int round = 0; round < rounds; ++round) {
            tree.Clear();
            for (const auto& s : segments)
                tree.AddLine(s[0], s[1], s[2], s[3]);
            last = ScaleLists::Of(tree);
        }
        return last;
    };
    const ScaleLists plane = trace(planeSegments, PlaneProjection, 1);
    const ScaleLists sphere = trace(sphereSegments, SphereProjection, 1);
    ScaleLists planeAtOnce, sphereAtOnce;
    std::thread a([&] { planeAtOnce = trace(planeSegments, PlaneProjection, 20); });
    std::thread b([&] { sphereAtOnce = trace(sphereSegments, SphereProjection, 20); });
    a.join();
    b.join();
    for (int scale = 0; scale < ScaleCount; ++scale) {
        EXPECT_EQ(planeAtOnce[scale], plane[scale]);
        EXPECT_EQ(sphereAtOnce[scale], sphere[scale]);
    }
    EXPECT_NE(plane[6], sphere[6]);
}

}  // namespace

namespace {

// A point inside one cell may be named without a tree: the identity of its
// cell names exactly the seven sheets the tree chooses for it. Edges, corners,
// the 180th meridian and the poles go to the tree.
TEST(SheetId, NamesAPointInsideOneCellAsTheTreeDoes) {
    std::mt19937 random(0xfa57);
    std::uniform_real_distribution<double> anyLon(-FullTurn, FullTurn),
        anyLat(-QuarterTurn, QuarterTurn);
    int inside = 0;
    std::string names[ScaleCount];
    for (int sample = 0; sample < 20'000; ++sample) {
        double lat = anyLat(random), lon = anyLon(random);
        switch (sample % 8) {
            case 0:
                lat = std::round(lat / 150) * 150;
                break;  // on a parallel
            case 1:
                lon = std::round(lon / 225) * 225;
                break;  // on a meridian
            case 2:
                lon = sample % 16 ? HalfTurn : -HalfTurn;
                break;  // the 180th meridian
            case 3:
                lat = sample % 16 ? QuarterTurn : -QuarterTurn;
                break;  // a pole
            case 4:
                lon = std::nextafter(std::round(lon / 225) * 225, 0.0);
                break;  // a hair off
            default:
                break;
        }
        TMap_All tree;
        tree.AddLine(lon, lat, lon, lat);
        const auto lists = ScaleLists::Of(tree);
        bool one = true;
        for (int scale = 0; scale < ScaleCount; ++scale)
            one = one && lists[scale].size() == 1;
        if (!LiesInsideOneCell(lon, lat))
            continue;
        ++inside;
        ASSERT_TRUE(one) << std::hexfloat << lon << " " << lat;
        NameChain(SheetId::Containing(ScaleCount - 1, lat, lon), names);
        for (int scale = 0; scale < ScaleCount; ++scale)
            ASSERT_EQ(names[scale], lists[scale][0]) << std::hexfloat << lon << " " << lat;
    }
    EXPECT_GT(inside, 8'000);
    EXPECT_FALSE(LiesInsideOneCell(225, 100));
    EXPECT_FALSE(LiesInsideOneCell(100, -150));
    EXPECT_FALSE(LiesInsideOneCell(100, QuarterTurn));
    EXPECT_FALSE(LiesInsideOneCell(std::nan(""), 100));
    EXPECT_FALSE(LiesInsideOneCell(FullTurn + 1, 100));  // reduced in steps: left to the tree
    EXPECT_TRUE(LiesInsideOneCell(-HalfTurn + 1, 100));
}

}  // namespace
