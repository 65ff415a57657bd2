// A host of the shared library: it sees nothing but the four exports and the
// two public headers, and binds the library at start-up like any program.
//
// The library keeps one tree per process, so every test starts by clearing
// it and setting the plane projection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "Recorder.h"

namespace {

using Names = std::array<std::vector<std::string>, 7>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

class OrvikDllHost : public ::testing::Test {
protected:
    void SetUp() override {
        OrvikClear();
        OrvikSetProection(0);
    }
    void TearDown() override {
        OrvikClear();
        OrvikSetProection(0);
    }
};

// Cells touched by a segment along 60 degrees north, 10 degrees long.
size_t CellsAlongSixtyNorth() {
    OrvikAddLine(100, 216'030, 36'100, 216'030);
    return Choice()[6].size();
}

TEST_F(OrvikDllHost, InteriorPointGivesOneNamePerScale) {
    // N-37-4-В-а-4; the quadrant letters are code page 1251 bytes.
    OrvikAddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    const Names expected{{{"N-37"},
                          {"N-37-\xC0"},
                          {"N-37-II"},
                          {"N-37-4"},
                          {"N-37-4-\xC2"},
                          {"N-37-4-\xC2-\xE0"},
                          {"N-37-4-\xC2-\xE0-4"}}};
    EXPECT_EQ(Choice(), expected);
}

TEST_F(OrvikDllHost, EachScaleGoesToTheListInItsPlace) {
    // The library cannot tell the lists apart: reversed lists get the names
    // of the scale whose place they take.
    OrvikAddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    ScaleLists lists;
    auto& L = lists.List;
    OrvikFillSpisokMap(&L[6], &L[5], &L[4], &L[3], &L[2], &L[1], &L[0]);
    EXPECT_EQ(L[0].Items, std::vector<std::string>{"N-37-4-\xC2-\xE0-4"});
    EXPECT_EQ(L[6].Items, std::vector<std::string>{"N-37"});
}

TEST_F(OrvikDllHost, ProjectionSurvivesClear) {
    EXPECT_EQ(CellsAlongSixtyNorth(), 161u);

    OrvikSetProection(1);
    OrvikClear();
    EXPECT_TRUE(Choice()[0].empty());
    EXPECT_EQ(CellsAlongSixtyNorth(), 165u);

    OrvikClear();
    EXPECT_EQ(CellsAlongSixtyNorth(), 165u);

    OrvikSetProection(0);
    OrvikClear();
    EXPECT_EQ(CellsAlongSixtyNorth(), 161u);
}

TEST_F(OrvikDllHost, ChangingProjectionKeepsTheChoice) {
    OrvikAddLine(100, 100, 600, 400);
    const Names before = Choice();
    OrvikSetProection(1);
    EXPECT_EQ(Choice(), before);
    OrvikSetProection(0);
    EXPECT_EQ(Choice(), before);
}

TEST_F(OrvikDllHost, SecondFillAppendsEveryNameAgainInTheSameOrder) {
    OrvikAddLine(100, 100, 600, 400);               // five cells in two 1:25 000 sheets
    OrvikAddLine(647'900, 1'000, -647'900, 1'060);  // across 180 degrees
    ScaleLists lists;
    lists.Fill();
    const Names once = lists.Items();
    ASSERT_EQ(once[0].size(), 3u);
    ASSERT_EQ(once[6].size(), 8u);
    lists.Fill();
    for (int scale = 0; scale < 7; ++scale) {
        SCOPED_TRACE(scale);
        auto twice = once[scale];
        twice.insert(twice.end(), once[scale].begin(), once[scale].end());
        EXPECT_EQ(lists.List[scale].Items, twice);
    }
}

TEST_F(OrvikDllHost, ClearOnAnEmptyTreeDoesNothing) {
    OrvikClear();
    OrvikClear();
    ScaleLists lists;
    lists.Fill();
    EXPECT_TRUE(lists.Untouched());

    OrvikAddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    EXPECT_EQ(Choice()[6].size(), 1u);
}

TEST_F(OrvikDllHost, BadInputThrowsInvalidArgumentAndLeavesTheTree) {
    struct Case {
        const char* what;
        double lon1, lat1, lon2, lat2;
    };
    const Case cases[] = {
        {"NaN longitude", NaN, 3'600, 7'200, 3'600},
        {"NaN latitude", 3'600, 3'600, 7'200, NaN},
        {"infinite longitude", 3'600, 3'600, -Inf, 3'600},
        {"infinite latitude", 3'600, Inf, 7'200, 3'600},
        {"latitude 400 000", 3'600, 400'000, 7'200, 3'600},
        {"latitude -400 000", 3'600, 3'600, 7'200, -400'000},
        {"latitude just past the pole", 3'600, std::nextafter(324'000.0, 1e9), 7'200, 3'600},
        {"longitude past 100 turns", 1e300, 3'600, 7'200, 3'600},
    };
    OrvikAddLine(100, 100, 600, 400);
    const Names before = Choice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(OrvikAddLine(c.lon1, c.lat1, c.lon2, c.lat2), std::invalid_argument);
        EXPECT_EQ(Choice(), before);
    }
}

TEST_F(OrvikDllHost, UnknownProjectionIsStoredThenRejectedByAddLine) {
    OrvikAddLine(100, 100, 600, 400);
    const Names before = Choice();
    for (int32_t mode : {2, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(mode);
        OrvikSetProection(mode);  // stored as it comes
        EXPECT_THROW(OrvikAddLine(3'600, 3'600, 7'200, 3'600), std::invalid_argument);
        EXPECT_EQ(Choice(), before);
    }
    OrvikSetProection(1);
    EXPECT_EQ(CellsAlongSixtyNorth(), before[6].size() + 165);
}

// An exception of the host's own type, thrown from Add inside the library.
struct ListFull : std::runtime_error {
    ListFull() : std::runtime_error("Unable to insert a line") {}
};

class TStringsWithRoomFor : public TStringsRecorder {
public:
    explicit TStringsWithRoomFor(size_t room) : Room(room) {}
    int Add(const std::string& S) override {
        if (Items.size() == Room)
            throw ListFull();
        return TStringsRecorder::Add(S);
    }
    size_t Room;
};

TEST_F(OrvikDllHost, FailingAddReachesTheHostAndLeavesTheTree) {
    OrvikAddLine(100, 100, 600, 400);
    const Names before = Choice();

    // The 1:10 000 list takes three of the five names, then refuses.
    ScaleLists lists;
    TStringsWithRoomFor small(3);
    auto& L = lists.List;
    EXPECT_THROW(OrvikFillSpisokMap(&L[0], &L[1], &L[2], &L[3], &L[4], &L[5], &small), ListFull);
    EXPECT_EQ(small.Items, std::vector<std::string>(before[6].begin(), before[6].begin() + 3));
    EXPECT_EQ(Choice(), before);
}

}  // namespace
