#include "Text.h"

#include <cstdio>

#include "CodePage.h"
#include "Messages.h"

namespace cli {

void AppendJsonString(std::string& out, std::string_view utf8) {
    // Bytes that are not UTF-8 (a feature or file name in another code
    // page) become U+FFFD: JSON is UTF-8, and a reader may refuse it whole.
    if (!sheetpick::IsValidUtf8(utf8)) {
        std::string valid;
        for (size_t at = 0; at < utf8.size();) {
            size_t length = 1;
            const auto c = static_cast<unsigned char>(utf8[at]);
            if (c >= 0xC2 && c <= 0xDF)
                length = 2;
            else if (c >= 0xE0 && c <= 0xEF)
                length = 3;
            else if (c >= 0xF0 && c <= 0xF4)
                length = 4;
            const std::string_view piece = utf8.substr(at, length);
            if (c < 0x80 ||
                (piece.size() == length && length > 1 && sheetpick::IsValidUtf8(piece))) {
                valid += piece;
                at += length;
            } else {
                valid += "\xEF\xBF\xBD";
                ++at;
            }
        }
        AppendJsonString(out, valid);
        return;
    }
    out += '"';
    while (!utf8.empty()) {
        // The run that needs no escape goes out whole.
        size_t plain = 0;
        while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) >= 0x20 &&
               utf8[plain] != '"' && utf8[plain] != '\\')
            ++plain;
        out.append(utf8.substr(0, plain));
        utf8.remove_prefix(plain);
        if (utf8.empty())
            break;
        const char ch = utf8.front();
        utf8.remove_prefix(1);
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

std::string WithWayOut(std::string_view why) {
    std::string text(why);
    if (why.find("outside the area of use of every transformation") != std::string_view::npos)
        text +=
            Tr("; there the sheets can be laid on WGS 84 directly with --sheet-crs EPSG:4326 "
               "(positions in WGS 84 then taken as they are, a shift of up to some hundred "
               "metres from SK-42 left out)");
    return text;
}

}  // namespace cli
