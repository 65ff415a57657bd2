#include "RequestCutter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CoordinateParse.h"
#include "Formatting.h"
#include "ReaderText.h"

namespace sheetpick::reading {

namespace {

constexpr size_t MaxFieldsPerCoordinate = 5;  // 55° 45' 30" с. ш.
// A line of more fields is no request (a segment in DMS, Russian words apart).
constexpr size_t MaxFields = 24;

// A token that is a hemisphere word and nothing else.
bool IsHemisphereOnly(std::string_view token) {
    size_t pos = 0;
    return TakeHemisphere(token, pos).Kind != Axis::Unknown && pos == token.size();
}

// True for the first or the second half of a Russian hemisphere word
// written apart, "с." or "ш." of "с. ш.".
bool IsRussianHalf(std::string_view token) {
    if (token.ends_with("."))
        token.remove_suffix(1);
    static constexpr std::string_view halves[] = {"\u0441", "\u0421", "\u044E", "\u042E",
                                                  "\u0432", "\u0412", "\u0437", "\u0417",
                                                  "\u0448", "\u0428", "\u0434", "\u0414"};
    for (auto letter : halves)
        if (token == letter)
            return true;
    return false;
}

// Two coordinates made into one end: which is the latitude, by the
// hemisphere letters or else by the order; their ranges. Empty, or why not.
std::string PairUp(const Coordinate& a, const Coordinate& b, std::string_view first,
                   std::string_view second, const ReaderOptions& options, double& lat,
                   double& lon) {
    const Axis firstDefault = options.LongitudeFirst ? Axis::Longitude : Axis::Latitude;
    Axis kindA = a.Kind;
    const Axis kindB = b.Kind;
    if (kindA != Axis::Unknown && kindA == kindB)
        return std::string(kindA == Axis::Latitude ? "two latitudes, " : "two longitudes, ") +
               Quote(first) + " and " + Quote(second);
    if (kindA == Axis::Unknown)
        kindA = kindB == Axis::Unknown    ? firstDefault
                : kindB == Axis::Latitude ? Axis::Longitude
                                          : Axis::Latitude;
    const bool aIsLatitude = kindA == Axis::Latitude;
    lat = aIsLatitude ? a.ArcSeconds : b.ArcSeconds;
    lon = aIsLatitude ? b.ArcSeconds : a.ArcSeconds;
    if (!options.ArcSeconds) {
        const std::string_view latText = aIsLatitude ? first : second;
        const std::string_view lonText = aIsLatitude ? second : first;
        if (std::fabs(lat) > MaxLatitudeDegrees * SecondsPerDegree)
            return "latitude " + Quote(latText) + " (" + Degrees(lat) +
                   " degrees) is outside -90..90";
        if (std::fabs(lon) > MaxLongitudeDegrees * SecondsPerDegree)
            return "longitude " + Quote(lonText) + " (" + Degrees(lon) +
                   " degrees) is outside -360..360";
    }
    return {};
}

bool operator==(const Request& a, const Request& b) {
    if (a.Ends != b.Ends)
        return false;
    for (int end = 0; end < a.Ends; ++end)
        if (a.Lat[end] != b.Lat[end] || a.Lon[end] != b.Lon[end])
            return false;
    return true;
}

}  // namespace

// Fields between blanks and commas; a comma stands between two fields.
std::vector<Span> Fields(std::string_view line) {
    std::vector<Span> spans;
    size_t pos = 0;
    bool afterComma = false;
    while (true) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size()) {
            if (afterComma)
                Fail("an empty field after the last comma in " + Quote(line));
            break;
        }
        if (line[pos] == ',') {
            if (afterComma || spans.empty())
                Fail("an empty field between commas in " + Quote(line));
            afterComma = true;
            ++pos;
            continue;
        }
        const size_t begin = pos;
        while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != ',')
            ++pos;
        if (spans.size() == MaxFields)
            Fail("too many coordinates in " + Quote(line));
        spans.push_back({begin, pos, afterComma});
        afterComma = false;
    }
    return spans;
}

std::string CountMessage(size_t count, std::string_view line) {
    return std::to_string(count) + (count == 1 ? " coordinate" : " coordinates") + " in " +
           Quote(line) + "; a point takes 2, a segment 4";
}

// Coordinates made into a request; empty, or why not.
std::string MakeRequest(const std::vector<Coordinate>& coordinates,
                        const std::vector<std::string_view>& texts, const ReaderOptions& options,
                        Request& request) {
    request = {};
    request.Ends = static_cast<int>(coordinates.size() / 2);
    for (int end = 0; end < request.Ends; ++end) {
        const size_t i = 2 * static_cast<size_t>(end);
        std::string why = PairUp(coordinates[i], coordinates[i + 1], texts[i], texts[i + 1],
                                 options, request.Lat[end], request.Lon[end]);
        if (!why.empty())
            return why;
    }
    return {};
}

// The reading of a line whose fields carry marks or hemisphere letters: the
// fields are cut into 2 or 4 coordinates in every way that gives each a
// valid reading (see ReadRequest in the header for the rule).
Request ReadMarkedLine(std::string_view line, const std::vector<Span>& fields,
                       const ReaderOptions& options) {
    const size_t n = fields.size();
    // Every run of fields i..j-1 that no comma cuts, read as one coordinate.
    struct Run {
        bool Valid = false;
        Parsed Value;
        std::string Why;
    };
    std::vector<Run> runs(n * (n + 1));
    const auto run = [&](size_t i, size_t j) -> Run& { return runs[i * (n + 1) + j]; };
    const auto text = [&](size_t i, size_t j) {
        return line.substr(fields[i].Begin, fields[j - 1].End - fields[i].Begin);
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j <= n && j - i <= MaxFieldsPerCoordinate; ++j) {
            if (j > i + 1 && fields[j - 1].CommaBefore)
                break;
            Run& r = run(i, j);
            try {
                r.Value = ParseCoordinate(text(i, j), true);
                r.Valid = r.Value.FirstIsDegrees;  // a coordinate begins with its degrees
                if (!r.Valid)
                    r.Why = "minutes or seconds without degrees in " + Quote(text(i, j));
            } catch (const ReadError& e) {
                r.Why = e.what();
            }
        }

    // A reading: 2 or 4 coordinates that make a request, or 1 or 3, which
    // make none but show that the line may mean something else.
    struct Reading {
        Request Value;
        std::vector<std::pair<size_t, size_t>> Cuts;
        bool Marked;  // every coordinate carries a hemisphere letter or a degree sign
        bool Whole() const { return Cuts.size() % 2 == 0; }
    };
    std::vector<Reading> readings;
    std::string pairingWhy;
    std::vector<std::pair<size_t, size_t>> cuts;
    // A number with a small s right after it ("30s") that follows minutes
    // ("45m", "45'") with no comma between is their seconds, never a
    // coordinate of its own (30 South): no cut there.
    const auto secondsOfMinutes = [&](size_t i) {
        if (i == 0 || fields[i].CommaBefore)
            return false;
        const std::string_view before = Text(line, fields[i - 1]);
        const std::string_view field = Text(line, fields[i]);
        const bool minutes = before.ends_with('\'') || before.ends_with('m') ||
                             before.ends_with("\u2032") || before.ends_with("\u2019");
        if (!minutes || field.size() < 2 || field.back() != 's')
            return false;
        size_t pos = 0;
        Number number;
        return ScanNumber(field, pos, number) > 0 && pos + 1 == field.size();
    };
    // Depth-first over the ways to cut fields from `i` on into `left` coordinates.
    const auto search = [&](auto&& self, size_t i, size_t left) -> void {
        if (i < n && secondsOfMinutes(i))
            return;
        if (left == 0) {
            if (i != n)
                return;
            std::vector<Coordinate> coordinates;
            std::vector<std::string_view> texts;
            bool marked = true;
            for (auto [a, b] : cuts) {
                const Parsed& p = run(a, b).Value;
                coordinates.push_back(p.Value);
                texts.push_back(text(a, b));
                marked = marked && (p.Value.Kind != Axis::Unknown || p.DegreesMarked);
            }
            Request request;
            if (cuts.size() % 2 == 1) {
                readings.push_back({request, cuts, marked});
                return;
            }
            std::string why = MakeRequest(coordinates, texts, options, request);
            if (!why.empty()) {
                if (pairingWhy.empty())
                    pairingWhy = why;
                return;
            }
            readings.push_back({request, cuts, marked});
            return;
        }
        for (size_t j = i + 1; j + left - 1 <= n; ++j) {
            if (j > i + 1 && fields[j - 1].CommaBefore)
                break;
            if (!run(i, j).Valid)
                continue;
            cuts.emplace_back(i, j);
            self(self, j, left - 1);
            cuts.pop_back();
        }
    };
    for (size_t count : {1, 2, 3, 4})
        search(search, 0, count);

    std::vector<const Reading*> chosen;
    for (const auto& reading : readings)
        if (reading.Marked)
            chosen.push_back(&reading);
    if (chosen.empty())
        for (const auto& reading : readings)
            chosen.push_back(&reading);
    const auto show = [&](const Reading& reading) {
        std::string shown;
        for (auto [a, b] : reading.Cuts)
            shown += (shown.empty() ? "" : ", ") + Quote(text(a, b));
        return shown;
    };
    const auto whole = std::find_if(chosen.begin(), chosen.end(),
                                    [](const Reading* reading) { return reading->Whole(); });
    if (whole != chosen.end()) {
        for (const Reading* other : chosen)
            if (!other->Whole() || !(other->Value == (*whole)->Value))
                Fail(Quote(line) + " can be read two ways, as " + show(**whole) + " or as " +
                     show(*other) +
                     "; put a hemisphere letter or a degree sign at each coordinate");
        return (*whole)->Value;
    }
    if (!chosen.empty()) {
        for (const auto& reading : readings)
            if (reading.Whole())
                Fail(Quote(line) + " can be read two ways, as " + show(reading) + " or as " +
                     show(*chosen[0]) +
                     "; put a hemisphere letter or a degree sign at each coordinate");
        if (pairingWhy.empty())
            Fail(CountMessage(chosen[0]->Cuts.size(), line));
    }
    if (!pairingWhy.empty())
        Fail(pairingWhy);

    // No reading at all: the first field that is no coordinate by itself, or
    // the fewest coordinates the line can be cut into.
    for (size_t i = 0; i < n; ++i) {
        const std::string_view field = Text(line, fields[i]);
        if (IsHemisphereOnly(field) || IsRussianHalf(field))
            continue;
        ParseCoordinate(field, false);  // throws
    }
    std::vector<size_t> fewest(n + 1, n + 1);
    fewest[0] = 0;
    for (size_t j = 1; j <= n; ++j)
        for (size_t i = 0; i < j; ++i)
            if (fewest[i] <= n && run(i, j).Valid && !(j > i + 1 && fields[j - 1].CommaBefore))
                fewest[j] = std::min(fewest[j], fewest[i] + 1);
    if (fewest[n] <= n)
        Fail(CountMessage(fewest[n], line));
    Fail("cannot read " + Quote(line) + " as coordinates");
}

}  // namespace sheetpick::reading
