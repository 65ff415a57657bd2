// Gauss-Kruger input: a point given in metres of its SK-42 zone names the
// same sheets as the point given in degrees. The metres come from PROJ's own
// cs2cs (echo "LAT LON" | cs2cs -f %.4f EPSG:4284 EPSG:284NN), not from the tool.
#include "CliFixture.h"

namespace {

using namespace cli_test;

TEST_F(CliEndToEnd, GaussKrugerPointsNameTheSheetsOfTheirDegrees) {
    const struct {
        const char* Degrees;
        const char* Metres;
    } cases[] = {
        {"55.7612 37.6234", "6182941.7108 7413582.8726"},      // zone 7, Moscow
        {"-33.9 18.42", "-3755634.1353 4261333.5887"},         // zone 4, south of the equator
        {"-33.9 18.42", "-3757906.4540 3816402.5646"},         // zone 3, past its east edge
        {"64.5123 177.4321", "7157161.3223 30520755.6639"},    // zone 30, west of 180°
        {"64.5123 -177.4321", "7157161.3223, 31479244.3361"},  // zone 31, east of it; a comma
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Metres);
        const Outcome degrees =
            Run({"--scale", "1M,100k,10k,5k,2k", "--format", "json", c.Degrees});
        const Outcome metres =
            Run({"--gk", "--scale", "1M,100k,10k,5k,2k", "--format", "json", c.Metres});
        ASSERT_EQ(degrees.Status, 0) << degrees.Err;
        ASSERT_EQ(metres.Status, 0) << metres.Err;
        const json::Value a = json::Parse(degrees.Out), b = json::Parse(metres.Out);
        for (const char* key : {"1:1000000", "1:100000", "1:10000", "1:5000", "1:2000"})
            EXPECT_EQ(Strings(a[key]), Strings(b[key])) << key;
    }
}

TEST_F(CliEndToEnd, GaussKrugerRefusesWhatNamesNoZoneOrNoPoint) {
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"6181234.50 1412345.60", "names zone 1, which has no Gauss-Kruger system"},
        {"6181234.50 33412345.60", "names zone 33"},
        {"6181234.50 7412345.60 1", "not 3 numbers"},
        {"6181234.50 7412345,60", "not 3 numbers"},
        {"55°45' 37°37'", "is not a number of metres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const Outcome run = Run({"--gk", c.Line});
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Out.find(c.Message), std::string::npos) << run.Out;
    }
    EXPECT_EQ(Run({"--gk", "--arcsec", "1 2"}).Status, 2);
    EXPECT_EQ(Run({"--gk", "--from", "EPSG:28407", "1 2"}).Status, 2);
}

}  // namespace
