#include "GaussKruger.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "SheetGrid.h"

namespace cli {

namespace {

using sheetpick::geo::FirstGaussKrugerZone;
using sheetpick::geo::LastGaussKrugerZone;
constexpr double MetresPerZoneNumber = 1e6;
// The meridian's length from the equator to the pole on Krasovsky's
// ellipsoid, rounded up: no northing is longer.
constexpr double QuarterMeridianMetres = 10'002'140;
constexpr double ZoneHalfWidthDegrees = 3;
// How far past its edge a zone is still taken: a whole zone, past the far
// edge of its neighbour, is farther than any survey keeps to one zone.
constexpr double FarthestPastZoneDegrees = 6;

std::string Quote(std::string_view text) {
    return '"' + std::string(text) + '"';
}

std::string Metres(double value) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

}  // namespace

GaussKrugerReader::GaussKrugerReader(std::string sheetCrs) : SheetCrs(std::move(sheetCrs)) {}

GaussKrugerReader::Located GaussKrugerReader::Locate(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || y < 0)
        throw sheetpick::ReadError("x " + Metres(x) + ", y " + Metres(y) +
                                   " is no Gauss-Kruger point: y carries the zone in its millions");
    if (std::fabs(x) > QuarterMeridianMetres)
        throw sheetpick::ReadError("x " + Metres(x) + " cannot be a northing, which is at most " +
                                   Metres(QuarterMeridianMetres) +
                                   ": a Gauss-Kruger line holds x (the northing) first, then y");
    Located at;
    at.Zone = static_cast<int>(std::floor(y / MetresPerZoneNumber));
    const int zone = at.Zone;
    if (zone < FirstGaussKrugerZone || zone > LastGaussKrugerZone)
        throw sheetpick::ReadError("y " + Metres(y) + " names zone " + std::to_string(zone) +
                                   ", which has no Gauss-Kruger system of SK-42 (zones " +
                                   std::to_string(FirstGaussKrugerZone) + " to " +
                                   std::to_string(LastGaussKrugerZone) + ")");
    auto& transform = Zones[zone];
    if (!transform) {
        try {
            transform = std::make_unique<sheetpick::geo::TypedCoordinates>(
                sheetpick::geo::GaussKrugerCrs(zone), SheetCrs);
        } catch (const sheetpick::geo::GeoError& e) {
            throw sheetpick::ReadError("zone " + std::to_string(zone) + ": " + e.what());
        }
    }
    // Any position the zone's projection converts is taken, past the zone's
    // edges too; one past the overlap is noticed once (see ZoneOverlapDegrees).
    try {
        at.Point = transform->FromPair(x, y);
    } catch (const sheetpick::geo::GeoError& e) {
        throw sheetpick::ReadError("x " + Metres(x) + ", y " + Metres(y) + " in zone " +
                                   std::to_string(zone) + ": " + e.what());
    }
    at.Notices = transform->TakeNotices();
    if (!std::isfinite(at.Point.Lat) || std::fabs(at.Point.Lat) > sheetpick::QuarterTurn)
        throw sheetpick::ReadError("x " + Metres(x) + ", y " + Metres(y) + " in zone " +
                                   std::to_string(zone) + " lies beyond the pole");
    at.Point.Lon = std::remainder(at.Point.Lon, double{sheetpick::FullTurn});
    const double central = (6.0 * zone - 3) * sheetpick::ArcSecondsPerDegree;
    at.PastDegrees =
        std::fabs(std::remainder(at.Point.Lon - central, double{sheetpick::FullTurn})) /
            sheetpick::ArcSecondsPerDegree -
        ZoneHalfWidthDegrees;
    return at;
}

sheetpick::LatLon GaussKrugerReader::Point(double x, double y) {
    Located at = Locate(x, y);
    const auto past = [&](const Located& where) {
        char degrees[16];
        std::snprintf(degrees, sizeof degrees, "%.1f", where.PastDegrees);
        return "x " + Metres(x) + ", y " + Metres(y) + " lies " + degrees +
               "° past the edge of zone " + std::to_string(where.Zone);
    };
    if (at.PastDegrees > FarthestPastZoneDegrees)
        throw sheetpick::ReadError(past(at) + ", farther than any survey keeps to one zone: is " +
                                   "it in another zone, or are x and y swapped? x is the " +
                                   "northing, y the easting with the zone in its millions");
    if (at.PastDegrees > sheetpick::geo::ZoneOverlapDegrees) {
        // Far out of its zone, while the numbers swapped lie inside theirs:
        // x and y were written the other way round.
        std::optional<Located> swapped;
        try {
            swapped = Locate(y, x);
        } catch (const sheetpick::ReadError&) {
        }
        if (swapped && swapped->PastDegrees <= sheetpick::geo::ZoneOverlapDegrees)
            throw sheetpick::ReadError(past(at) + ", while y " + Metres(y) + ", x " + Metres(x) +
                                       " lies inside zone " + std::to_string(swapped->Zone) +
                                       ": x and y seem swapped; x is the northing, y the easting " +
                                       "with the zone in its millions");
    }
    for (auto& notice : at.Notices)
        if (!Said[notice.What]) {
            Said[notice.What] = true;
            Notices.push_back(std::move(notice));
        }
    return at.Point;
}

sheetpick::Request GaussKrugerReader::Read(std::string_view line) {
    try {
        return ReadNumbers(line);
    } catch (const sheetpick::ReadError& e) {
        // "6183913,5 7413757,6": a comma between digits is a decimal comma.
        for (size_t i = 1; i + 1 < line.size(); ++i)
            if (line[i] == ',' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(line[i + 1])))
                throw sheetpick::ReadError(std::string(e.what()) +
                                           "; decimals are written with a point (6183913.5), "
                                           "a comma parts the numbers");
        throw;
    }
}

std::vector<sheetpick::geo::Notice> GaussKrugerReader::TakeNotices() {
    return std::exchange(Notices, {});
}

sheetpick::Request GaussKrugerReader::ReadNumbers(std::string_view line) {
    std::vector<double> numbers;
    for (size_t pos = 0; pos < line.size();) {
        if (line[pos] == ' ' || line[pos] == '\t' || line[pos] == ',') {
            ++pos;
            continue;
        }
        size_t end = line.find_first_of(" \t,", pos);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        double value = 0;
        const auto [stop, error] =
            std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || stop != token.data() + token.size())
            throw sheetpick::ReadError(Quote(token) + " is not a number of metres");
        numbers.push_back(value);
        pos = end;
    }
    if (numbers.size() != 2 && numbers.size() != 4)
        throw sheetpick::ReadError(
            "a Gauss-Kruger line holds x y (a point) or x y x y (a segment), not " +
            std::to_string(numbers.size()) + " numbers");
    sheetpick::Request request;
    request.Ends = static_cast<int>(numbers.size() / 2);
    for (int end = 0; end < request.Ends; ++end) {
        const sheetpick::LatLon point = Point(numbers[2 * end], numbers[2 * end + 1]);
        request.Lat[end] = point.Lat;
        request.Lon[end] = point.Lon;
    }
    return request;
}

}  // namespace cli
