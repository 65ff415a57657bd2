// One coordinate, and the entry points that send a line to the reading that
// takes it: two plain numbers at once, arc-seconds, ISO 6709 (Iso6709.cpp),
// bare numbers, or the cutting of marked fields (RequestCutter.cpp).

#include "CoordinateReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CodePage.h"
#include "CoordinateParse.h"
#include "Iso6709.h"
#include "NumberText.h"
#include "ReaderText.h"
#include "RequestCutter.h"
#include "SheetGrid.h"

namespace sheetpick {

namespace reading {

namespace {

constexpr uint64_t MaxWholeDegrees = 1'000'000;

// Signs that mark a part: rank 3 degrees, 2 minutes, 1 seconds.
int TakeMark(std::string_view text, size_t& pos) {
    if (pos >= text.size())
        return 0;
    switch (text[pos]) {  // the first bytes of the signs below
        case '\'':
        case '"':
        case 'd':
        case 'D':
        case 'm':
        case '\xC2':
        case '\xCB':
        case '\xE2':
            break;
        default:
            return 0;
    }
    // Seconds first: two apostrophes are a second sign, not a minute sign.
    static constexpr std::string_view seconds[] = {"''", "\"", "\u2033", "\u201D", "\u201C"};
    static constexpr std::string_view minutes[] = {"'",      "\u2032", "\u2019",
                                                   "\u2018", "\u00B4", "m"};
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

bool TakeNumber(std::string_view text, size_t& pos, Number& number, std::string_view token) {
    size_t at = pos;
    if (ScanNumber(text, at, number) == 0)
        return false;
    if (!Fits(number))
        Fail("too many digits in " + Quote(token));
    pos = at;
    return true;
}

const char* PartName(int rank) {
    return rank == 3 ? "degrees" : rank == 2 ? "minutes" : "seconds";
}

}  // namespace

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

// "nan", "inf", "-Infinity": what programs write for no number.
bool IsNoNumber(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+'))
        token.remove_prefix(1);
    std::string lower;
    for (const char c : token)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

Parsed ParseCoordinate(std::string_view token, bool blankParts) {
    if (IsNoNumber(token))
        Fail(Quote(token) + " is not a number: no coordinate");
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
        if (i + 1 < count && part.Long())
            Fail("too many digits in " + Quote(token));
        if (ranks[i] < 3 &&
            (part.Long() ? LongArcSeconds(0, part, 1) >= 60
                         : part.Mantissa / static_cast<uint64_t>(Power10(part.Decimals)) >= 60))
            Fail(std::string(PartName(ranks[i])) + " of 60 or more in " + Quote(token));
        // Whole degrees past any coordinate would overflow the sum below.
        if (i + 1 < count && part.Mantissa > MaxWholeDegrees)
            Fail("degrees beyond any coordinate in " + Quote(token));
    }
    static constexpr uint64_t Unit[4] = {0, 1, ArcSecondsPerMinute, ArcSecondsPerDegree};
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

}  // namespace reading

using namespace reading;

namespace {

constexpr size_t MaxCoordinates = 8;  // a bare line of more is no request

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
        const double seconds = ArcSecondsOf(0, number, ArcSecondsPerDegree);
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

// A plain number: an optional sign, digits and at most one decimal point.
bool IsPlainNumber(std::string_view token) {
    size_t pos = 0;
    if (pos < token.size() && (token[pos] == '-' || token[pos] == '+'))
        ++pos;
    Number number;
    return ScanNumber(token, pos, number) > 0 && pos == token.size();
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
            if (!ReadWholeDouble(token, c.ArcSeconds))
                Fail("cannot read " + Quote(token) + " as a number of arc-seconds");
            coordinates.push_back(c);
        }
    } else if (ReadIsoRequest(texts, request)) {
        return request;  // latitude first whatever -w says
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
