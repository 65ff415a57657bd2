// The bare jobs that bench/cli/run.sh times sheetpick-cli against, written
// as a careful engineer would write each one alone: whole-number reading of
// "latitude longitude" lines in decimal degrees (up to six decimals), the
// integer naming rules of the seven scales, integer formatting and one
// output buffer. Each job writes exactly the bytes sheetpick-cli writes for
// the same input, so that the ratio of their times is against the real limit.
//
//   plain_sheets JOB [FILE]              reads FILE, or else standard input:
//   plain_sheets text      < points     names at seven scales (the default run)
//   plain_sheets csv       < points     --format csv
//   plain_sheets geojson   < points     --format geojson
//   plain_sheets union     < points     --union --scale 10000
//   plain_sheets segments  < segments   --scale 10000 ("lat lon lat lon" lines)
//
// It is a yardstick, not a tool: it checks nothing beyond the digits and
// restates the rules on purpose, apart from the library.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The seven scales: sheet width and height in arc-seconds, title, key.
struct Scale {
    int64_t Width, Height;
    const char* Title;
    const char* Key;
};
const Scale Scales[7] = {
    {21600, 14400, "1 : 1 000 000", "1:1000000"}, {10800, 7200, "1 : 500 000", "1:500000"},
    {3600, 2400, "1 : 200 000", "1:200000"},      {1800, 1200, "1 : 100 000", "1:100000"},
    {900, 600, "1 : 50 000", "1:50000"},          {450, 300, "1 : 25 000", "1:25000"},
    {225, 150, "1 : 10 000", "1:10000"}};
constexpr int TenThousand = 6;
constexpr int64_t HalfTurn = 648000, Turn = 1296000, Pole = 324000;
constexpr int64_t Micro = 1000000;  // input unit: millionths of a degree

const char* const Roman[37] = {
    "",    "I",    "II",    "III",    "IV",    "V",    "VI",   "VII",   "VIII",   "IX",
    "X",   "XI",   "XII",   "XIII",   "XIV",   "XV",   "XVI",  "XVII",  "XVIII",  "XIX",
    "XX",  "XXI",  "XXII",  "XXIII",  "XXIV",  "XXV",  "XXVI", "XXVII", "XXVIII", "XXIX",
    "XXX", "XXXI", "XXXII", "XXXIII", "XXXIV", "XXXV", "XXXVI"};
// UTF-8 letters by quarter: north-west, north-east, south-west, south-east.
const char* const Capital[4] = {"\u0410", "\u0411", "\u0412", "\u0413"};
const char* const Small[4] = {"\u0430", "\u0431", "\u0432", "\u0433"};
const char* const Digit[4] = {"1", "2", "3", "4"};

class Output {
public:
    Output() { Text.reserve(Size + 4096); }
    ~Output() { Flush(); }
    void Flush() {
        std::fwrite(Text.data(), 1, Text.size(), stdout);
        Text.clear();
    }
    void Put(char c) { Text.push_back(c); }
    void Put(const char* s) { Text.insert(Text.end(), s, s + std::strlen(s)); }
    void Put(const char* s, size_t n) { Text.insert(Text.end(), s, s + n); }
    void Number(int64_t n) {
        char digits[24];
        char* at = digits + sizeof digits;
        const bool negative = n < 0;
        uint64_t u = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        do {
            *--at = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u > 0);
        if (negative)
            *--at = '-';
        Put(at, static_cast<size_t>(digits + sizeof digits - at));
    }
    // `units` / 10^decimals as decimal text without trailing zeros, never "-0".
    void Decimal(int64_t units, int decimals) {
        int64_t one = 1;
        for (int i = 0; i < decimals; ++i)
            one *= 10;
        const uint64_t u = units < 0 ? 0 - static_cast<uint64_t>(units) : units;
        if (units < 0)
            Put('-');
        Number(static_cast<int64_t>(u / one));
        uint64_t fraction = u % one;
        if (fraction == 0)
            return;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        char digits[20];
        for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
            digits[i] = static_cast<char>('0' + fraction % 10);
        Put('.');
        Put(digits, static_cast<size_t>(decimals));
    }
    // Whole arc-seconds as degrees rounded to 8 decimals.
    void Degrees(int64_t seconds) {
        const int64_t magnitude = seconds < 0 ? -seconds : seconds;
        const int64_t units = (magnitude * 250000 + 4) / 9;  // 10^8 / 3600 = 250 000 / 9
        Decimal(units == 0 ? 0 : (seconds < 0 ? -units : units), 8);
    }
    // Whenever the buffer is nearly full.
    void Spill() {
        if (Text.size() >= Size)
            Flush();
    }

private:
    static constexpr size_t Size = 1 << 20;
    std::vector<char> Text;
};

// A number of up to six decimals, in millionths; moves `at` past it and the
// blanks after it.
int64_t ReadMicro(const char*& at) {
    while (*at == ' ' || *at == '\t')
        ++at;
    const bool negative = *at == '-';
    if (negative || *at == '+')
        ++at;
    int64_t whole = 0;
    while (*at >= '0' && *at <= '9')
        whole = whole * 10 + (*at++ - '0');
    int64_t fraction = 0, scale = Micro;
    if (*at == '.')
        for (++at; *at >= '0' && *at <= '9'; ++at)
            if (scale > 1) {
                scale /= 10;
                fraction += (*at - '0') * scale;
            }
    const int64_t value = whole * Micro + fraction;
    return negative ? -value : value;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// A sheet: scale, column from 180 degrees west, row from the equator, hemisphere.
struct Sheet {
    int S;
    int64_t Column, Row;
    bool South;
};

// Quarter 0..3 (north-west, north-east, south-west, south-east) of a sheet
// inside the one of the scale before it.
int Quarter(const Sheet& sheet) {
    return static_cast<int>(sheet.Column % 2 + 2 * (1 - sheet.Row % 2));
}

// The sheet of the same place at the coarser scale `s`.
Sheet Up(const Sheet& sheet, int s) {
    return {s, sheet.Column / (Scales[s].Width / Scales[sheet.S].Width),
            sheet.Row / (Scales[s].Height / Scales[sheet.S].Height), sheet.South};
}

void Name(Output& out, const Sheet& sheet) {
    if (sheet.S >= 4) {  // a quarter of the sheet of the scale before
        Name(out, Up(sheet, sheet.S - 1));
        out.Put('-');
        out.Put((sheet.S == 4 ? Capital : sheet.S == 5 ? Small : Digit)[Quarter(sheet)]);
        return;
    }
    const Sheet million = Up(sheet, 0);
    out.Put(static_cast<char>('A' + million.Row));
    out.Put('-');
    out.Number(million.Column % 60 + 1);
    switch (sheet.S) {
        case 0:
            return;
        case 1:
            out.Put('-');
            out.Put(Capital[Quarter(sheet)]);
            return;
        case 2:
            out.Put('-');
            out.Put(Roman[1 + sheet.Column % 6 + 6 * (5 - sheet.Row % 6)]);
            return;
        case 3:
            out.Put('-');
            out.Number(1 + sheet.Column % 12 + 12 * (11 - sheet.Row % 12));
            return;
    }
}

// The listing order: the 1:1 000 000 sheet (row, then zone), then at each
// finer scale column and row inside the sheet before it; northern first.
uint64_t ListingKey(const Sheet& sheet) {
    const Sheet million = Up(sheet, 0);
    uint64_t key = static_cast<uint64_t>(million.Row) << 6 | static_cast<uint64_t>(million.Column);
    for (int s = 1; s <= 8; ++s) {
        uint64_t digits = 0;
        if (s <= sheet.S) {
            const Sheet at = Up(sheet, s), outer = Up(sheet, s - 1);
            const int64_t across = Scales[s - 1].Width / Scales[s].Width;
            const int64_t up = Scales[s - 1].Height / Scales[s].Height;
            digits = static_cast<uint64_t>(at.Column - outer.Column * across) << 2 |
                     static_cast<uint64_t>(at.Row - outer.Row * up);
        }
        key = key << 4 | digits;
    }
    return key << 1 | sheet.South;
}

Sheet FromKey(uint64_t key) {
    Sheet sheet{TenThousand, 0, 0, (key & 1) != 0};
    key >>= 1 + 4 * (8 - TenThousand);
    int64_t column = 0, row = 0, across = 1, up = 1;
    for (int s = TenThousand; s >= 1; --s, key >>= 4) {
        column += static_cast<int64_t>((key >> 2) & 3) * across;
        row += static_cast<int64_t>(key & 3) * up;
        across *= Scales[s - 1].Width / Scales[s].Width;
        up *= Scales[s - 1].Height / Scales[s].Height;
    }
    sheet.Column = column + static_cast<int64_t>(key & 63) * across;
    sheet.Row = row + static_cast<int64_t>(key >> 6) * up;
    return sheet;
}

// Edges as drawn in whole arc-seconds: south, west, north, east, a southern
// sheet in the south, cut at the pole.
void Edges(const Sheet& sheet, int64_t edges[4]) {
    const Scale& scale = Scales[sheet.S];
    const int64_t low = sheet.Row * scale.Height;
    const int64_t high = std::min(low + scale.Height, Pole);
    edges[0] = sheet.South ? -high : low;
    edges[1] = sheet.Column * scale.Width - HalfTurn;
    edges[2] = sheet.South ? -low : high;
    edges[3] = edges[1] + scale.Width;
}

// A point in millionths of an arc-second: x from 180 degrees west, y signed.
struct Point {
    int64_t LatMicro, LonMicro;  // as read, millionths of a degree
    int64_t X, Y;
};

constexpr int64_t Fine = 3600;  // millionths of a degree to millionths of an arc-second

Point ReadPoint(const char*& at) {
    Point p;
    p.LatMicro = ReadMicro(at);
    p.LonMicro = ReadMicro(at);
    p.Y = p.LatMicro * Fine;
    p.X = p.LonMicro * Fine + HalfTurn * Micro;
    if (p.X >= Turn * Micro)
        p.X -= Turn * Micro;
    return p;
}

// The sheet in signed row `row` (-1 is the first row south of the equator,
// the mirror of row 0) and in `column`, any whole turns taken off.
Sheet Cell(int s, int64_t column, int64_t row) {
    const int64_t columns = Turn / Scales[s].Width;
    column = (column % columns + columns) % columns;
    return row < 0 ? Sheet{s, column, -row - 1, true} : Sheet{s, column, row, false};
}

// The sheets of scale `s` whose closed rectangles hold the point: one, or
// those on every side of an edge or a corner it lies on, in the listing order.
void PointSheets(int s, const Point& p, std::vector<Sheet>& sheets) {
    const int64_t w = Scales[s].Width * Micro, h = Scales[s].Height * Micro;
    const int64_t column = FloorDiv(p.X, w), row = FloorDiv(p.Y, h);
    sheets.clear();
    for (int64_t c = column - (p.X % w == 0); c <= column; ++c)
        for (int64_t r = row - (p.Y % h == 0); r <= row; ++r)
            sheets.push_back(Cell(s, c, r));
    if (sheets.size() > 1)
        std::sort(sheets.begin(), sheets.end(),
                  [](const Sheet& a, const Sheet& b) { return ListingKey(a) < ListingKey(b); });
}

// Whether `sheet` is written as the one before it: a southern sheet after
// its northern namesake, without the southern mark.
bool SameName(const Sheet& sheet, const Sheet* before) {
    return before != nullptr && sheet.South && !before->South && sheet.Column == before->Column &&
           sheet.Row == before->Row;
}

// The line as read, without its line end.
size_t LineLength(const char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return n;
}

void Text(Output& out, const char* line, bool first, std::vector<Sheet>& sheets) {
    const Point p = ReadPoint(line);
    for (int s = 0; s < 7; ++s) {
        if (!(first && s == 0))
            out.Put('\n');
        out.Put(Scales[s].Title);
        out.Put('\n');
        PointSheets(s, p, sheets);
        for (size_t i = 0; i < sheets.size(); ++i) {
            if (SameName(sheets[i], i > 0 ? &sheets[i - 1] : nullptr))
                continue;
            Name(out, sheets[i]);
            out.Put('\n');
        }
    }
}

void Csv(Output& out, const char* line, int64_t number, std::vector<Sheet>& sheets) {
    const size_t length = LineLength(line);
    const char* at = line;
    const Point p = ReadPoint(at);
    for (int s = 0; s < 7; ++s) {
        PointSheets(s, p, sheets);
        for (const Sheet& sheet : sheets) {
            int64_t edges[4];
            Edges(sheet, edges);
            if (edges[0] == edges[2])  // starts at the pole: no height to draw
                continue;
            out.Put(Scales[s].Key);
            out.Put(',');
            Name(out, sheet);
            for (const int64_t edge : edges) {
                out.Put(',');
                out.Degrees(edge);
            }
            out.Put(',');
            out.Number(number);
            out.Put(',');
            out.Put(line, length);
            out.Put('\n');
        }
    }
}

void GeoJson(Output& out, const char* line, int64_t number, std::vector<Sheet>& sheets) {
    const size_t length = LineLength(line);
    const char* at = line;
    const Point p = ReadPoint(at);
    out.Put(number == 1 ? "\n" : ",\n");
    out.Put("{\"type\":\"Feature\",\"properties\":{\"input\":\"");
    out.Put(line, length);
    out.Put("\",\"line\":");
    out.Number(number);
    out.Put("},\"geometry\":{\"type\":\"Point\",\"coordinates\":[");
    out.Decimal(p.LonMicro, 6);
    out.Put(',');
    out.Decimal(p.LatMicro, 6);
    out.Put("]}}");
    for (int s = 0; s < 7; ++s) {
        PointSheets(s, p, sheets);
        for (const Sheet& sheet : sheets) {
            int64_t e[4];
            Edges(sheet, e);
            if (e[0] == e[2])
                continue;
            out.Put(",\n{\"type\":\"Feature\",\"properties\":{\"name\":\"");
            Name(out, sheet);
            out.Put("\",\"scale\":\"");
            out.Put(Scales[s].Key);
            out.Put("\",\"line\":");
            out.Number(number);
            out.Put(",\"input\":\"");
            out.Put(line, length);
            out.Put("\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[");
            const int corners[5][2] = {{1, 0}, {3, 0}, {3, 2}, {1, 2}, {1, 0}};
            for (int i = 0; i < 5; ++i) {
                out.Put(i == 0 ? "[" : ",[");
                out.Degrees(e[corners[i][0]]);
                out.Put(',');
                out.Degrees(e[corners[i][1]]);
                out.Put(']');
            }
            out.Put("]]}}");
        }
    }
}

// floor(n / d) and ceil(n / d) for d > 0.
__int128 Floor(__int128 n, __int128 d) {
    return n / d - (n % d != 0 && n < 0);
}
__int128 Ceil(__int128 n, __int128 d) {
    return n / d + (n % d != 0 && n > 0);
}

// The 1:10 000 sheets whose closed rectangles a straight segment in
// longitude and latitude meets, the short way round, as listing keys
// without the hemisphere (a southern sheet is written as its namesake):
// column by column, the rows its latitudes there meet, in exact integers
// (millionths of an arc-second).
void SegmentSheets(const char* line, std::vector<uint64_t>& keys) {
    const Scale& grid = Scales[TenThousand];
    const int64_t w = grid.Width * Micro, h = grid.Height * Micro;
    Point a = ReadPoint(line), b = ReadPoint(line);
    if (b.X - a.X > HalfTurn * Micro)
        b.X -= Turn * Micro;
    else if (a.X - b.X > HalfTurn * Micro)
        b.X += Turn * Micro;
    if (b.X < a.X)
        std::swap(a, b);
    const int64_t dx = b.X - a.X, dy = b.Y - a.Y;
    const auto addRows = [&](int64_t column, __int128 low, __int128 high, __int128 scale) {
        // Rows whose closed band meets low..high (both over `scale`).
        const int64_t first = static_cast<int64_t>(Ceil(low, scale * h)) - 1;
        const int64_t last = static_cast<int64_t>(Floor(high, scale * h));
        for (int64_t r = first; r <= last; ++r)
            keys.push_back(ListingKey(Cell(TenThousand, column, r)) >> 1);
    };
    const int64_t firstColumn = static_cast<int64_t>(Ceil(a.X, w)) - 1;
    const int64_t lastColumn = FloorDiv(b.X, w);
    for (int64_t c = firstColumn; c <= lastColumn; ++c) {
        if (dx == 0) {
            addRows(c, std::min(a.Y, b.Y), std::max(a.Y, b.Y), 1);
            continue;
        }
        // The segment's latitudes where it crosses this column, times dx.
        const int64_t left = std::max(a.X, c * w), right = std::min(b.X, (c + 1) * w);
        const __int128 y1 =
            static_cast<__int128>(a.Y) * dx + static_cast<__int128>(left - a.X) * dy;
        const __int128 y2 =
            static_cast<__int128>(a.Y) * dx + static_cast<__int128>(right - a.X) * dy;
        addRows(c, std::min(y1, y2), std::max(y1, y2), dx);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* job = argc > 1 ? argv[1] : "text";
    if (argc > 2 && !std::freopen(argv[2], "r", stdin)) {
        std::perror(argv[2]);
        return 1;
    }
    Output out;
    char line[256];
    int64_t number = 0;
    std::vector<uint64_t> keys;
    std::vector<Sheet> sheets;
    if (std::strcmp(job, "geojson") == 0)
        out.Put("{\"type\":\"FeatureCollection\",\"features\":[");
    if (std::strcmp(job, "csv") == 0)
        out.Put("scale,name,south,west,north,east,line,input\n");
    const char which = std::strcmp(job, "segments") == 0 ? 's' : job[0];
    while (std::fgets(line, sizeof line, stdin)) {
        ++number;
        switch (which) {
            case 't':
                Text(out, line, number == 1, sheets);
                break;
            case 'c':
                Csv(out, line, number, sheets);
                break;
            case 'g':
                GeoJson(out, line, number, sheets);
                break;
            case 'u': {
                const char* at = line;
                PointSheets(TenThousand, ReadPoint(at), sheets);
                for (const Sheet& sheet : sheets)
                    keys.push_back(ListingKey(sheet) >> 1);  // written without the mark
                break;
            }
            case 's':
                keys.clear();
                SegmentSheets(line, keys);
                std::sort(keys.begin(), keys.end());
                keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
                for (const uint64_t key : keys) {
                    Name(out, FromKey(key << 1));
                    out.Put('\n');
                }
                break;
        }
        out.Spill();
    }
    if (which == 'u') {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const uint64_t key : keys) {
            Name(out, FromKey(key << 1));
            out.Put('\n');
            out.Spill();
        }
    }
    if (which == 'g')
        out.Put("\n]}\n");
    return 0;
}
