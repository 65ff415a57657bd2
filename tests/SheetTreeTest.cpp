// The tree of chosen sheets: what a fill lists, in which order, and what
// adding, clearing and bad points do to it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestLists.h"

using namespace sheetpick;

namespace {

// East longitude of a shifted longitude.
constexpr int32_t Lon(int32_t x) {
    return x - HalfTurn;
}

// N-37: west edge x = 777 600, south edge 187 200.
constexpr int32_t N37West = 777'600, N37South = 187'200;

TEST(SheetTree, CornersOfABlockComeSouthWestNorthWestSouthEastNorthEast) {
    TMap_All tree;
    // The four 1:10 000 sheets of N-37-4-В-а (x 783 000, latitude 200 700), north-east first.
    for (int32_t dx : {337, 112})
        for (int32_t dy : {225, 75})
            tree.AddCell(Lon(783'000 + dx), 200'700 + dy);
    // The four 1:500 000 sheets of N-37.
    for (int32_t dx : {15'000, 5'000})
        for (int32_t dy : {10'000, 3'000})
            tree.AddCell(Lon(N37West + dx), N37South + dy);

    const auto lists = ScaleLists::Of(tree);
    EXPECT_EQ(lists[1], Cp1251({"N-37-В", "N-37-А", "N-37-Г", "N-37-Б"}));
    const auto& tenK = lists[6];
    ASSERT_GE(tenK.size(), 4u);
    const std::vector<std::string> expected =
        Cp1251({"N-37-4-В-а-3", "N-37-4-В-а-1", "N-37-4-В-а-4", "N-37-4-В-а-2"});
    EXPECT_NE(std::search(tenK.begin(), tenK.end(), expected.begin(), expected.end()), tenK.end());
}

TEST(SheetTree, NumberedSheetsOfAMillionSheetComeColumnByColumn) {
    TMap_All tree;
    for (int32_t x = N37West; x < N37West + SecondsWide(0); x += SecondsWide(3))
        for (int32_t lat = N37South; lat < N37South + SecondsHigh(0); lat += SecondsHigh(3))
            tree.AddCell(Lon(x + 1), lat + 1);

    const auto lists = ScaleLists::Of(tree);
    std::vector<std::string> romans;
    for (const auto& name : lists[2])
        romans.push_back(name.substr(5));
    EXPECT_EQ(romans,
              (std::vector<std::string>{
                  "XXXI",  "XXV",    "XIX",  "XXXII", "XXVI", "XX",    "XXXIII", "XXVII", "XXI",
                  "XIII",  "VII",    "I",    "XIV",   "VIII", "II",    "XV",     "IX",    "III",
                  "XXXIV", "XXVIII", "XXII", "XXXV",  "XXIX", "XXIII", "XXXVI",  "XXX",   "XXIV",
                  "XVI",   "X",      "IV",   "XVII",  "XI",   "V",     "XVIII",  "XII",   "VI"}));
    ASSERT_EQ(lists[3].size(), 144u);
    EXPECT_EQ(std::vector<std::string>(lists[3].begin(), lists[3].begin() + 4),
              (std::vector<std::string>{"N-37-133", "N-37-121", "N-37-134", "N-37-122"}));
}

TEST(SheetTree, MillionSheetsComeByRowFromTheEquatorThenByZone) {
    TMap_All tree;
    tree.AddCell(135'420, 200'700);                     // N-37
    tree.AddCell(Lon(37 * 21'600 + 100), 12 * 14'400);  // M-38, east of N-37 but a row lower
    tree.AddCell(Lon(100), 100);
    EXPECT_EQ(ScaleLists::Of(tree)[0], (std::vector<std::string>{"A-1", "M-38", "N-37"}));
}

TEST(SheetTree, AddingAPointAgainCreatesNothing) {
    TMap_All tree;
    tree.AddCell(135'420, 200'700);
    tree.AddCell(135'420, 200'700);
    tree.AddCell(135'430, 200'720);  // the same 1:10 000 sheet
    for (int scale = 0; scale < ScaleCount; ++scale)
        EXPECT_EQ(ScaleLists::Of(tree)[scale].size(), 1u);

    tree.AddCell(135'100, 200'720);  // the 1:10 000 sheet west of it, same 1:25 000 sheet
    const auto lists = ScaleLists::Of(tree);
    for (int scale = 0; scale < 6; ++scale)
        EXPECT_EQ(lists[scale].size(), 1u);
    EXPECT_EQ(lists[6], Cp1251({"N-37-4-В-а-3", "N-37-4-В-а-4"}));
}

TEST(SheetTree, FillsAppendWithoutEmptyingAndReadNothingWhenEmpty) {
    TMap_All tree;
    // An empty tree calls none of the lists, so none need exist.
    tree.FillLists(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    tree.AddCell(135'420, 200'700);
    tree.AddCell(-155'520, 82'440);
    ScaleLists lists;
    auto& l = lists.Lists;
    tree.FillLists(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
    tree.FillLists(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6]);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"F-23", "N-37", "F-23", "N-37"}));
    EXPECT_EQ(lists[6], Cp1251({"F-23-46-Б-в-1", "N-37-4-В-а-4", "F-23-46-Б-в-1", "N-37-4-В-а-4"}));
}

TEST(SheetTree, ClearEmptiesTheTreeAndKeepsTheProjection) {
    TMap_All tree;
    tree.AddCell(135'420, 200'700);
    tree.SetProjection(1);
    tree.Clear();
    EXPECT_EQ(tree.ProjectionMode(), 1);
    tree.FillLists(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    tree.Clear();  // clearing an empty tree is harmless

    tree.AddCell(0, 0);
    EXPECT_EQ(ScaleLists::Of(tree)[0], std::vector<std::string>{"A-31"});
    TMap_All fresh;  // a new root starts in the plane
    EXPECT_EQ(fresh.ProjectionMode(), 0);
}

TEST(SheetTree, PointsOutsideTheGridAreRefusedAndChangeNothing) {
    TMap_All tree;
    tree.AddCell(135'420, 200'700);
    const auto before = ScaleLists::Of(tree).Lists;
    const std::pair<int32_t, int32_t> outside[] = {{0, GridTop},       {0, -1},
                                                   {0, INT32_MIN},     {0, INT32_MAX},
                                                   {-HalfTurn - 1, 0}, {FullTurn + HalfTurn, 0}};
    for (const auto& [lon, lat] : outside) {
        SCOPED_TRACE(testing::Message() << lon << ", " << lat);
        try {
            tree.AddCell(lon, lat);
            ADD_FAILURE() << "accepted";
        } catch (const std::out_of_range& e) {
            const std::string value = std::to_string(lat == 0 ? lon : lat);
            EXPECT_NE(std::string(e.what()).find(value), std::string::npos) << e.what();
        }
    }
    const auto after = ScaleLists::Of(tree).Lists;
    for (int scale = 0; scale < ScaleCount; ++scale)
        EXPECT_EQ(after[scale].Items, before[scale].Items);
    // The edges of the accepted range still work.
    tree.AddCell(-HalfTurn, GridTop - 1);
    tree.AddCell(FullTurn + HalfTurn - 1, 0);
}

TEST(SheetTree, AFailingListStopsTheFillAndLeavesTheTreeAsItWas) {
    struct FullList : TStrings {
        int Add(const std::string&) override {
            throw std::runtime_error("Unable to insert a line");
        }
    } full;
    TMap_All tree;
    tree.AddCell(135'420, 200'700);
    TStringsRecorder l1000;
    EXPECT_THROW(tree.FillLists(&l1000, &full, &full, &full, &full, &full, &full),
                 std::runtime_error);
    EXPECT_EQ(l1000.Items, std::vector<std::string>{"N-37"});
    EXPECT_EQ(ScaleLists::Of(tree)[6], Cp1251({"N-37-4-В-а-4"}));
}

}  // namespace
