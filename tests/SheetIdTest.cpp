// A sheet's identity: from a name back to its scale and edges, round the loop
// through the sheet tree, and the sheets around, above and below a sheet.
#include <gtest/gtest.h>

#include <random>
#include <thread>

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
    for (const char* written : {"N-37-4-В-а-4", "N-37-4-B-a-4", "N-37-4-B-а-4", "N-37-4-В-a-4"}) {
        SCOPED_TRACE(written);
        EXPECT_EQ(SheetBounds(written).Name, name);  // UTF-8 and Latin
        EXPECT_EQ(SheetBounds(Cp1251(written)).Name, name);
    }
    EXPECT_EQ(SheetBounds("N-37-A").Name, Cp1251("N-37-А"));
    EXPECT_EQ(SheetBounds("B-37-B").Name, Cp1251("B-37-В"));  // the row B stays Latin
}

const struct {
    const char* Name;  // UTF-8
    const char* Message;
} NotSheets[] = {
    {"", "an empty name"},
    {"X-1", "the row \"X\" is not a letter A to W"},
    {"n-37", "the row \"n\""},
    {"\u041C-37", "the row"},  // Cyrillic М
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
    {"N-37-4-Д", "\"\xC4\" after N-37-4 is none of"},
    {"N-37-4-b", "\"b\" after N-37-4"},
    {"N-37-4-В-А", "after N-37-4-\xC2 is none of"},  // capital where a small letter goes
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
