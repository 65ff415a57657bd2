// Text tools of the tool: code pages, degrees, scale lists.
#include <gtest/gtest.h>

#include "SheetChoice.h"
#include "Text.h"

namespace {

TEST(CliText, ConvertsNamesBetweenTheCodePages) {
    const std::string cp1251 = "N-37-4-\xC2-\xE0-4";
    EXPECT_EQ(cli::Utf8FromCp1251(cp1251), "N-37-4-В-а-4");
    std::string back;
    cli::AppendCp1251FromUtf8(back, "N-37-4-В-а-4 55°");
    EXPECT_EQ(back, cp1251 + " 55\xB0");
    back.clear();
    cli::AppendCp1251FromUtf8(back, "\u4E2D\xFF");  // what 1251 cannot hold, and a stray byte
    EXPECT_EQ(back, "??");
    EXPECT_TRUE(cli::IsValidUtf8("N-37-4-В-а-4 55°45′"));
    EXPECT_FALSE(cli::IsValidUtf8(cp1251));
    EXPECT_FALSE(cli::IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(cli::IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

TEST(CliText, WritesDegrees) {
    EXPECT_EQ(cli::Degrees(200'700), "55.75");
    EXPECT_EQ(cli::Degrees(200'850), "55.79166667");
    EXPECT_EQ(cli::Degrees(-155'700), "-43.25");
    EXPECT_EQ(cli::Degrees(0), "0");
    EXPECT_EQ(cli::Degrees(-0.0), "0");
    EXPECT_EQ(cli::Dms(200'700, true), "55°45'00\"N");
    EXPECT_EQ(cli::Dms(-155'475, false), "43°11'15\"W");
    EXPECT_EQ(cli::Dms(648'000, false), "180°00'00\"E");
    EXPECT_EQ(cli::Dms(0, false), "0°00'00\"E");
}

TEST(CliText, ReadsScaleLists) {
    EXPECT_EQ(cli::ReadScaleSet("1000000,10000").Bits, 0b1000001);
    EXPECT_EQ(cli::ReadScaleSet("1:10000").Bits, 0b1000000);
    EXPECT_EQ(cli::ReadScaleSet("1 : 100 000").Bits, 0b0001000);
    EXPECT_EQ(cli::ReadScaleSet("1M,500k,200k,100k,50k,25k,10k").Bits, 0b1111111);
    EXPECT_EQ(cli::ReadScaleSet("10k,1M").Bits, 0b1000001);
    for (const char* bad : {"", "1:20000", "10k,", "5k", "abc", "1:", "99999999999999k"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(cli::ReadScaleSet(bad), std::invalid_argument);
    }
}

}  // namespace
