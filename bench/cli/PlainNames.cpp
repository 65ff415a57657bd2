// The bare cost of naming points: reads "latitude longitude" lines in decimal
// degrees and writes the seven sheet names of each, in the layout of
// sheetpick-cli's text output, straight from the integer naming rules with
// nothing else: no tree, no checks beyond the numbers, no other forms of
// coordinates. bench/cli/run.sh times sheetpick-cli against it on the same
// points; it is a yardstick, not a tool.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const Titles[7] = {"1 : 1 000 000", "1 : 500 000", "1 : 200 000", "1 : 100 000",
                               "1 : 50 000",    "1 : 25 000",  "1 : 10 000"};
const char* const Roman[37] = {
    "",    "I",    "II",    "III",    "IV",    "V",    "VI",   "VII",   "VIII",   "IX",
    "X",   "XI",   "XII",   "XIII",   "XIV",   "XV",   "XVI",  "XVII",  "XVIII",  "XIX",
    "XX",  "XXI",  "XXII",  "XXIII",  "XXIV",  "XXV",  "XXVI", "XXVII", "XXVIII", "XXIX",
    "XXX", "XXXI", "XXXII", "XXXIII", "XXXIV", "XXXV", "XXXVI"};
// UTF-8 letters by quarter, north-west, north-east, south-west, south-east.
const char* const Capital[4] = {"\u0410", "\u0411", "\u0412", "\u0413"};
const char* const Small[4] = {"\u0430", "\u0431", "\u0432", "\u0433"};
const char* const Digit[4] = {"1", "2", "3", "4"};

// Quarter (0..3 from the north-west, row by row) of the point (x, y) inside
// a block whose south-west corner is (x0, y0) and whose halves are w by h.
int Quarter(long x, long y, long x0, long y0, long w, long h) {
    const int east = x - x0 >= w, north = y - y0 >= h;
    return east + 2 * (1 - north);
}

}  // namespace

int main() {
    std::string out;
    out.reserve(1 << 20);
    char line[256];
    bool first = true;
    while (std::fgets(line, sizeof line, stdin)) {
        char* end;
        const double lat = std::strtod(line, &end);
        const double lon = std::strtod(end, nullptr);
        // Whole arc-seconds, latitude from the equator, longitude from 180 degrees west.
        const long y = static_cast<long>(std::floor(std::fabs(lat) * 3600));
        long x = static_cast<long>(std::floor(lon * 3600)) + 648000;
        if (x >= 1296000)
            x -= 1296000;
        const long zone = x / 21600, row = y / 14400;
        const long x1 = zone * 21600, y1 = row * 14400;
        const long c200 = (x - x1) / 3600, r200 = 5 - (y - y1) / 2400;
        const long c100 = (x - x1) / 1800, r100 = 11 - (y - y1) / 1200;
        const long x100 = x1 + c100 * 1800, y100 = y1 + (11 - r100) * 1200;
        const int q50 = Quarter(x, y, x100, y100, 900, 600);
        const long x50 = x100 + (q50 % 2) * 900, y50 = y100 + (1 - q50 / 2) * 600;
        const int q25 = Quarter(x, y, x50, y50, 450, 300);
        const long x25 = x50 + (q25 % 2) * 450, y25 = y50 + (1 - q25 / 2) * 300;
        const int q10 = Quarter(x, y, x25, y25, 225, 150);

        std::string m(1, static_cast<char>('A' + row));
        m += '-';
        m += std::to_string(zone + 1);
        const std::string hundred = m + "-" + std::to_string(1 + c100 + 12 * r100);
        const std::string fifty = hundred + "-" + Capital[q50];
        const std::string twentyFive = fifty + "-" + Small[q25];
        const std::string names[7] = {m,
                                      m + "-" + Capital[Quarter(x, y, x1, y1, 10800, 7200)],
                                      m + "-" + Roman[1 + c200 + 6 * r200],
                                      hundred,
                                      fifty,
                                      twentyFive,
                                      twentyFive + "-" + Digit[q10]};
        for (int s = 0; s < 7; ++s) {
            if (!first)
                out += '\n';
            first = false;
            out += Titles[s];
            out += '\n';
            out += names[s];
            out += '\n';
        }
        if (out.size() > (1 << 20) - 4096) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
