// Fuzz target of the text readers that face the outside: the text decoder
// (line ends, UTF-16) and the coordinate reader behind it.
//
// The first byte chooses: bit 0 longitude first, bit 1 plain arc-seconds,
// bits 2..7 the size of the chunks the decoder is handed (1..64 bytes). The
// rest is the input, decoded and cut into lines as sheetpick-cli does.
//
// Checked on every line: the reader either gives a request or throws
// ReadError, nothing else; it gives the same answer twice; its messages hold
// no control character; a request has one or two ends; without plain
// arc-seconds every end is finite and within -90..90 degrees of latitude and
// -360..360 of longitude, and the same point written back in decimal
// degrees reads to within a millionth of an arc-second of it. The decoded
// text holds no CR.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CoordinateReader.h"
#include "TextDecoder.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "coordinate fuzz: %s, line \"%.*s\"\n", what,
                 static_cast<int>(line.size()), line.data());
    std::abort();
}

void Check(bool ok, const char* what, std::string_view line) {
    if (!ok)
        Fail(what, line);
}

std::string Decoded(const uint8_t* data, size_t size, size_t chunk) {
    sheetpick::TextDecoder decoder;
    std::string text;
    std::vector<char> buffer;
    for (size_t at = 0; at < size; at += chunk) {
        const size_t length = std::min(chunk, size - at);
        const size_t room = 2 * length + 16;
        buffer.assign(room, '\0');
        std::copy(data + at, data + at + length, buffer.begin());
        text.append(buffer.data(), decoder.Decode(buffer.data(), length, room));
    }
    buffer.assign(16, '\0');
    text.append(buffer.data(), decoder.Finish(buffer.data(), buffer.size()));
    return text;
}

bool Same(const sheetpick::Request& a, const sheetpick::Request& b) {
    if (a.Ends != b.Ends)
        return false;
    for (int end = 0; end < a.Ends; ++end)
        if (!(a.Lat[end] == b.Lat[end] || (std::isnan(a.Lat[end]) && std::isnan(b.Lat[end]))) ||
            !(a.Lon[end] == b.Lon[end] || (std::isnan(a.Lon[end]) && std::isnan(b.Lon[end]))))
            return false;
    return true;
}

void CheckLine(std::string_view line, const sheetpick::ReaderOptions& options) {
    sheetpick::Request first, second;
    std::string firstError, secondError;
    try {
        first = sheetpick::ReadRequest(line, options);
    } catch (const sheetpick::ReadError& e) {
        firstError = e.what();
    }
    try {
        second = sheetpick::ReadRequest(line, options);
    } catch (const sheetpick::ReadError& e) {
        secondError = e.what();
    }
    Check(firstError == secondError, "two readings of one line disagree", line);
    if (!firstError.empty()) {
        Check(firstError.size() < 4096 + 16 * line.size(), "a message out of all measure", line);
        for (char c : firstError)
            Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                  "a control character in a message", line);
        return;
    }
    Check(Same(first, second), "two readings of one line disagree", line);
    Check(first.Ends == 1 || first.Ends == 2, "a request of neither one nor two ends", line);
    if (options.ArcSeconds)
        return;
    for (int end = 0; end < first.Ends; ++end) {
        const double lat = first.Lat[end], lon = first.Lon[end];
        Check(std::isfinite(lat) && std::isfinite(lon), "an end that is not finite", line);
        Check(std::fabs(lat) <= 90 * 3600.0, "a latitude past a pole", line);
        Check(std::fabs(lon) <= 360 * 3600.0, "a longitude past a turn", line);
        char again[96];
        std::snprintf(again, sizeof again, "%.12f %.12f", lat / 3600, lon / 3600);
        const sheetpick::Request back = sheetpick::ReadRequest(again, {false, false});
        Check(std::fabs(back.Lat[0] - lat) < 1e-6 && std::fabs(back.Lon[0] - lon) < 1e-6,
              "the point written back reads elsewhere", line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const sheetpick::ReaderOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const size_t chunk = static_cast<size_t>(data[0] >> 2) + 1;
    const std::string text = Decoded(data + 1, size - 1, chunk);
    Check(text.find('\r') == std::string::npos, "a CR left in decoded text", text);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view request =
            sheetpick::RequestText(std::string_view(text).substr(start, end - start));
        if (!request.empty())
            CheckLine(request, options);
        start = end + 1;
    }
    return 0;
}
