// The coordinate reader: the written forms it takes and the ones it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "CoordinateReader.h"

using sheetpick::Axis;
using sheetpick::ReadCoordinate;
using sheetpick::ReaderOptions;
using sheetpick::ReadError;
using sheetpick::ReadRequest;

namespace {

struct Legal {
    const char* Text;
    double ArcSeconds;  // exact: a written boundary must land on it
    Axis Kind;
};

const Legal LegalCoordinates[] = {
    {"55°45'30.25\"N", 200'730.25, Axis::Latitude},
    {"55d45'30.25\"", 200'730.25, Axis::Unknown},
    {"55D45'30.25\"", 200'730.25, Axis::Unknown},
    {"55:45:30.25", 200'730.25, Axis::Unknown},
    {"55:45", 200'700, Axis::Unknown},
    {"55.758403", 200'730.2508, Axis::Unknown},
    {"-43.2", -155'520, Axis::Unknown},
    {"+43.2", 155'520, Axis::Unknown},
    {"\u221243.2", -155'520, Axis::Unknown},  // the minus sign
    {"N55.75", 200'700, Axis::Latitude},
    {"55.75n", 200'700, Axis::Latitude},
    {"s22.9", -82'440, Axis::Latitude},
    {"43°12'W", -155'520, Axis::Longitude},
    {"W43°12'", -155'520, Axis::Longitude},
    {"37°37'E", 135'420, Axis::Longitude},
    {"22°54\u203200\u2033S", -82'440, Axis::Latitude},  // prime and double prime
    {"55\u00BA45\u2019", 200'700, Axis::Unknown},       // ordinal sign, right quote
    {"55°45'30''", 200'730, Axis::Unknown},             // two apostrophes for seconds
    {"55°45.5'", 200'730, Axis::Unknown},
    {"55°45", 200'700, Axis::Unknown},  // an unmarked last part is the next one down
    {"55°45'30", 200'730, Axis::Unknown},
    {"55°30\"", 198'030, Axis::Unknown},  // minutes may be left out
    {"55° 45' 30\" N", 200'730, Axis::Latitude},
    {"55°45'30\" \u0441.\u0448.", 200'730, Axis::Latitude},  // с.ш.
    {"22°54' \u044E.\u0448.", -82'440, Axis::Latitude},      // ю.ш.
    {"37°37' \u0432.\u0434.", 135'420, Axis::Longitude},     // в.д.
    {"43°12' \u0417\u0414", -155'520, Axis::Longitude},      // ЗД
    {"55°45' \u0441. \u0448.", 200'700, Axis::Latitude},     // с. ш.
    {"0.0625", 225, Axis::Unknown},
    {"37:33:45", 135'225, Axis::Unknown},
    {".5", 1'800, Axis::Unknown},
    {"0", 0, Axis::Unknown},
    {"180", 648'000, Axis::Unknown},
    {"55.791666666666667", 200'850.00000000000120, Axis::Unknown},
    // A small s after seconds marks them; where it cannot, it is South.
    {"55d45'30s", 200'730, Axis::Unknown},
    {"55d45'30.5s N", 200'730.5, Axis::Latitude},
    {"55:45:30s", 200'730, Axis::Unknown},
    {"55:45s", -200'700, Axis::Latitude},  // between colons 45 is minutes
    {"55.75s", -200'700, Axis::Latitude},
    {"22°54's", -82'440, Axis::Latitude},
    {"22°54'30\"s", -82'470, Axis::Latitude},
};

TEST(CoordinateReader, ReadsTheUsualWrittenForms) {
    for (const auto& c : LegalCoordinates) {
        SCOPED_TRACE(c.Text);
        try {
            const auto read = ReadCoordinate(c.Text);
            EXPECT_EQ(read.ArcSeconds, c.ArcSeconds);
            EXPECT_EQ(read.Kind, c.Kind);
        } catch (const ReadError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

struct Illegal {
    const char* Text;
    const char* Message;  // a part of the error's message
};

const Illegal IllegalCoordinates[] = {
    {"55°60'", "minutes of 60 or more in \"55°60'\""},
    {"55°45'60\"", "seconds of 60 or more"},
    {"55°45'59.9999999\"", ""},  // legal: marks the boundary below
    {"55.75x", "cannot read \"x\" in \"55.75x\""},
    {"55.5°30'", "only the last part may have decimals"},
    {"55°45.5'30\"", "only the last part may have decimals"},
    {"N55S", "two hemisphere letters"},
    {"-55N", "both a sign and a hemisphere letter"},
    {"55'45°", "out of order"},
    {"55°45°", "out of order"},
    {"abc", "cannot read \"abc\""},
    {"", "no number"},
    {"N", "no number"},
    {"55:45:30:10", "cannot read \":10\""},
    {"55:", "cannot read"},
    {"55.75.1", "cannot read \".1\""},
    {"1234567890123456789", "too many digits"},
    {"0.0000000000000000001", ""},  // 1e-19 as a program may write it: read exactly
    {"1e18", "too many digits"},
    {"55°45'30\"12", "cannot read \"12\""},
    {"55°x", "cannot read \"x\""},
    {"5 5", "cannot read \"5\""},
    {"55d45s", "\"s\" in \"55d45s\" may mark seconds or South"},
    {"9999999999999999°59'", "degrees beyond any coordinate"},  // would overflow the sum
    {"55\x1b[2J", "cannot read \"\\x1b[2J\""},                  // a control character, escaped
};

TEST(CoordinateReader, RefusesWhatItCannotReadAndQuotesIt) {
    for (const auto& c : IllegalCoordinates) {
        SCOPED_TRACE(c.Text);
        if (*c.Message == '\0') {
            EXPECT_NO_THROW(ReadCoordinate(c.Text));
            continue;
        }
        try {
            ReadCoordinate(c.Text);
            ADD_FAILURE() << "read without complaint";
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

struct LineCase {
    const char* Line;
    bool LongitudeFirst, ArcSeconds;
    int Ends;
    double Lat0, Lon0, Lat1, Lon1;
};

const LineCase LegalLines[] = {
    {"55.75 37.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"55.75,37.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"55.75, 37.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"55.75\t 37.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"37.62 55.75", true, false, 1, 200'700, 135'432, 0, 0},
    {"37.62E 55.75N", false, false, 1, 200'700, 135'432, 0, 0},  // letters decide the order
    {"55.75N 37.62E", true, false, 1, 200'700, 135'432, 0, 0},
    {"37.62 55.75N", false, false, 1, 200'700, 135'432, 0, 0},  // one letter is enough
    {"55°45' N, 37°37'12\" E", false, false, 1, 200'700, 135'432, 0, 0},
    {"N 55°45' E 37°37'12\"", false, false, 1, 200'700, 135'432, 0, 0},
    {"55° 45' N 37° 37' 12\" E", false, false, 1, 200'700, 135'432, 0, 0},
    {"22°54'S 43°12'W", false, false, 1, -82'440, -155'520, 0, 0},
    // As Russian texts set them, with a blank inside "с. ш."
    {"55°45′21″ с. ш. 37°37′04″ в. д.", false, false, 1, 200'721, 135'424, 0, 0},
    {"22°54′ ю. ш., 43°12′ з. д.", false, false, 1, -82'440, -155'520, 0, 0},
    {"55 37 56 38", false, false, 2, 198'000, 133'200, 201'600, 136'800},
    {"55,37,56,38", false, false, 2, 198'000, 133'200, 201'600, 136'800},
    {"200700 135432", false, true, 1, 200'700, 135'432, 0, 0},
    {"135432 200700.5", true, true, 1, 200'700.5, 135'432, 0, 0},
    {"-1e3 1296000", false, true, 1, -1'000, 1'296'000, 0, 0},  // passed on as they are
};

// Reads the line of `c` and compares every end, exactly.
void ExpectRead(const LineCase& c) {
    SCOPED_TRACE(c.Line);
    try {
        const auto request = ReadRequest(c.Line, {c.LongitudeFirst, c.ArcSeconds});
        ASSERT_EQ(request.Ends, c.Ends);
        EXPECT_EQ(request.Lat[0], c.Lat0);
        EXPECT_EQ(request.Lon[0], c.Lon0);
        if (c.Ends == 2) {
            EXPECT_EQ(request.Lat[1], c.Lat1);
            EXPECT_EQ(request.Lon[1], c.Lon1);
        }
    } catch (const ReadError& e) {
        ADD_FAILURE() << e.what();
    }
}

TEST(CoordinateReader, PairsCoordinatesIntoPointsAndSegments) {
    for (const auto& c : LegalLines)
        ExpectRead(c);
}

const struct {
    const char* Line;
    bool ArcSeconds;
    const char* Message;
} IllegalLines[] = {
    {"55,75 37,62", false, "a decimal comma in \"55,75 37,62\""},
    {"55.75, 37,62", false, "a decimal comma"},
    {"55N 37N", false, "two latitudes, \"55N\" and \"37N\""},
    {"37E 38W", false, "two longitudes"},
    {"55 37 56", false, "3 coordinates"},
    {"55", false, "1 coordinate in \"55\""},
    {"1 2 3 4 5 6 7 8 9", false, "too many coordinates"},
    {"55,,37", false, "an empty field between commas"},
    {",55 37", false, "an empty field"},
    {"55 37,", false, "an empty field after the last comma"},
    {"95 37", false, "latitude \"95\" (95 degrees) is outside -90..90"},
    {"55 400", false, "longitude \"400\" (400 degrees) is outside -360..360"},
    {"55 37 91S 38", false, "latitude \"91S\""},
    {"abc 1", true, "cannot read \"abc\" as a number of arc-seconds"},
    {"55N 1", true, "cannot read \"55N\""},
};

TEST(CoordinateReader, RefusesLinesThatAreNotOnePointOrOneSegment) {
    for (const auto& c : IllegalLines) {
        SCOPED_TRACE(c.Line);
        try {
            ReadRequest(c.Line, {false, c.ArcSeconds});
            ADD_FAILURE() << "read without complaint";
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// Hemisphere letters and marks say which numbers make one coordinate;
// ISO 6709. Expected values worked by hand: 55°45' = 55 * 3600 + 45 * 60.
const LineCase MarkedLines[] = {
    {"N55° 45' E37° 37'", false, false, 1, 200'700, 135'420, 0, 0},
    {"N 55° 45' E 37° 37'", false, false, 1, 200'700, 135'420, 0, 0},
    {"N55 45.123 E037 37.456", false, false, 1, 200'707.38, 135'447.36, 0, 0},
    {"51 30 N 0 30 W", false, false, 1, 185'400, -1'800, 0, 0},
    {"55 45N 37 37E", false, false, 1, 200'700, 135'420, 0, 0},
    {"N 55 45 E 37 37", false, false, 1, 200'700, 135'420, 0, 0},
    {"E 37 37 N 55 45", false, false, 1, 200'700, 135'420, 0, 0},
    {"N 55 45 E 37 37", true, false, 1, 200'700, 135'420, 0, 0},  // letters outrank -w
    {"N 55 45 30 E 37 37 10", false, false, 1, 200'730, 135'430, 0, 0},
    {"55 45 с.ш. 37 37 в.д.", false, false, 1, 200'700, 135'420, 0, 0},
    {"55° 45 37° 37", false, false, 1, 200'700, 135'420, 0, 0},  // degree signs delimit
    {"55 45' 37 37'", false, false, 1, 200'700, 135'420, 0, 0},
    {"N55.75 37.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"55N 37", false, false, 1, 198'000, 133'200, 0, 0},
    {"55d45'30s 37d37'10s", false, false, 1, 200'730, 135'430, 0, 0},
    {"22d54'30s S 43d12'W", false, false, 1, -82'470, -155'520, 0, 0},
    {"55N 37E 56N 38E", false, false, 2, 198'000, 133'200, 201'600, 136'800},
    {"55°30' 37°10' 56°00' 38°00'", false, false, 2, 199'800, 133'800, 201'600, 136'800},
    {"+55.75+037.62", false, false, 1, 200'700, 135'432, 0, 0},
    {"+55.75+037.62/", true, false, 1, 200'700, 135'432, 0, 0},  // ISO is latitude first
    {"+554500+0373700/", false, false, 1, 200'700, 135'420, 0, 0},
    {"+554530.5-0433012+120/", false, false, 1, 200'730.5, -156'612, 0, 0},
    {"+5545.5+03737", false, false, 1, 200'730, 135'420, 0, 0},
    {"+55.75+037.62 +55.76+037.65", false, false, 2, 200'700, 135'432, 200'736, 135'540},
    // A segment in 20 fields: 55°45'30" N 37°37'10" E to 56°45'30" N 38°37'10" E.
    {"55 45 30 с. ш. 37 37 10 в. д. 56 45 30 с. ш. 38 37 10 в. д.", false, false, 2, 200'730,
     135'430, 204'330, 139'030},
};

TEST(CoordinateReader, JoinsThePartsThatLettersAndMarksHoldTogether) {
    for (const auto& c : MarkedLines)
        ExpectRead(c);
}

// A line that could mean two things is refused, never guessed.
const struct {
    const char* Line;
    const char* Message;
} AmbiguousLines[] = {
    {"55 N 37", "\"55 N 37\" can be read two ways, as \"55\", \"N 37\" or as \"55 N\", \"37\""},
    {"55.75 N 37.62", "can be read two ways"},
    {"N55 37.62", "can be read two ways, as \"N55\", \"37.62\" or as \"N55 37.62\""},
    {"55° 37", "can be read two ways"},  // 55°37' or 55° and 37
    {"N55 30 37E", "can be read two ways"},
    {"55 37 56 38N", "can be read two ways"},
    {"55 37 56",
     "3 coordinates in \"55 37 56\"; a point takes 2, a segment 4; if some of the "
     "numbers are minutes or seconds, which of them cannot be told"},
    {"55 45 30 37 37 10", "6 coordinates"},
    {"55 45 30 37 37 10", "which of them cannot be told"},
    {"55d45s 37", "may mark seconds or South"},
    {"N 55 45", "as \"N 55\", \"45\" or as \"N 55 45\""},  // 55°45'N alone, or a point
    {"55N 37E 38", "3 coordinates in \"55N 37E 38\""},
    {"55 45 37 37N", "can be read two ways"},
    {"+95.5+037.62", "outside -90..90 degrees of latitude"},
    {"+55.75+037.62 55", "cannot read"},
    {"55\x1b 37\x07", "in \"55\\x1b\""},
};

TEST(CoordinateReader, RefusesLinesThatCanBeReadTwoWays) {
    for (const auto& c : AmbiguousLines) {
        SCOPED_TRACE(c.Line);
        try {
            const auto request = ReadRequest(c.Line, {});
            ADD_FAILURE() << "read as " << request.Ends << " ends, " << request.Lat[0] << " "
                          << request.Lon[0];
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos);
        }
    }
}

// Plain decimal pairs take a shorter road; it must end at the same values.
TEST(CoordinateReader, PlainDecimalsReadAsTheSameNumbersWithDegreeSigns) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> decimals(0, 12), sign(0, 2);
    std::uniform_real_distribution<double> lat(0, 90), lon(0, 360);
    for (int sample = 0; sample < 2000; ++sample) {
        char a[48], b[48];
        std::snprintf(a, sizeof a, "%s%.*f", sign(random) == 0 ? "-" : "", decimals(random),
                      lat(random));
        std::snprintf(b, sizeof b, "%s%.*f", sign(random) == 0 ? "-" : "", decimals(random),
                      lon(random));
        const std::string plain = std::string(a) + " " + b;
        const std::string marked = std::string(a) + "°, " + b + "°";
        SCOPED_TRACE(plain);
        for (bool longitudeFirst : {false, true}) {
            try {
                const auto fast = ReadRequest(plain, {longitudeFirst, false});
                const auto full = ReadRequest(marked, {longitudeFirst, false});
                ASSERT_EQ(fast.Ends, 1);
                EXPECT_EQ(fast.Lat[0], full.Lat[0]);
                EXPECT_EQ(fast.Lon[0], full.Lon[0]);
            } catch (const ReadError& e) {  // a longitude first may be out of range
                EXPECT_TRUE(longitudeFirst) << e.what();
                EXPECT_THROW(ReadRequest(marked, {longitudeFirst, false}), ReadError);
            }
        }
    }
}

TEST(CoordinateReader, DropsCommentsAndBlanksAroundARequest) {
    EXPECT_EQ(sheetpick::RequestText("  55 37  # Moscow\r"), "55 37");
    EXPECT_EQ(sheetpick::RequestText("55 37\r"), "55 37");
    EXPECT_EQ(sheetpick::RequestText("# only a comment"), "");
    EXPECT_EQ(sheetpick::RequestText(" \t\r"), "");
}

}  // namespace

namespace {

// Numbers as programs write doubles: shortest round-trip decimals of any
// length and exponents, each read to the double nearest its exact value in
// arc-seconds (the products below worked by hand, read by strtod).
TEST(CoordinateReader, ReadsNumbersAsProgramsWriteThemExactly) {
    const struct {
        const char* Text;
        const char* ExactArcSeconds;
    } cases[] = {
        {"0.0011121877453013351", "4.00387588308480636"},  // 19 decimals
        {"8.05898e-05", "0.29012328"},
        {"-8.05898E-05", "-0.29012328"},
        {"5.575e1", "200700"},
        {"1.2345678901234567890123", "4444.44440444444444044428"},
        {"55.123456789012345678", "198444.4444404444444408"},
        {"1e-20", "0.000000000000000036"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadCoordinate(c.Text).ArcSeconds, std::strtod(c.ExactArcSeconds, nullptr))
            << c.Text;
    }
    const auto request = ReadRequest("0.0011121877453013351 -179.99", {});
    EXPECT_EQ(request.Lat[0], std::strtod("4.00387588308480636", nullptr));
    EXPECT_EQ(ReadRequest("8.05898e-05 179.9", {}).Lon[0], 179.9 * 3600);
    // The hemisphere letter E stays one where no exponent follows.
    EXPECT_EQ(ReadRequest("55.5 37.5e", {}).Lon[0], 37.5 * 3600);
    EXPECT_EQ(ReadCoordinate("37.5E").Kind, Axis::Longitude);
    // Past any coordinate, and what programs write for no number.
    for (const char* bad : {"1e400", "nan", "-NaN", "inf", "Infinity"})
        EXPECT_THROW(ReadCoordinate(bad), ReadError) << bad;
    try {
        ReadCoordinate("nan");
    } catch (const ReadError& e) {
        EXPECT_STREQ(e.what(), "\"nan\" is not a number: no coordinate");
    }
}

// Minutes marked with m, and seconds with s after them apart by a blank.
TEST(CoordinateReader, ReadsMinutesMarkedWithM) {
    EXPECT_EQ(ReadCoordinate("55d45m30s").ArcSeconds, 200'730);
    const auto line = ReadRequest("55d 45m 30s 37d 37m 10s", {});
    EXPECT_EQ(line.Lat[0], 200'730);
    EXPECT_EQ(line.Lon[0], 135'430);
    EXPECT_EQ(ReadRequest("55d 45' 30s 37d 37' 10s", {}).Lon[0], 135'430);
}

}  // namespace
