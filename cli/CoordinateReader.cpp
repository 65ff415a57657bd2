#include "CoordinateReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cli {

namespace {

constexpr double SecondsPerDegree = 3600;
constexpr double MaxLatitudeDegrees = 90;
constexpr double MaxLongitudeDegrees = 360;  // east longitudes run to 360
constexpr int MaxDigits = 17;                // beyond this a number is not a coordinate
constexpr int MaxDecimals = 18;              // and 10^18 still fits the arithmetic

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted.append(text);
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

Coordinate ReadCoordinate(std::string_view token) {
    size_t pos = 0;
    const std::string_view text = token;
    const auto junk = [&]() -> std::string {
        return "cannot read " + Quote(text.substr(pos)) + " in " + Quote(token);
    };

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
        if (!colons) {
            rank = TakeMark(text, pos);
            if (rank == 0 && count == 0 && Take(text, pos, ":")) {
                colons = true;
                rank = 3;
            }
        } else {
            rank = previous - 1;
        }
        if (rank == 0) {  // unmarked: the part after the last, or plain degrees
            rank = previous == 4 ? 3 : previous - 1;
            if (rank == 0)
                Fail(junk());
            parts[count] = number;
            ranks[count++] = rank;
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

    // Whole parts before the last, and the last.
    uint64_t whole = 0;
    for (int i = 0; i < count; ++i) {
        const Number& part = parts[i];
        if (i + 1 < count && !part.Whole())
            Fail("only the last part may have decimals in " + Quote(token));
        if (ranks[i] < 3 && part.Mantissa / static_cast<uint64_t>(Power10(part.Decimals)) >= 60)
            Fail(std::string(PartName(ranks[i])) + " of 60 or more in " + Quote(token));
    }
    static constexpr uint64_t Unit[4] = {0, 1, 60, 3600};
    for (int i = 0; i + 1 < count; ++i)
        whole += parts[i].Mantissa * Unit[ranks[i]];
    const Number& last = parts[count - 1];
    double seconds = ArcSecondsOf(whole, last, Unit[ranks[count - 1]]);
    if (negative || hemisphere.Negative)
        seconds = -seconds;
    return {seconds, hemisphere.Kind};
}

namespace {

// A token that is a hemisphere word and nothing else.
bool IsHemisphereOnly(std::string_view token) {
    size_t pos = 0;
    return TakeHemisphere(token, pos).Kind != Axis::Unknown && pos == token.size();
}

bool HasHemisphere(std::string_view token) {
    size_t pos = 0;
    if (TakeHemisphere(token, pos).Kind != Axis::Unknown)
        return true;
    // A hemisphere word at the end: try every place after the last digit.
    size_t lastDigit = token.find_last_of("0123456789");
    if (lastDigit == std::string_view::npos)
        return false;
    for (size_t at = lastDigit + 1; at < token.size(); ++at) {
        size_t p = at;
        if (TakeHemisphere(token, p).Kind != Axis::Unknown && p == token.size())
            return true;
    }
    return false;
}

// 1 for the first letter of a Russian hemisphere word written apart, "с." of
// "с. ш." (с ю в з), 2 for the second (ш д), 0 for anything else.
int RussianHalf(std::string_view token) {
    if (token.ends_with("."))
        token.remove_suffix(1);
    static constexpr std::string_view first[] = {"\u0441", "\u0421", "\u044E", "\u042E",
                                                 "\u0432", "\u0412", "\u0437", "\u0417"};
    static constexpr std::string_view second[] = {"\u0448", "\u0428", "\u0434", "\u0414"};
    for (auto letter : first)
        if (token == letter)
            return 1;
    for (auto letter : second)
        if (token == letter)
            return 2;
    return 0;
}

// Rank of the sign a token ends with (3 degrees, 2 minutes, 1 seconds), 0 if none.
int EndingRank(std::string_view token) {
    for (size_t length = std::min<size_t>(3, token.size()); length > 0; --length) {
        size_t pos = token.size() - length;
        const int rank = TakeMark(token, pos);
        if (rank > 0 && pos == token.size())
            return rank;
    }
    return 0;
}

// Rank of the first sign in a token that starts with a number, 0 if none.
int FirstRank(std::string_view token) {
    size_t pos = 0;
    while (pos < token.size() && (IsDigit(token[pos]) || token[pos] == '.'))
        ++pos;
    if (pos == 0)
        return 0;
    SkipBlanks(token, pos);
    return TakeMark(token, pos);
}

struct Span {
    size_t Begin, End;
};

double Degrees(double arcSeconds) {
    return arcSeconds / SecondsPerDegree;
}

std::string FormatDegrees(double degrees) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, degrees).ptr);
}

}  // namespace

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

    // Fields between blanks and commas; a comma stands between two fields.
    Span spans[8];
    int count = 0;
    size_t pos = 0;
    bool afterComma = false;
    bool halfOpen = false;  // the last field glued on was "с." of "с. ш."
    while (true) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size()) {
            if (afterComma)
                Fail("an empty field after the last comma in " + Quote(line));
            break;
        }
        if (line[pos] == ',') {
            if (afterComma || count == 0)
                Fail("an empty field between commas in " + Quote(line));
            afterComma = true;
            ++pos;
            continue;
        }
        const size_t begin = pos;
        while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != ',')
            ++pos;
        const std::string_view token = line.substr(begin, pos - begin);
        const bool commaBefore = afterComma;
        const bool halfBefore = halfOpen;
        halfOpen = false;
        afterComma = false;
        // Glue the parts of one coordinate written with blanks between them:
        // a lone hemisphere word, or a part smaller than the one before.
        if (count > 0 && !commaBefore) {
            Span& previous = spans[count - 1];
            const std::string_view before =
                line.substr(previous.Begin, previous.End - previous.Begin);
            const int half = RussianHalf(token);
            const bool hemisphere = IsHemisphereOnly(token) || half == 1;
            if (hemisphere && !IsHemisphereOnly(before) && !HasHemisphere(before)) {
                previous.End = pos;
                halfOpen = half == 1;
                continue;
            }
            if (half == 2 && halfBefore) {
                previous.End = pos;
                halfOpen = false;
                continue;
            }
            if (IsHemisphereOnly(before)) {
                previous.End = pos;
                continue;
            }
            const int rank = hemisphere ? 0 : FirstRank(token);
            if (rank > 0 && rank < EndingRank(before) && !HasHemisphere(before)) {
                previous.End = pos;
                continue;
            }
        }
        if (count == 8)
            Fail("too many coordinates in " + Quote(line));
        spans[count++] = {begin, pos};
    }
    if (count != 2 && count != 4)
        Fail(std::to_string(count) + (count == 1 ? " coordinate" : " coordinates") + " in " +
             Quote(line) + "; a point takes 2, a segment 4");

    Request request;
    request.Ends = count / 2;
    for (int end = 0; end < request.Ends; ++end) {
        const std::string_view first =
            line.substr(spans[2 * end].Begin, spans[2 * end].End - spans[2 * end].Begin);
        const std::string_view second = line.substr(
            spans[2 * end + 1].Begin, spans[2 * end + 1].End - spans[2 * end + 1].Begin);
        Coordinate a, b;
        if (options.ArcSeconds) {
            for (auto [token, value] : {std::pair{first, &a}, std::pair{second, &b}}) {
                const auto [ptr, ec] =
                    std::from_chars(token.data(), token.data() + token.size(), value->ArcSeconds);
                if (ec != std::errc() || ptr != token.data() + token.size())
                    Fail("cannot read " + Quote(token) + " as a number of arc-seconds");
            }
        } else {
            a = ReadCoordinate(first);
            b = ReadCoordinate(second);
        }
        const Axis firstDefault = options.LongitudeFirst ? Axis::Longitude : Axis::Latitude;
        Axis kindA = a.Kind, kindB = b.Kind;
        if (kindA != Axis::Unknown && kindA == kindB)
            Fail(std::string(kindA == Axis::Latitude ? "two latitudes, " : "two longitudes, ") +
                 Quote(first) + " and " + Quote(second));
        if (kindA == Axis::Unknown)
            kindA = kindB == Axis::Unknown    ? firstDefault
                    : kindB == Axis::Latitude ? Axis::Longitude
                                              : Axis::Latitude;
        const Coordinate& lat = kindA == Axis::Latitude ? a : b;
        const Coordinate& lon = kindA == Axis::Latitude ? b : a;
        const std::string_view latText = kindA == Axis::Latitude ? first : second;
        const std::string_view lonText = kindA == Axis::Latitude ? second : first;
        if (!options.ArcSeconds) {
            if (std::fabs(Degrees(lat.ArcSeconds)) > MaxLatitudeDegrees)
                Fail("latitude " + Quote(latText) + " (" + FormatDegrees(Degrees(lat.ArcSeconds)) +
                     " degrees) is outside -90..90");
            if (std::fabs(Degrees(lon.ArcSeconds)) > MaxLongitudeDegrees)
                Fail("longitude " + Quote(lonText) + " (" + FormatDegrees(Degrees(lon.ArcSeconds)) +
                     " degrees) is outside -360..360");
        }
        request.Lat[end] = lat.ArcSeconds;
        request.Lon[end] = lon.ArcSeconds;
    }
    return request;
}

}  // namespace cli
