// Names and edges of the sheets that hold a point, at all seven scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "TestLists.h"

using namespace sheetpick;

namespace {

struct Sheet {
    std::string Name;
    int32_t South;
    int32_t West;
};

template <int Scale>
void Collect(const TMapSheet<Scale>& node, std::vector<Sheet>& out) {
    out.push_back({node.Name, node.South, node.West});
    if constexpr (!TMapSheet<Scale>::IsLeaf)
        for (const auto& column : node.Children)
            for (const auto& child : column)
                if (child)
                    Collect(*child, out);
}

// The chain of seven sheets that hold one point, 1:1 000 000 first.
std::vector<Sheet> ChainAt(int32_t lon, int32_t lat) {
    TMap_All tree;
    tree.AddCell(lon, lat);
    std::vector<Sheet> chain;
    for (const auto& zone : tree.Cells)
        for (const auto& cell : zone)
            if (cell)
                Collect(*cell, chain);
    return chain;
}

std::vector<std::string> NamesAt(int32_t lon, int32_t lat) {
    std::vector<std::string> names;
    for (const auto& sheet : ChainAt(lon, lat))
        names.push_back(sheet.Name);
    return names;
}

struct WorkedExample {
    const char* Place;
    int32_t Lon, Lat;
    std::array<const char*, ScaleCount> Names;
    std::array<int32_t, ScaleCount> South, West;
};

const WorkedExample WorkedExamples[] = {
    {"55d45'N 37d37'E, on the south edge of N-37-4-В-а",
     135'420,
     200'700,
     {"N-37", "N-37-А", "N-37-II", "N-37-4", "N-37-4-В", "N-37-4-В-а", "N-37-4-В-а-4"},
     {187'200, 194'400, 199'200, 200'400, 200'400, 200'700, 200'700},
     {777'600, 777'600, 781'200, 783'000, 783'000, 783'000, 783'225}},
    {"22d54'S 43d12'W",
     -155'520,
     82'440,
     {"F-23", "F-23-Б", "F-23-XI", "F-23-46", "F-23-46-Б", "F-23-46-Б-в", "F-23-46-Б-в-1"},
     {72'000, 79'200, 81'600, 81'600, 82'200, 82'200, 82'350},
     {475'200, 486'000, 489'600, 491'400, 492'300, 492'300, 492'300}},
};

TEST(SheetGrid, WorkedExamplesGiveNamesAndEdges) {
    for (const auto& example : WorkedExamples) {
        SCOPED_TRACE(example.Place);
        const auto chain = ChainAt(example.Lon, example.Lat);
        ASSERT_EQ(chain.size(), ScaleCount);
        for (int scale = 0; scale < ScaleCount; ++scale) {
            SCOPED_TRACE(Scales[scale].Title);
            EXPECT_EQ(chain[scale].Name, Cp1251(example.Names[scale]));
            EXPECT_EQ(chain[scale].South, example.South[scale]);
            EXPECT_EQ(chain[scale].West, example.West[scale]);
        }
    }
}

TEST(SheetGrid, NamesOfPointsOnEdgesAndCorners) {
    struct Case {
        const char* Place;
        int32_t Lon, Lat;
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {"near the south-east corner of N-37", 150'900, 187'540,
         Cp1251({"N-37", "N-37-Г", "N-37-XXXVI", "N-37-144", "N-37-144-Г", "N-37-144-Г-б",
                 "N-37-144-Г-б-3"})},
        {"0N 0E: on the south and west edges of every sheet", 0, 0,
         Cp1251({"A-31", "A-31-В", "A-31-XXXI", "A-31-133", "A-31-133-В", "A-31-133-В-в",
                 "A-31-133-В-в-3"})},
        {"22d54'N 43d12'W: the mirror of 22d54'S", -155'520, 82'440,
         Cp1251({"F-23", "F-23-Б", "F-23-XI", "F-23-46", "F-23-46-Б", "F-23-46-Б-в",
                 "F-23-46-Б-в-1"})},
        {"43d12'W written as 316d48'E", 1'140'480, 82'440,
         Cp1251({"F-23", "F-23-Б", "F-23-XI", "F-23-46", "F-23-46-Б", "F-23-46-Б-в",
                 "F-23-46-Б-в-1"})},
        {"the pole at Greenwich", 0, 324'000,
         Cp1251({"W-31", "W-31-А", "W-31-XIII", "W-31-61", "W-31-61-В", "W-31-61-В-в",
                 "W-31-61-В-в-3"})},
        {"88N is the south edge of row W", 0, 316'800,
         Cp1251({"W-31", "W-31-В", "W-31-XXXI", "W-31-133", "W-31-133-В", "W-31-133-В-в",
                 "W-31-133-В-в-3"})},
        {"just below 88N is row V", 0, 316'799,
         Cp1251({"V-31", "V-31-А", "V-31-I", "V-31-1", "V-31-1-А", "V-31-1-А-а", "V-31-1-А-а-1"})},
        {"180E is the west edge of zone 1", 648'000, 100,
         Cp1251(
             {"A-1", "A-1-В", "A-1-XXXI", "A-1-133", "A-1-133-В", "A-1-133-В-в", "A-1-133-В-в-3"})},
        {"180W is the same meridian", -648'000, 100,
         Cp1251(
             {"A-1", "A-1-В", "A-1-XXXI", "A-1-133", "A-1-133-В", "A-1-133-В-в", "A-1-133-В-в-3"})},
        {"just west of 180E is the last sheet of zone 60", 647'999, 14'399,
         Cp1251({"A-60", "A-60-Б", "A-60-VI", "A-60-12", "A-60-12-Б", "A-60-12-Б-б",
                 "A-60-12-Б-б-2"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Place);
        EXPECT_EQ(NamesAt(c.Lon, c.Lat), c.Names);
    }
}

TEST(SheetGrid, QuadrantLettersAreCyrillicBytes) {
    const auto names = NamesAt(135'420, 200'700);
    EXPECT_EQ(names[1], "N-37-\xC0");
    EXPECT_EQ(names[6], "N-37-4-\xC2-\xE0-4");
    EXPECT_EQ(NamesAt(150'900, 187'540)[5], "N-37-144-\xC3-\xE1");
}

TEST(SheetGrid, ZonesCarryNoLeadingZeros) {
    for (int zone = 1; zone <= ZoneCount; ++zone) {
        const int32_t lon = (zone - 1) * SecondsWide(0) - HalfTurn + 100;
        EXPECT_EQ(NamesAt(lon, 100)[0], "A-" + std::to_string(zone));
    }
}

TEST(SheetGrid, RowsAreLetteredFromTheEquator) {
    for (int row = 1; row <= RowCount; ++row) {
        const int32_t lat = (row - 1) * SecondsHigh(0);
        EXPECT_EQ(NamesAt(0, lat)[0], std::string(1, RowLetters[row - 1]) + "-31");
    }
}

// Roman numerals written from their rules: the largest symbol (or subtractive
// pair) first, as often as it fits.
std::string Roman(int n) {
    const std::pair<int, const char*> symbols[] = {
        {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    std::string text;
    for (const auto& [value, symbol] : symbols)
        for (; n >= value; n -= value)
            text += symbol;
    return text;
}

// Every 1:200 000 and 1:100 000 sheet of N-37 carries the number its place
// gives: counted row by row from the north-west corner, each row from the west.
TEST(SheetGrid, NumbersCoverTheMillionSheetOnce) {
    constexpr int32_t west = 777'600, north = 201'600;  // of N-37, shifted longitude
    constexpr int32_t width100 = 1'800, height100 = 1'200;
    std::set<std::string> numbers200, numbers100;
    for (int column = 0; column < 12; ++column)
        for (int rowFromNorth = 0; rowFromNorth < 12; ++rowFromNorth) {
            const auto names = NamesAt(west + column * width100 + 900 - HalfTurn,
                                       north - rowFromNorth * height100 - 600);
            EXPECT_EQ(names[3], "N-37-" + std::to_string(1 + column + 12 * rowFromNorth));
            EXPECT_EQ(names[2], "N-37-" + Roman(1 + column / 2 + 6 * (rowFromNorth / 2)));
            numbers200.insert(names[2]);
            numbers100.insert(names[3]);
        }
    EXPECT_EQ(numbers200.size(), 36u);
    EXPECT_EQ(numbers100.size(), 144u);
}

TEST(SheetGrid, RomanNumeralsUseTheSubtractiveForm) {
    EXPECT_EQ(RomanNumerals[4], "IV");
    EXPECT_EQ(RomanNumerals[9], "IX");
    EXPECT_EQ(RomanNumerals[14], "XIV");
    EXPECT_EQ(RomanNumerals[19], "XIX");
    EXPECT_EQ(RomanNumerals[24], "XXIV");
    EXPECT_EQ(RomanNumerals[29], "XXIX");
    EXPECT_EQ(RomanNumerals[34], "XXXIV");
    EXPECT_EQ(RomanNumerals[36], "XXXVI");
    for (int n = 1; n <= 36; ++n)
        EXPECT_EQ(RomanNumerals[n], Roman(n)) << n;
}

// The four 1:100 000 sheets of N-37-XXXI (its south-west 1:200 000 sheet).
TEST(SheetGrid, HundredThousandsInsideTwoHundredThousand) {
    std::set<std::string> names;
    for (int32_t dx : {900, 2'700})
        for (int32_t dy : {600, 1'800}) {
            const auto chain = NamesAt(777'600 + dx - HalfTurn, 187'200 + dy);
            EXPECT_EQ(chain[2], "N-37-XXXI");
            names.insert(chain[3]);
        }
    EXPECT_EQ(names, (std::set<std::string>{"N-37-121", "N-37-122", "N-37-133", "N-37-134"}));
}

// Seeded random points: each name extends the one it is built on, and the
// child's edges lie inside its parent's.
TEST(SheetGrid, NamesNestInParents) {
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % range);
    };
    for (int i = 0; i < 500; ++i) {
        const int32_t lon = next(FullTurn) - HalfTurn, lat = next(GridTop);
        const auto chain = ChainAt(lon, lat);
        ASSERT_EQ(chain.size(), ScaleCount);
        for (int scale = 1; scale < ScaleCount; ++scale) {
            const Sheet& parent = chain[scale - 1];
            const Sheet& child = chain[scale];
            // 1:200 000 and 1:100 000 are numbered across the 1:1 000 000 sheet.
            const std::string& base = scale == 2 || scale == 3 ? chain[0].Name : parent.Name;
            EXPECT_EQ(child.Name.rfind(base + "-", 0), 0u) << child.Name;
            EXPECT_GE(child.South, parent.South);
            EXPECT_GE(child.West, parent.West);
            EXPECT_LE(child.South + SecondsHigh(scale), parent.South + SecondsHigh(scale - 1));
            EXPECT_LE(child.West + SecondsWide(scale), parent.West + SecondsWide(scale - 1));
        }
        const Sheet& cell = chain[ScaleCount - 1];
        const int32_t x = lon + HalfTurn;
        EXPECT_TRUE(cell.West <= x && x < cell.West + SecondsWide(6));
        EXPECT_TRUE(cell.South <= lat && lat < cell.South + SecondsHigh(6));
    }
}

}  // namespace

// Every lattice line comes back from its nearest double, and a double
// beside it keeps its own value.
TEST(SheetGrid, DegreesOnTheLatticeAreTakenExactly) {
    for (int64_t units = -FullTurn * UnitsPerSecond; units <= FullTurn * UnitsPerSecond;
         units += 7919) {
        const double seconds = double(units) / UnitsPerSecond;
        const double degrees = DegreesOf(seconds);
        ASSERT_EQ(ArcSecondsOfDegrees(degrees), seconds) << units;
        // One step off may round onto the line; two steps are off it.
        const double above = std::nextafter(degrees, 1e9), below = std::nextafter(degrees, -1e9);
        EXPECT_GE(ArcSecondsOfDegrees(above), seconds) << units;
        EXPECT_LE(ArcSecondsOfDegrees(below), seconds) << units;
        EXPECT_GT(ArcSecondsOfDegrees(std::nextafter(above, 1e9)), seconds) << units;
        EXPECT_LT(ArcSecondsOfDegrees(std::nextafter(below, -1e9)), seconds) << units;
    }
    // 69 deg 20 min: the plain product falls short of the edge.
    EXPECT_EQ(ArcSecondsOfDegrees(DegreesOf(249600)), 249600.0);
    EXPECT_EQ(std::signbit(DegreesOf(-0.0)), false);
    EXPECT_TRUE(std::isnan(ArcSecondsOfDegrees(NAN)));
    EXPECT_EQ(ArcSecondsOfDegrees(INFINITY), INFINITY);
}
