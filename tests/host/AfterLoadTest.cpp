// The state the library is in when it has just been loaded. This runs in a
// process of its own: no other call may reach the library first.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace {

// A segment along 60 degrees north, 10 degrees long: 161 cells in the plane,
// more on the sphere, where the arc bulges toward the pole.
constexpr double Lon1 = 100, Lon2 = 36'100, Lat = 216'030;

TEST(OrvikDllAfterLoad, TreeIsEmptyAndProjectionIsPlane) {
    ScaleLists empty;
    empty.Fill();
    EXPECT_TRUE(empty.Untouched());

    OrvikAddLine(Lon1, Lat, Lon2, Lat);
    ScaleLists lists;
    lists.Fill();
    EXPECT_EQ(lists.List[6].Items.size(), 161u);
}

}  // namespace
