// Names and edges of the 1:5 000 and 1:2 000 sheets, and the southern mark:
// worked names at the corners and edges of a 1:100 000 sheet, and a seeded
// sample checked against a naming written here from the rules alone.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "PrintSheetId.h"
#include "SheetId.h"
#include "TestLists.h"

using namespace sheetpick;

namespace {

constexpr int FiveK = 7, TwoK = 8;

// N-37-4 covers 55°40'..56°00'N and 37°30'..38°00'E.
constexpr double South100k = 200'400, West100k = 135'000;

const struct {
    double Lat, Lon;  // arc-seconds, east and north positive
    int Scale;
    const char* Name;  // UTF-8
} WorkedNames[] = {
    // The four corner sheets of N-37-4, each at its own south-west corner.
    {South100k + 1125, West100k, FiveK, "N-37-4-(1)"},
    {South100k + 1125, West100k + 1687.5, FiveK, "N-37-4-(16)"},
    {South100k, West100k, FiveK, "N-37-4-(241)"},
    {South100k, West100k + 1687.5, FiveK, "N-37-4-(256)"},
    // Their far corners, half a second inside.
    {South100k + 1199.5, West100k + 112, FiveK, "N-37-4-(1)"},
    {South100k + 74.5, West100k + 1799.5, FiveK, "N-37-4-(256)"},
    // A corner inside N-37-4 belongs to the sheet north-east of it.
    {South100k + 75, West100k + 112.5, FiveK, "N-37-4-(226)"},
    // The east and north edges of N-37-4 belong to the neighbours.
    {South100k, West100k + 1800, FiveK, "N-37-5-(241)"},
    {South100k + 1200, West100k, FiveK, "O-37-136-(241)"},
    // 1:2 000 inside N-37-4-(256): а, в, ж, и at the corners, д in the middle.
    {South100k + 50, West100k + 1687.5, TwoK, "N-37-4-(256-а)"},
    {South100k + 50, West100k + 1762.5, TwoK, "N-37-4-(256-в)"},
    {South100k, West100k + 1687.5, TwoK, "N-37-4-(256-ж)"},
    {South100k, West100k + 1762.5, TwoK, "N-37-4-(256-и)"},
    {South100k + 25, West100k + 1725, TwoK, "N-37-4-(256-д)"},
    {South100k + 74.5, West100k + 1799.5, TwoK, "N-37-4-(256-в)"},
    {South100k + 1125, West100k, TwoK, "N-37-4-(1-ж)"},
    // West of Greenwich and at the 180th meridian.
    {0, -648'000, FiveK, "A-1-133-(241)"},
    {0, -0.5, TwoK, "A-30-144-(256-и)"},
};

TEST(FinerScaleNames, WorkedNamesOnEdgesAndCorners) {
    for (const auto& c : WorkedNames) {
        SCOPED_TRACE(c.Name);
        const SheetId sheet = SheetId::Containing(c.Scale, c.Lat, c.Lon);
        EXPECT_EQ(sheet.Name(), Cp1251(c.Name));
        EXPECT_EQ(SheetId::Parse(c.Name), sheet);
        const SheetEdges edges = sheet.Bounds();
        EXPECT_TRUE(edges.South <= c.Lat && c.Lat < edges.North);
        EXPECT_TRUE(edges.West <= c.Lon && c.Lon < edges.East);
    }
}

// A sheet of 1:5 000 or 1:2 000 named from the rules alone, in half
// arc-seconds: 16 x 16 sheets of 112.5" x 75" in a 1:100 000 sheet of
// 30' x 20', numbered row by row from the north-west; 3 x 3 of 37.5" x 25" in
// each, lettered а..и the same way.
struct Reference {
    std::string Name;
    int64_t South, West;  // half arc-seconds, west as east longitude
};

Reference NameFromRules(int64_t lat, int64_t lon, int scale) {
    const int64_t x = lon + 2 * 648'000;  // from 180 degrees west
    std::string name;
    name += "ABCDEFGHIJKLMNOPQRSTUVW"[lat / (2 * 14'400)];
    name += '-' + std::to_string(x / (2 * 21'600) + 1);
    const int64_t col100 = x % (2 * 21'600) / (2 * 1800),
                  row100 = 11 - lat % (2 * 14'400) / (2 * 1200);
    name += '-' + std::to_string(row100 * 12 + col100 + 1);
    const int64_t col5 = x % (2 * 1800) / 225, row5 = 15 - lat % (2 * 1200) / 150;
    name += "-(" + std::to_string(row5 * 16 + col5 + 1);
    int64_t height = 150, width = 225;
    if (scale == TwoK) {
        const int64_t col2 = x % 225 / 75, row2 = 2 - lat % 150 / 50;
        name += std::string("-") + "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8"[row2 * 3 + col2];
        height = 50, width = 75;
    }
    name += ')';
    return {name, lat - lat % height, lon - (x % width)};
}

TEST(FinerScaleNames, NamesAndEdgesMatchTheRulesOnASeededSample) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int64_t> anyLat(0, 2 * QuarterTurn - 1),
        anyLon(-2 * 648'000, 2 * 648'000 - 1);
    for (int scale : {FiveK, TwoK}) {
        SCOPED_TRACE(Scales[scale].Title);
        const double height = Scales[scale].Height / 2.0, width = Scales[scale].Width / 2.0;
        for (int sample = 0; sample < 2000; ++sample) {
            const int64_t lat = anyLat(random), lon = anyLon(random);
            const Reference expected = NameFromRules(lat, lon, scale);
            const SheetId sheet = SheetId::Containing(scale, lat / 2.0, lon / 2.0);
            ASSERT_EQ(sheet.Name(), expected.Name);
            // Name to sheet to edges and back.
            const SheetId parsed = SheetId::Parse(expected.Name);
            ASSERT_EQ(parsed, sheet);
            const SheetEdges edges = parsed.Bounds();
            ASSERT_EQ(edges.South, expected.South / 2.0) << expected.Name;
            ASSERT_EQ(edges.West, expected.West / 2.0) << expected.Name;
            ASSERT_EQ(edges.North, edges.South + height) << expected.Name;
            ASSERT_EQ(edges.East, edges.West + width) << expected.Name;
            // Both inside corners give the sheet back; the south one mirrors it.
            ASSERT_EQ(SheetId::Containing(scale, edges.South, edges.West), sheet);
            ASSERT_EQ(SheetId::Containing(scale, edges.North - 0.5, edges.East - 0.5), sheet);
            const SheetId southern = SheetId::Containing(scale, -edges.South - 0.5, edges.West);
            ASSERT_TRUE(southern.Southern());
            ASSERT_EQ(southern.Name(), expected.Name);
            ASSERT_EQ(SheetId::Parse(southern.MarkedName()), southern);
        }
    }
}

TEST(FinerScaleNames, ParentsAndChildrenAcrossTheFinerScales) {
    const SheetId sheet = SheetId::Parse("N-37-4-(256-и)");
    EXPECT_EQ(sheet.Parent(FiveK).Name(), Cp1251("N-37-4-(256)"));
    EXPECT_EQ(sheet.Parent(6).Name(), Cp1251("N-37-4-Г-г-4"));
    EXPECT_EQ(sheet.Parent(3).Name(), Cp1251("N-37-4"));
    EXPECT_EQ(sheet.Parent(0).Name(), Cp1251("N-37"));

    const auto fives = SheetId::Parse("N-37-4").Children(FiveK);
    ASSERT_EQ(fives.size(), 256u);
    std::set<std::string> names;
    for (const SheetId& five : fives)
        names.insert(five.Name());
    for (int n = 1; n <= 256; ++n)
        EXPECT_TRUE(names.count("N-37-4-(" + std::to_string(n) + ")")) << n;

    const auto twos = SheetId::Parse("N-37-4-(1)").Children(TwoK);
    ASSERT_EQ(twos.size(), 9u);
    for (const SheetId& two : twos)
        EXPECT_EQ(two.Parent(FiveK).Name(), "N-37-4-(1)");
    EXPECT_EQ(SheetId::Parse("N-37-4-Г-г-4").Children(FiveK).size(), 4u);
}

const struct {
    const char* Name;  // UTF-8
    const char* Message;
} NotFinerNames[] = {
    {"N-37-4-(257)", "\"257\" after N-37-4 is none of"},
    {"N-37-4-(0)", "\"0\" after N-37-4"},
    {"N-37-4-(256-к)", "after N-37-4-(256) is none of"},
    {"N-37-4-(256)-и", "nothing follows the closing parenthesis"},
    {"N-37-4-(256", "is not closed"},
    {"N-37-4-В-(1)", "\"1\" after"},
    {"N-37-(1)", "\"1\" after N-37 is none of"},
    {"N-37-4-(256-и-1)", "nothing follows a 1:2 000 name"},
    {"(Ю.П.)", "no sheet name before the southern mark"},
    {"N-37 (ЮП) (Ю.П.)", "two southern marks in"},
    {"N-37 (Ю.)", "are misplaced"},
    {"N-37-4 (ЮЖ)", "are misplaced"},
};

TEST(FinerScaleNames, RefusesWhatIsNoFinerName) {
    for (const auto& c : NotFinerNames) {
        SCOPED_TRACE(c.Name);
        try {
            SheetId::Parse(c.Name);
            ADD_FAILURE() << "taken as a sheet";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(Cp1251(c.Message)), std::string::npos) << e.what();
        }
    }
}

TEST(SouthernMark, ReadInEveryWrittenFormGivesTheSouthernSheet) {
    const SheetId north = SheetId::Parse("N-37-4-В");
    for (const char* written :
         {"N-37-4-В (Ю.П.)", "N-37-4-В(Ю.П.)", "N-37-4-В (ЮП)", "N-37-4-В(ЮП)", "N-37-4-В (ю.п.)",
          "N-37-4-В(ю.п.)", "n-37-4-в (Ю.П.)"}) {
        SCOPED_TRACE(written);
        for (const std::string& form : {std::string(written), Cp1251(written)}) {
            const SheetId sheet = SheetId::Parse(form);
            EXPECT_TRUE(sheet.Southern());
            EXPECT_EQ(sheet.Name(), north.Name());
            const SheetEdges n = north.Bounds(), s = sheet.Bounds();
            EXPECT_EQ(s.South, -n.North);
            EXPECT_EQ(s.North, -n.South);
            EXPECT_EQ(s.West, n.West);
            EXPECT_EQ(s.East, n.East);
        }
    }
    EXPECT_EQ(SheetId::Parse("N-37-4-В (Ю.П.)").MarkedName(), Cp1251("N-37-4-В (Ю.П.)"));
    EXPECT_EQ(north.MarkedName(), north.Name());
    EXPECT_EQ(SheetId::Parse("N-37-4-(256-и) (ЮП)").MarkedName(), Cp1251("N-37-4-(256-и) (Ю.П.)"));
    EXPECT_EQ(SheetId::Containing(0, -1, 0).MarkedName(), Cp1251("A-31 (Ю.П.)"));
}

}  // namespace
