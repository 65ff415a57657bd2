// The core's text tools: code pages, degrees, scale lists.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Formatting.h"
#include "ScaleList.h"

namespace {

TEST(CoreText, ConvertsNamesBetweenTheCodePages) {
    const std::string cp1251 = "N-37-4-\xC2-\xE0-4";
    EXPECT_EQ(sheetpick::Utf8FromCp1251(cp1251), "N-37-4-В-а-4");
    std::string back;
    sheetpick::AppendCp1251FromUtf8(back, "N-37-4-В-а-4 55°");
    EXPECT_EQ(back, cp1251 + " 55\xB0");
    back.clear();
    sheetpick::AppendCp1251FromUtf8(back, "\u4E2D\xFF");  // what 1251 cannot hold, and a stray byte
    EXPECT_EQ(back, "??");
    EXPECT_TRUE(sheetpick::IsValidUtf8("N-37-4-В-а-4 55°45′"));
    EXPECT_FALSE(sheetpick::IsValidUtf8(cp1251));
    EXPECT_FALSE(sheetpick::IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(sheetpick::IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

TEST(CoreText, WritesDegrees) {
    EXPECT_EQ(sheetpick::Degrees(200'700), "55.75");
    EXPECT_EQ(sheetpick::Degrees(200'850), "55.79166667");
    EXPECT_EQ(sheetpick::Degrees(-155'700), "-43.25");
    EXPECT_EQ(sheetpick::Degrees(0), "0");
    EXPECT_EQ(sheetpick::Degrees(-0.0), "0");
    EXPECT_EQ(sheetpick::Dms(200'700, true), "55°45'00\"N");
    EXPECT_EQ(sheetpick::Dms(-155'475, false), "43°11'15\"W");
    EXPECT_EQ(sheetpick::Dms(648'000, false), "180°00'00\"E");
    EXPECT_EQ(sheetpick::Dms(0, false), "0°00'00\"E");
    EXPECT_EQ(sheetpick::Dms(136'687.5, false), "37°58'07.5\"E");  // 1:5 000 edges
    EXPECT_EQ(sheetpick::Dms(-200'437.5, true), "55°40'37.5\"S");
    EXPECT_EQ(sheetpick::PlainNumber(648'000), "648000");
    EXPECT_EQ(sheetpick::PlainNumber(0.1), "0.1");
    EXPECT_EQ(sheetpick::PlainNumber(-1e-11), "-0.00000000001");
    EXPECT_EQ(sheetpick::PlainNumber(1e300), "1e+300");
    EXPECT_EQ(sheetpick::Degrees(3.6e300), "1e+297");  // past any coordinate: no overflow
}

// Sheet edges (whole and half arc-seconds) are written by integer arithmetic:
// the same text as printf's "%.8f" of the degrees, trailing zeros dropped.
TEST(CoreText, WritesEdgesAsPrintfWould) {
    const auto printed = [](double arcSeconds) {
        char text[64];
        int length = std::snprintf(text, sizeof text, "%.8f", arcSeconds / 3600);
        while (text[length - 1] == '0')
            --length;
        if (text[length - 1] == '.')
            --length;
        const std::string digits(text, static_cast<size_t>(length));
        return digits == "-0" ? std::string("0") : digits;
    };
    // Every half second of the first degrees either side of zero, then
    // steps through the whole range of longitudes and latitudes and past it.
    for (int64_t halves = -20'000; halves <= 20'000; ++halves)
        ASSERT_EQ(sheetpick::Degrees(halves / 2.0), printed(halves / 2.0)) << halves;
    for (int64_t halves = -2'600'000; halves <= 2'600'000; halves += 37)
        ASSERT_EQ(sheetpick::Degrees(halves / 2.0), printed(halves / 2.0)) << halves;
    for (const double other : {0.25, 1e-9, -0.1, 1e9 + 0.5, -7e12, 648'000.000001})
        EXPECT_EQ(sheetpick::Degrees(other), printed(other)) << other;
}

TEST(CoreText, ReadsScaleLists) {
    EXPECT_EQ(sheetpick::ReadScaleSet("1000000,10000").Bits, 0b1000001);
    EXPECT_EQ(sheetpick::ReadScaleSet("1:10000").Bits, 0b1000000);
    EXPECT_EQ(sheetpick::ReadScaleSet("1 : 100 000").Bits, 0b0001000);
    EXPECT_EQ(sheetpick::ReadScaleSet("1M,500k,200k,100k,50k,25k,10k").Bits, 0b1111111);
    EXPECT_EQ(sheetpick::ReadScaleSet("10k,1M").Bits, 0b1000001);
    EXPECT_EQ(sheetpick::ReadScaleSet("5k,1:2000").Bits, 0b110000000);  // asked for by name only
    EXPECT_EQ(sheetpick::ScaleSet{}.Bits, 0b1111111);
    for (const char* bad : {"", "1:20000", "10k,", "20k", "1k", "abc", "1:", "99999999999999k"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(sheetpick::ReadScaleSet(bad), std::invalid_argument);
    }
}

}  // namespace

namespace {

// glibc's own table of code page 1251, through iconv: a second converter.
std::string Iconv(const char* to, const char* from, std::string in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(4 * in.size() + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t done = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return "<none>";
    out.resize(out.size() - room);
    return out;
}

TEST(CoreText, CodePage1251RoundTripsAsIconvReadsIt) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string cp1251(1, static_cast<char>(byte));
        const std::string utf8 = sheetpick::Utf8FromCp1251(cp1251);
        if (byte == 0x98) {  // the one byte 1251 leaves undefined
            EXPECT_EQ(utf8, "?");
            continue;
        }
        EXPECT_EQ(utf8, Iconv("UTF-8", "CP1251", cp1251));
        EXPECT_TRUE(sheetpick::IsValidUtf8(utf8));
        EXPECT_EQ(sheetpick::Cp1251FromUtf8(utf8), cp1251);
    }
    // Every name character, and text that 1251 cannot hold.
    const std::string text = "N-37-4-\u0412-\u0430-4 \u0401\u0451\u2116 55\u00B0";
    EXPECT_EQ(sheetpick::Cp1251FromUtf8(text), Iconv("CP1251", "UTF-8", text));
    EXPECT_EQ(sheetpick::Utf8FromCp1251(sheetpick::Cp1251FromUtf8(text)), text);
    EXPECT_EQ(sheetpick::Cp1251FromUtf8("\u00E9\u4E2D\U0001F600"), "???");
    // Either code page in, 1251 out.
    EXPECT_EQ(sheetpick::Cp1251FromEither("N-37-\u0410"), "N-37-\xC0");
    EXPECT_EQ(sheetpick::Cp1251FromEither("N-37-\xC0"), "N-37-\xC0");
}

TEST(CoreText, ReadsUtf8Strictly) {
    for (const char* bad :
         {"\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xB0\x80", "\xF4\x90\x80\x80",
          "\xF8\x88\x80\x80\x80", "\xC2", "\xE2\x80", "\x80", "\xBF", "\xFE", "\xFF"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(sheetpick::IsValidUtf8(bad));
    }
    for (const char* good : {"", "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF",
                             "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(sheetpick::IsValidUtf8(good));
    }
}

TEST(CoreText, EscapesControlCharacters) {
    EXPECT_EQ(sheetpick::EscapeControls("55\x1b[2J 37"), "55\\x1b[2J 37");
    EXPECT_EQ(sheetpick::EscapeControls("a\tb\r\nc\x7f"), "a\\tb\\r\\nc\\x7f");
    EXPECT_EQ(sheetpick::EscapeControls(std::string("\0x", 2)), "\\x00x");
    EXPECT_EQ(sheetpick::EscapeControls("\xC2\x9B"
                                        "31m"),
              "\\u009b31m");  // C1 CSI in UTF-8
    EXPECT_EQ(sheetpick::EscapeControls("N-37-\u0410 55\u00B0 \xC0"), "N-37-\u0410 55\u00B0 \xC0");
}

TEST(CoreText, SpellsSheetNamesAsTheTreeDoes) {
    const struct {
        const char* Written;
        const char* Spelled;  // code page 1251
    } cases[] = {
        {"n-37-4-b-a-4", "N-37-4-b-\xE0-4"},  // a Latin b left to be refused
        {"N-37-ii", "N-37-II"},
        {"\u041C\u201338-\u0445ii", "M-38-XII"},  // М, en dash, Cyrillic х in a Roman numeral
        {"\u043E-36-\u0431", "O-36-\xC1"},        // о, small б where a capital goes
        {"N-37-4-\u0412-\u0410", "N-37-4-\xC2-\xC0"},  // capital where a small one goes: kept
        {"N-37-4-\xC2-\xE0-4", "N-37-4-\xC2-\xE0-4"},  // 1251 in, as it is
        {"N-37\x96"
         "4",
         "N-37-4"},                // 1251 en dash
        {"\u0416-37", "\xC6-37"},  // Ж stays for the reader to refuse
        {"", ""},
        {"--", "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written);
        EXPECT_EQ(sheetpick::SheetNameSpelling(c.Written), c.Spelled);
    }
}

TEST(CoreText, TakesNamesApartAtBlanksAndCommas) {
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(sheetpick::SheetNamesOnLine("N-37, M-38\tK-37,O-36"),
              (Names{"N-37", "M-38", "K-37", "O-36"}));
    EXPECT_EQ(sheetpick::SheetNamesOnLine(" ,, "), Names{});
}

}  // namespace
