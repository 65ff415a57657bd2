// Text as it arrives: CR and CR LF line ends, UTF-16 with a byte-order mark,
// in chunks cut anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextDecoder.h"
#include "Utf16.h"

namespace {

// Decodes `input` handed over in chunks of `chunk` bytes, as a reader of a
// pipe would get it.
std::string Decode(const std::string& input, size_t chunk) {
    sheetpick::TextDecoder decoder;
    std::string out;
    std::vector<char> buffer(64);
    for (size_t at = 0; at < input.size(); at += chunk) {
        const std::string piece = input.substr(at, chunk);
        const size_t room = 2 * piece.size() + 16;
        EXPECT_LE(piece.size(), sheetpick::TextDecoder::ReadSize(room));
        buffer.assign(room, '\0');
        std::copy(piece.begin(), piece.end(), buffer.begin());
        out.append(buffer.data(), decoder.Decode(buffer.data(), piece.size(), room));
    }
    buffer.assign(16, '\0');
    out.append(buffer.data(), decoder.Finish(buffer.data(), buffer.size()));
    return out;
}

const char16_t Text16[] = u"55\u00B045'N 37\u00B037'E\r56 38\r\n\u0441.\u0448. \U0001F600\n57 39";
const char Expected[] = "55\u00B045'N 37\u00B037'E\n56 38\n\u0441.\u0448. \U0001F600\n57 39";

TEST(TextDecoder, ReadsUtf16WithEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        const std::string input = Utf16(Text16, bigEndian);
        for (size_t chunk : {1, 2, 3, 5, 7, 1000}) {
            SCOPED_TRACE(std::to_string(chunk) + (bigEndian ? " big-endian" : " little-endian"));
            EXPECT_EQ(Decode(input, chunk), Expected);
        }
    }
}

TEST(TextDecoder, EndsLinesAtCrAndCrLf) {
    const std::string input = "55 37\r56 38\r\n57 39\n\r\r58 40\r";
    for (size_t chunk : {1, 2, 3, 1000}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Decode(input, chunk), "55 37\n56 38\n57 39\n\n\n58 40\n");
    }
}

TEST(TextDecoder, PassesOtherBytesThrough) {
    const std::string cp1251 =
        "55\xB0"
        "45' \xF1.\xF8.\n\xFF\n\xEF\xBB\xBF";
    for (size_t chunk : {1, 2, 1000}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Decode(cp1251, chunk), cp1251);
        EXPECT_EQ(Decode("\xFF", chunk), "\xFF");  // a lone first byte, not a byte-order mark
        EXPECT_EQ(Decode("\xFE"
                         "5",
                         chunk),
                  "\xFE"
                  "5");
    }
}

TEST(TextDecoder, MarksBrokenUtf16) {
    // A lone low surrogate, then a high one cut off by the end of the input.
    const std::u16string broken = {u'5', char16_t(0xDC00), u'5', u'\n', char16_t(0xD800)};
    EXPECT_EQ(Decode(Utf16(broken, false), 1), "5?5\n?");
    EXPECT_EQ(Decode(Utf16(broken, true), 1000), "5?5\n?");
    EXPECT_EQ(Decode(Utf16(u"5", false) + "\x35", 1000), "5?");  // half a character
}

}  // namespace
