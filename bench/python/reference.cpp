// The plain integer reference for the Python benchmark: the 1:10 000 sheet of
// each point, written from the grid's rules with nothing but integer division
// and a fixed-width name slot per point, apart from the core and its tree.
//
//   sheetpick_reference POINTS NAMES [REPEATS]
//
// POINTS holds latitude, longitude pairs of float64 degrees (native byte
// order); NAMES receives one 16-byte slot per point, the name in code page
// 1251 padded with zero bytes. Prints, for the best of REPEATS (default 3)
// passes over the points, the processor time and the wall time in seconds;
// processor time is the figure to compare on a machine that others share.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int64_t UnitsPerDegree = 7200;  // half arc-seconds
constexpr int64_t FullTurn = 360 * UnitsPerDegree;
constexpr int64_t HalfTurn = 180 * UnitsPerDegree;
// Sheet sizes in half arc-seconds: 1:1 000 000 is 4 x 6 degrees; 1:100 000
// cuts it 12 x 12; 1:50 000, 1:25 000 and 1:10 000 each halve both ways.
constexpr int64_t MillionHigh = 4 * UnitsPerDegree, MillionWide = 6 * UnitsPerDegree;
constexpr int64_t HundredHigh = MillionHigh / 12, HundredWide = MillionWide / 12;
constexpr size_t Slot = 16;

// Writes the name of the 1:10 000 sheet at (y, x): y half-seconds from the
// equator (either hemisphere), x from 180 degrees west.
void Name(int64_t y, int64_t x, char* out) {
    const int row = static_cast<int>(y / MillionHigh), zone = static_cast<int>(x / MillionWide) + 1;
    const int64_t yIn = y % MillionHigh, xIn = x % MillionWide;
    const int number =
        (11 - static_cast<int>(yIn / HundredHigh)) * 12 + static_cast<int>(xIn / HundredWide) + 1;
    // Quarters of 1:100 000, 1:50 000, 1:25 000: 0 north-west .. 3 south-east.
    int64_t y2 = yIn % HundredHigh, x2 = xIn % HundredWide, h = HundredHigh / 2,
            w = HundredWide / 2;
    int quarter[3];
    for (int& q : quarter) {
        q = (y2 < h ? 2 : 0) + (x2 < w ? 0 : 1);
        y2 %= h;
        x2 %= w;
        h /= 2;
        w /= 2;
    }
    char* p = out;
    *p++ = static_cast<char>('A' + row);
    *p++ = '-';
    if (zone >= 10)
        *p++ = static_cast<char>('0' + zone / 10);
    *p++ = static_cast<char>('0' + zone % 10);
    *p++ = '-';
    if (number >= 100)
        *p++ = static_cast<char>('0' + number / 100);
    if (number >= 10)
        *p++ = static_cast<char>('0' + number / 10 % 10);
    *p++ = static_cast<char>('0' + number % 10);
    *p++ = '-';
    *p++ = static_cast<char>(0xC0 + quarter[0]);  // А Б В Г
    *p++ = '-';
    *p++ = static_cast<char>(0xE0 + quarter[1]);  // а б в г
    *p++ = '-';
    *p++ = static_cast<char>('1' + quarter[2]);
    std::memset(p, 0, static_cast<size_t>(out + Slot - p));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s POINTS NAMES [REPEATS]\n", argv[0]);
        return 2;
    }
    FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<double> coords;
    double buffer[1 << 14];
    for (size_t got; (got = std::fread(buffer, sizeof(double), std::size(buffer), in)) > 0;)
        coords.insert(coords.end(), buffer, buffer + got);
    std::fclose(in);
    const size_t n = coords.size() / 2;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    // Each pass writes a new block of names, as each call of sheet_of makes a
    // new array: the cost of fresh memory is part of the work on both sides.
    std::unique_ptr<char[]> names;

    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double best = 1e300, bestWall = 1e300;
    for (int r = 0; r < repeats; ++r) {
        names.reset();
        const double cpuStart = cpuNow();
        const auto start = std::chrono::steady_clock::now();
        names.reset(new char[n * Slot]);
        for (size_t i = 0; i < n; ++i) {
            const double lat = coords[2 * i], lon = coords[2 * i + 1];
            const auto y = static_cast<int64_t>(std::floor(std::fabs(lat) * UnitsPerDegree));
            const auto east = static_cast<int64_t>(std::floor(lon * UnitsPerDegree));
            const int64_t x = ((east + HalfTurn) % FullTurn + FullTurn) % FullTurn;
            Name(y, x, &names[i * Slot]);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = cpuNow() - cpuStart;
        if (cpu < best) {
            best = cpu;
            bestWall = took.count();
        }
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(names.get(), 1, n * Slot, out) != n * Slot || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf("%.6f %.6f\n", best, bestWall);
    return 0;
}
