#include "CoordinateReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CodePage.h"
#include "Formatting.h"

namespace sheetpick {

namespace {

constexpr double SecondsPerDegree = 3600;
constexpr double MaxLatitudeDegrees = 90;
constexpr double MaxLongitudeDegrees = 360;  // east longitudes run to 360
constexpr int MaxDigits = 17;                // beyond this a number is not a coordinate
constexpr int MaxDecimals = 18;              // and 10^18 still fits the arithmetic
constexpr uint64_t MaxWholeDegrees = 1'000'000;
constexpr double MaxIsoLongitudeDegrees = 180;
constexpr size_t MaxCoordinates = 8;          // a bare line of more is no request
constexpr size_t MaxFieldsPerCoordinate = 5;  // 55° 45' 30" с. ш.
constexpr size_t MaxFields =
    24;  // nor a line of more fields (a segment in DMS, Russian words apart)

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += EscapeControls(text);
    quoted += '"';
    return quoted;
}

[[noreturn]] void Fail(const std::string& message) {
    throw ReadError(message);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// True when `text` continues at `pos` with `word`; advances past it.
bool Take(std::string_view text, size_t& pos, std::string_view word) {
    if (pos + word.size() > text.size() || text[pos] != word[0] ||
        text.compare(pos, word.size(), word) != 0)
        return false;
    pos += word.size();
    return true;
}

// Signs that mark a part: rank 3 degrees, 2 minutes, 1 seconds.
int TakeMark(std::string_view text, size_t& pos) {
    if (pos >= text.size())
        return 0;
    switch (text[pos]) {  // the first bytes of the signs below
        case '\'':
        case '"':
        case 'd':
        case 'D':
        case '\xC2':
        case '\xCB':
        case '\xE2':
            break;
        default:
            return 0;
    }
    // Seconds first: two apostrophes are a second sign, not a minute sign.
    static constexpr std::string_view seconds[] = {"''", "\"", "\u2033", "\u201D", "\u201C"};
    static constexpr std::string_view minutes[] = {"'", "\u2032", "\u2019", "\u2018", "\u00B4"};
    static constexpr std::string_view degrees[] = {"\u00B0", "\u00BA", "\u02DA", "d", "D"};
    for (auto mark : seconds)
        if (Take(text, pos, mark))
            return 1;
    for (auto mark : minutes)
        if (Take(text, pos, mark))
            return 2;
    for (auto mark : degrees)
        if (Take(text, pos, mark))
            return 3;
    return 0;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

struct Hemisphere {
    Axis Kind = Axis::Unknown;
    bool Negative = false;
};

// A hemisphere letter N S E W (either case), or с.ш. ю.ш. в.д. з.д. with
// or without their dots, in either case.
Hemisphere TakeHemisphere(std::string_view text, size_t& pos) {
    if (pos >= text.size())
        return {};
    {
        switch (text[pos]) {
            case 'N':
            case 'n':
                ++pos;
                return {Axis::Latitude, false};
            case 'S':
            case 's':
                ++pos;
                return {Axis::Latitude, true};
            case 'E':
            case 'e':
                ++pos;
                return {Axis::Longitude, false};
            case 'W':
            case 'w':
                ++pos;
                return {Axis::Longitude, true};
            case '\xD0':  // Cyrillic letters, below
            case '\xD1':
                break;
            default:
                return {};
        }
    }
    struct Russian {
        std::string_view First[2], Second[2];
        Hemisphere Meaning;
    };
    static const Russian words[] = {
        {{"\u0441", "\u0421"}, {"\u0448", "\u0428"}, {Axis::Latitude, false}},   // с.ш.
        {{"\u044E", "\u042E"}, {"\u0448", "\u0428"}, {Axis::Latitude, true}},    // ю.ш.
        {{"\u0432", "\u0412"}, {"\u0434", "\u0414"}, {Axis::Longitude, false}},  // в.д.
        {{"\u0437", "\u0417"}, {"\u0434", "\u0414"}, {Axis::Longitude, true}},   // з.д.
    };
    for (const auto& word : words) {
        size_t at = pos;
        if (!Take(text, at, word.First[0]) && !Take(text, at, word.First[1]))
            continue;
        Take(text, at, ".");
        SkipBlanks(text, at);  // "с. ш." as Russian texts set it
        if (!Take(text, at, word.Second[0]) && !Take(text, at, word.Second[1]))
            continue;
        Take(text, at, ".");
        pos = at;
        return word.Meaning;
    }
    return {};
}

// A number as written: digits with at most one decimal point.
struct Number {
    uint64_t Mantissa = 0;  // all digits, the point left out
    int Decimals = 0;       // digits after the point
    int Digits = 0;
    bool Whole() const { return Decimals == 0; }
};

// Reads digits with at most one decimal point from `pos` on; the count of digits read.
int ScanNumber(std::string_view text, size_t& pos, Number& number) {
    bool point = false;
    number = {};
    int digits = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsDigit(c)) {
            if (number.Digits > 0 || c != '0')
                ++number.Digits;
            if (point)
                ++number.Decimals;
            number.Mantissa = number.Mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return digits;
}

bool Fits(const Number& number) {
    return number.Digits <= MaxDigits && number.Decimals <= MaxDecimals;
}

bool TakeNumber(std::string_view text, size_t& pos, Number& number, std::string_view token) {
    size_t at = pos;
    if (ScanNumber(text, at, number) == 0)
        return false;
    if (!Fits(number))
        Fail("too many digits in " + Quote(token));
    pos = at;
    return true;
}

double Power10(int n) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return powers[n];
}

// whole + last * unit arc-seconds, `whole` and `unit` whole numbers: one
// fraction divided once, so that a written boundary such as 55.75 or
// 37:33:45 is met exactly.
double ArcSecondsOf(uint64_t whole, const Number& last, uint64_t unit) {
    const uint64_t scale = static_cast<uint64_t>(Power10(last.Decimals));
    const uint64_t limit = uint64_t{1} << 53;
    if (last.Mantissa <= limit / unit && whole <= limit / scale &&
        whole * scale + last.Mantissa * unit <= limit)
        return static_cast<double>(whole * scale + last.Mantissa * unit) / Power10(last.Decimals);
    return static_cast<double>(static_cast<long double>(whole) +
                               static_cast<long double>(last.Mantissa) * unit /
                                   static_cast<long double>(Power10(last.Decimals)));
}

const char* PartName(int rank) {
    return rank == 3 ? "degrees" : rank == 2 ? "minutes" : "seconds";
}

}  // namespace

namespace {

// What the reading of one coordinate found besides its value.
struct Parsed {
    Coordinate Value;
    bool DegreesMarked = false;  // its first part is marked as degrees (° d or a colon)
    bool FirstIsDegrees = false;
};

// One coordinate. With `blankParts`, numbers without marks that stand apart
// are the successive parts of one coordinate ("N 55 45 30"), which only a
// hemisphere letter can make plain: without one it is refused.
Parsed ParseCoordinate(std::string_view token, bool blankParts) {
    size_t pos = 0;
    const std::string_view text = token;
    const auto junk = [&]() -> std::string {
        return "cannot read " + Quote(text.substr(pos)) + " in " + Quote(token);
    };
    Parsed parsed;
    bool apart = false;          // the last number had no mark and a number follows
    bool unmarkedApart = false;  // two numbers without marks stand apart

    Hemisphere before = TakeHemisphere(text, pos);
    SkipBlanks(text, pos);
    bool negative = false, sign = false;
    if (Take(text, pos, "-") || Take(text, pos, "\u2212")) {
        negative = sign = true;
    } else if (Take(text, pos, "+")) {
        sign = true;
    }
    SkipBlanks(text, pos);

    // Up to three parts, by their signs (degrees, minutes, seconds, in this
    // order) or by colons; a last number without a sign is the next smaller
    // part, or decimal degrees when it stands alone.
    Number parts[3];
    int ranks[3] = {0, 0, 0};
    int count = 0;
    bool colons = false;
    while (count < 3) {
        Number number;
        if (!TakeNumber(text, pos, number, token)) {
            if (count == 0)
                Fail(pos < text.size() ? junk() : "no number in " + Quote(token));
            Fail(junk());
        }
        SkipBlanks(text, pos);
        const int previous = count == 0 ? 4 : ranks[count - 1];
        int rank = 0;
        // A small s right after a number marks seconds where the number can
        // be seconds (after minutes), is South where it cannot (a first
        // number, or minutes between colons), and is refused where it could
        // be either (a number after degrees: seconds, or minutes then South).
        if (pos < text.size() && text[pos] == 's' &&
            (pos + 1 == text.size() || !std::isalpha(static_cast<unsigned char>(text[pos + 1])))) {
            const int place = previous - 1;  // the part an unmarked number here would be
            if (place == 1) {
                ++pos;
                rank = 1;
            } else if (place == 2 && !colons) {
                const std::string before = EscapeControls(text.substr(0, pos));
                Fail("\"s\" in " + Quote(token) + " may mark seconds or South: write " + before +
                     "\" for seconds, or " + before + "'S for South");
            }
        }
        if (rank != 0) {
            if (rank >= previous)
                Fail(std::string(PartName(rank)) + " out of order in " + Quote(token));
            parts[count] = number;
            ranks[count++] = rank;
            break;
        }
        if (!colons) {
            rank = TakeMark(text, pos);
            if (rank == 0 && count == 0 && Take(text, pos, ":")) {
                colons = true;
                rank = 3;
            }
            if (count == 0 && rank == 3)
                parsed.DegreesMarked = true;
        } else {
            rank = previous - 1;
        }
        if (rank == 0) {  // unmarked: the part after the last, or plain degrees
            rank = previous == 4 ? 3 : previous - 1;
            if (rank == 0)
                Fail(junk());
            parts[count] = number;
            ranks[count++] = rank;
            unmarkedApart = unmarkedApart || apart;
            if (blankParts && rank > 1 && count < 3 && pos < text.size() &&
                (IsDigit(text[pos]) || text[pos] == '.')) {
                apart = true;
                continue;
            }
            break;
        }
        if (rank >= previous)
            Fail(std::string(PartName(rank)) + " out of order in " + Quote(token));
        parts[count] = number;
        ranks[count++] = rank;
        SkipBlanks(text, pos);
        if (colons) {
            // The colon after the degrees is taken already.
            if (count == 1)
                continue;
            if (count == 3 || !Take(text, pos, ":"))
                break;
            continue;
        }
        if (pos >= text.size() || !(IsDigit(text[pos]) || text[pos] == '.'))
            break;
    }
    SkipBlanks(text, pos);
    Hemisphere after = TakeHemisphere(text, pos);
    SkipBlanks(text, pos);
    if (pos != text.size())
        Fail(junk());
    if (before.Kind != Axis::Unknown && after.Kind != Axis::Unknown)
        Fail("two hemisphere letters in " + Quote(token));
    const Hemisphere hemisphere = before.Kind != Axis::Unknown ? before : after;
    if (hemisphere.Kind != Axis::Unknown && sign)
        Fail("both a sign and a hemisphere letter in " + Quote(token));
    if (unmarkedApart && hemisphere.Kind == Axis::Unknown)
        Fail("numbers apart without marks in " + Quote(token) +
             " need a hemisphere letter to be one coordinate");

    // Whole parts before the last, and the last.
    uint64_t whole = 0;
    for (int i = 0; i < count; ++i) {
        const Number& part = parts[i];
        if (i + 1 < count && !part.Whole())
            Fail("only the last part may have decimals in " + Quote(token));
        if (ranks[i] < 3 && part.Mantissa / static_cast<uint64_t>(Power10(part.Decimals)) >= 60)
            Fail(std::string(PartName(ranks[i])) + " of 60 or more in " + Quote(token));
        // Whole degrees past any coordinate would overflow the sum below.
        if (i + 1 < count && part.Mantissa > MaxWholeDegrees)
            Fail("degrees beyond any coordinate in " + Quote(token));
    }
    static constexpr uint64_t Unit[4] = {0, 1, 60, 3600};
    for (int i = 0; i + 1 < count; ++i)
        whole += parts[i].Mantissa * Unit[ranks[i]];
    const Number& last = parts[count - 1];
    double seconds = ArcSecondsOf(whole, last, Unit[ranks[count - 1]]);
    if (negative || hemisphere.Negative)
        seconds = -seconds;
    parsed.Value = {seconds, hemisphere.Kind};
    parsed.FirstIsDegrees = ranks[0] == 3;
    return parsed;
}

}  // namespace

Coordinate ReadCoordinate(std::string_view token) {
    return ParseCoordinate(token, false).Value;
}

std::string_view RequestText(std::string_view line) {
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos)
        line = line.substr(0, hash);
    size_t begin = 0, end = line.size();
    while (begin < end && (IsBlank(line[begin]) || line[begin] == '\n'))
        ++begin;
    while (end > begin && (IsBlank(line[end - 1]) || line[end - 1] == '\n'))
        --end;
    return line.substr(begin, end - begin);
}

namespace {

// The common case, two plain decimal numbers such as "55.758403 37.617300",
// read in one pass to the very values the full reading gives. False for
// anything else, which the full reading then takes (or refuses with its
// message).
bool ReadPlainPair(std::string_view line, const ReaderOptions& options, Request& request) {
    double values[2];
    size_t pos = 0;
    for (int n = 0; n < 2; ++n) {
        bool negative = false;
        if (pos < line.size() && (line[pos] == '-' || line[pos] == '+'))
            negative = line[pos++] == '-';
        Number number;
        if (ScanNumber(line, pos, number) == 0 || !Fits(number))
            return false;
        const double seconds = ArcSecondsOf(0, number, 3600);
        values[n] = negative ? -seconds : seconds;
        if (n == 1)
            break;
        // Blanks, or one comma with blanks around it.
        const size_t separator = pos;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            while (pos < line.size() && IsBlank(line[pos]))
                ++pos;
        }
        if (pos == separator)
            return false;
    }
    if (pos != line.size())
        return false;
    const double lat = options.LongitudeFirst ? values[1] : values[0];
    const double lon = options.LongitudeFirst ? values[0] : values[1];
    if (!(std::fabs(lat) <= MaxLatitudeDegrees * SecondsPerDegree) ||
        !(std::fabs(lon) <= MaxLongitudeDegrees * SecondsPerDegree))
        return false;
    request.Ends = 1;
    request.Lat[0] = lat;
    request.Lon[0] = lon;
    return true;
}

}  // namespace

namespace {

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

// A plain number: an optional sign, digits and at most one decimal point.
bool IsPlainNumber(std::string_view token) {
    size_t pos = 0;
    if (pos < token.size() && (token[pos] == '-' || token[pos] == '+'))
        ++pos;
    Number number;
    return ScanNumber(token, pos, number) > 0 && pos == token.size();
}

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
        if (end == at + 1)
            return false;
    }
    const int parts = 1 + static_cast<int>((whole - static_cast<size_t>(degreeDigits)) / 2);
    uint64_t wholeSeconds = 0;
    size_t partBegin = digitsBegin;
    static constexpr uint64_t Unit[3] = {3600, 60, 1};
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
    if (lastPos != end || !Fits(last))
        return false;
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
        if (ScanNumber(token, pos, height) == 0)
            return false;
    }
    if (pos < token.size() && token[pos] == '/')
        ++pos;
    return pos == token.size();
}

struct Span {
    size_t Begin, End;
    bool CommaBefore;  // a comma stands between this field and the one before
};

std::string_view Text(std::string_view line, Span span) {
    return line.substr(span.Begin, span.End - span.Begin);
}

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

bool operator==(const Request& a, const Request& b) {
    if (a.Ends != b.Ends)
        return false;
    for (int end = 0; end < a.Ends; ++end)
        if (a.Lat[end] != b.Lat[end] || a.Lon[end] != b.Lon[end])
            return false;
    return true;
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
    // Depth-first over the ways to cut fields from `i` on into `left` coordinates.
    const auto search = [&](auto&& self, size_t i, size_t left) -> void {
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

}  // namespace

Request ReadRequest(std::string_view line, const ReaderOptions& options) {
    if (!options.ArcSeconds) {
        Request request;
        if (ReadPlainPair(line, options, request))
            return request;
    }
    // "55,75 37,62" is two coordinates written with decimal commas, which no
    // reading can take apart safely.
    bool blank = false;
    for (char c : line)
        blank = blank || IsBlank(c);
    if (blank) {
        for (size_t i = 1; i + 1 < line.size(); ++i)
            if (line[i] == ',' && IsDigit(line[i - 1]) && IsDigit(line[i + 1]))
                Fail("a decimal comma in " + Quote(line) +
                     "? write decimals with a point, and put commas only between coordinates");
    }

    const std::vector<Span> fields = Fields(line);
    Request request;
    std::vector<Coordinate> coordinates;
    std::vector<std::string_view> texts;
    for (Span field : fields)
        texts.push_back(Text(line, field));

    if (options.ArcSeconds) {  // numbers, passed on as they are
        if (fields.size() != 2 && fields.size() != 4)
            Fail(fields.size() > MaxCoordinates ? "too many coordinates in " + Quote(line)
                                                : CountMessage(fields.size(), line));
        for (std::string_view token : texts) {
            Coordinate c;
            const auto [ptr, ec] =
                std::from_chars(token.data(), token.data() + token.size(), c.ArcSeconds);
            if (ec != std::errc() || ptr != token.data() + token.size())
                Fail("cannot read " + Quote(token) + " as a number of arc-seconds");
            coordinates.push_back(c);
        }
    } else if (double lat[2], lon[2];
               (fields.size() == 1 || fields.size() == 2) &&
               ReadIsoPoint(texts[0], lat[0], lon[0]) &&
               (fields.size() == 1 || ReadIsoPoint(texts[1], lat[1], lon[1]))) {
        // ISO 6709: each field is a point, latitude first whatever -w says.
        request.Ends = static_cast<int>(fields.size());
        for (int end = 0; end < request.Ends; ++end) {
            if (std::fabs(lat[end]) > MaxLatitudeDegrees * SecondsPerDegree ||
                std::fabs(lon[end]) > MaxIsoLongitudeDegrees * SecondsPerDegree)
                Fail(Quote(texts[static_cast<size_t>(end)]) +
                     " is outside -90..90 degrees of latitude or -180..180 of longitude");
            request.Lat[end] = lat[end];
            request.Lon[end] = lon[end];
        }
        return request;
    } else if (std::all_of(texts.begin(), texts.end(), IsPlainNumber)) {
        // Bare numbers are each a coordinate in degrees: 2 make a point, 4 a
        // segment. Any other count could be parts of fewer coordinates, read
        // in more than one way, and is refused.
        if (fields.size() > MaxCoordinates)
            Fail("too many coordinates in " + Quote(line));
        if (fields.size() != 2 && fields.size() != 4) {
            std::string why = CountMessage(fields.size(), line);
            if (fields.size() > 2)
                why +=
                    "; if some of the numbers are minutes or seconds, which of them cannot be "
                    "told: mark them (55\u00B045'30\") or put a hemisphere letter at each "
                    "coordinate (N55 45 30 E37 37 10)";
            Fail(why);
        }
        for (std::string_view token : texts)
            coordinates.push_back(ReadCoordinate(token));
    } else {
        return ReadMarkedLine(line, fields, options);
    }
    const std::string why = MakeRequest(coordinates, texts, options, request);
    if (!why.empty())
        Fail(why);
    return request;
}

}  // namespace sheetpick
