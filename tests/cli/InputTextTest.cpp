// sheetpick-cli on the text that reaches it: UTF-16 files with a byte-order
// mark, CR-only and CR LF line ends, names as people type them, and control
// characters that must not reach the terminal raw.
#include <string>

#include "../Utf16.h"
#include "CliFixture.h"

namespace {

using namespace cli_test;

// Two points, the second with Russian words; it lies on the parallel of
// 55°45', the edge between two 1:10 000 sheets, which both hold it.
const char16_t Points16[] =
    u"55\u00B045'20\"N 37\u00B037'10\"E\r\n"
    u"55 45 \u0441.\u0448. 37 37 \u0432.\u0434.\r\n";
const char Expected[] =
    "{\"input\":\"55\u00B045'20\\\"N "
    "37\u00B037'10\\\"E\",\"line\":1,\"1:10000\":[\"N-37-4-\u0412-\u0430-4\"]}\n"
    "{\"input\":\"55 45 \u0441.\u0448. 37 37 \u0432.\u0434.\",\"line\":2,\"1:10000\":"
    "[\"N-37-4-\u0412-\u0432-2\",\"N-37-4-\u0412-\u0430-4\"]}\n";

TEST_F(CliEndToEnd, ReadsUtf16WithAByteOrderMark) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const Outcome run = Run({"--format", "json", "--scale", "10k"}, Utf16(Points16, bigEndian));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, Expected);
    }
}

TEST_F(CliEndToEnd, EndsLinesAtACarriageReturn) {
    const std::string utf8 =
        "55\u00B045'20\"N 37\u00B037'10\"E\r55 45 \u0441.\u0448. 37 37 \u0432.\u0434.\r";
    const Outcome run = Run({"--format", "json", "--scale", "10k"}, utf8);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, Expected);
    // Line numbers count CR-only lines too.
    const Outcome bad = Run({}, "55 37\r\r95 37\r");
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Out.find("ERROR: line 3: \"95 37\""), std::string::npos) << bad.Out;
}

TEST_F(CliEndToEnd, ReadsNamesAsPeopleTypeThem) {
    const Outcome run = Run({"--bounds", "--format", "csv"},
                            "n-37-4-\u0432-a-4, \u041C\u201338\u2212xii\r\u041A-37\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(
        run.Out,
        "scale,name,south,west,north,east,line,input\n"
        "1:10000,N-37-4-\u0412-\u0430-4,55.75,37.5625,55.79166667,37.625,1,n-37-4-\u0432-a-4\n"
        // row 2 of 6 from 52°, column 6 from 42°
        "1:200000,M-38-XII,50.66666667,47,51.33333333,48,1,\u041C\u201338\u2212xii\n"
        "1:1000000,K-37,40,36,44,42,2,\u041A-37\n");
}

TEST_F(CliEndToEnd, NeverEchoesControlCharactersRaw) {
    const Outcome text = Run({}, "55\x1b[2J 37\x07\n");
    EXPECT_EQ(text.Status, 1);
    EXPECT_EQ(text.Out.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.Out.find('\x07'), std::string::npos);
    EXPECT_NE(text.Out.find("\\x1b[2J"), std::string::npos) << text.Out;
    const Outcome names = Run({"--bounds", "--format", "csv"}, "N-37-\x1b[31m\n");
    EXPECT_EQ(names.Status, 1);
    EXPECT_EQ(names.Err.find('\x1b'), std::string::npos);
    EXPECT_NE(names.Err.find("\\x1b[31m"), std::string::npos) << names.Err;
}

}  // namespace
