/*
 * Turns one or two fields of signed digits into points in arc-seconds and stores them as the ends
 * of a request. Each field is read as a latitude and then a longitude, with one position carried
 * through the field from step to step. A field that does not fit the notation gives false, while
 * one that fits but lies out of range goes to Fail.
 */
#include "Iso6709.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ReaderText.h"
#include "SheetGrid.h"

namespace sheetpick::reading {

namespace {

constexpr double MaxIsoLongitudeDegrees = HalfTurn / ArcSecondsPerDegree;  // 180

// One coordinate of ISO 6709: a sign, then degrees of `degreeDigits` digits,
// optionally minutes and seconds of two digits each, the last with decimals:
// +55.75, +5545.5, +554530.25 (latitude); +037.62, +03737.5, +0373710
// (longitude). False if `text` from `pos` holds none.
bool TakeIsoCoordinate(std::string_view text, size_t& pos, int degreeDigits, double& arcSeconds) {
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
        return false;
    const bool negative = text[pos] == '-';
    size_t at = pos + 1;
    const size_t digitsBegin = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    // The digit count alone tells the form: a latitude of 2 digits is degrees, 4 adds minutes, 6
    // adds seconds, and 3 or 5 are refused.
    const size_t whole = at - digitsBegin;
    if (whole != static_cast<size_t>(degreeDigits) &&
        whole != static_cast<size_t>(degreeDigits) + 2 &&
        whole != static_cast<size_t>(degreeDigits) + 4)
        return false;
    size_t end = at;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        // A decimal point needs a digit after it: "+55." is refused.
        if (end == at + 1)
            return false;
    }
    const int parts = 1 + static_cast<int>((whole - static_cast<size_t>(degreeDigits)) / 2);
    uint64_t wholeSeconds = 0;
    size_t partBegin = digitsBegin;
    static constexpr uint64_t Unit[3] = {ArcSecondsPerDegree, ArcSecondsPerMinute, 1};
    // Parts before the last are whole and summed as integers; the last keeps its decimals. +5545.5
    // gives 55 * 3600 = 198 000 here, then 45.5 * 60 = 2730 more, 200 730 in all.
    for (int part = 0; part + 1 < parts; ++part) {
        const size_t length = part == 0 ? static_cast<size_t>(degreeDigits) : 2;
        uint64_t value = 0;
        for (size_t k = 0; k < length; ++k)
            value = value * 10 + static_cast<uint64_t>(text[partBegin + k] - '0');
        if (part > 0 && value >= 60)
            return false;
        wholeSeconds += value * Unit[part];
        partBegin += length;
    }
    size_t lastPos = partBegin;
    Number last;
    ScanNumber(text, lastPos, last);
    if (lastPos != end || last.Long())
        return false;
    // The division drops the decimals, so 59.99 minutes pass as 59 and 60.0 are refused. Degrees
    // standing alone have no such limit; their range is checked in ReadIsoRequest.
    if (parts > 1 && last.Mantissa / static_cast<uint64_t>(Power10(last.Decimals)) >= 60)
        return false;
    const double value = ArcSecondsOf(wholeSeconds, last, Unit[parts - 1]);
    arcSeconds = negative ? -value : value;
    pos = end;
    return true;
}

// A point written in ISO 6709: latitude, longitude, an optional height, an
// optional "/" at the end ("+55.75+037.62/", "+554500+0373700+120/").
bool ReadIsoPoint(std::string_view token, double& lat, double& lon) {
    size_t pos = 0;
    if (!TakeIsoCoordinate(token, pos, 2, lat) || !TakeIsoCoordinate(token, pos, 3, lon))
        return false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {  // the height
        ++pos;
        Number height;
        // The height must be a number, but its value is dropped.
        if (ScanNumber(token, pos, height) == 0)
            return false;
    }
    if (pos < token.size() && token[pos] == '/')
        ++pos;
    // Leftover characters mean the token is not a point in this notation.
    return pos == token.size();
}

}  // namespace

bool ReadIsoRequest(const std::vector<std::string_view>& fields, Request& request) {
    double lat[2], lon[2];
    if ((fields.size() != 1 && fields.size() != 2) || !ReadIsoPoint(fields[0], lat[0], lon[0]) ||
        (fields.size() == 2 && !ReadIsoPoint(fields[1], lat[1], lon[1])))
        return false;
    request.Ends = static_cast<int>(fields.size());
    for (int end = 0; end < request.Ends; ++end) {
        // The limits themselves are allowed: exactly 90 or 180 degrees passes.
        if (std::fabs(lat[end]) > MaxLatitudeDegrees * SecondsPerDegree ||
            std::fabs(lon[end]) > MaxIsoLongitudeDegrees * SecondsPerDegree)
            Fail(Quote(fields[static_cast<size_t>(end)]) +
                 " is outside -90..90 degrees of latitude or -180..180 of longitude");
        request.Lat[end] = lat[end];
        request.Lon[end] = lon[end];
    }
    return true;
}

}  // namespace sheetpick::reading
