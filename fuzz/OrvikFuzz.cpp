// Fuzz target of the shared library's four exports.
//
// The input is read as a little program: one operation byte, then its
// operands, until the bytes run out (a missing byte reads as 0).
//
//   op % 8  operation                       operands
//   0       OrvikClear
//   1       OrvikSetProection                1 byte: 0, 1 or a mode that is neither
//   2       OrvikAddLine, a segment          4 coordinates
//   3       OrvikAddLine, a point            2 coordinates, passed twice
//   4       OrvikAddLine, a short segment    2 coordinates, then 2 bytes of offset
//   5       OrvikFillSpisokMap and check
//   6       OrvikFillSpisokMap into a list that refuses a name
//                                            1 byte: scale, 1 byte: names it takes
//   7       OrvikSetProection                4 bytes: any 32-bit mode
//
// A coordinate is one selector byte and a few more (see Reader::Coordinate):
// special values (NaN, infinities, huge, tiny, -1e-11, the limits), whole
// multiples of the cell width 225 and height 150 with or without a nudge,
// raw doubles, values spread over the valid range, and the previous value
// moved a little.
//
// Checked on every call: a call is rejected (std::invalid_argument) exactly
// when its input is outside the documented limits, and a rejected call or a
// failing list leaves the choice as it was; an accepted call only adds
// sheets, a point adds at most four 1:10 000 sheets, every list holds each
// name once, and every sheet's parent sheet is chosen too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrvikDll.h"
#include "TStringsRecorder.h"

namespace {

constexpr int Scales = 7;
using Choice = std::vector<std::string>[Scales];

// Input limits as the header documents them.
constexpr double MaxLatitude = 324'000;
constexpr double MaxLongitude = 129'600'000;

// Calls of OrvikAddLine and fills per input: a segment 180 degrees long costs
// milliseconds under the sanitizers, so the work of one input stays bounded.
constexpr int MaxLines = 8;
constexpr int MaxFills = 8;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "orvik fuzz: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// ORVIK_FUZZ_TRACE=1 prints every call, to read what a crashing input does.
const bool Trace = std::getenv("ORVIK_FUZZ_TRACE") != nullptr;

struct ListFull : std::runtime_error {
    ListFull() : std::runtime_error("Unable to insert a line") {}
};

class TStringsWithRoom : public TStringsRecorder {
public:
    explicit TStringsWithRoom(size_t room) : Room(room) {}
    int Add(const std::string& S) override {
        if (Items.size() >= Room)
            throw ListFull();
        return TStringsRecorder::Add(S);
    }
    size_t Room;
};

void Fill(TStringsRecorder (&lists)[Scales]) {
    OrvikFillSpisokMap(&lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &lists[5], &lists[6]);
}

void Snapshot(Choice& choice) {
    TStringsRecorder lists[Scales];
    Fill(lists);
    for (int s = 0; s < Scales; ++s)
        choice[s] = std::move(lists[s].Items);
}

bool Same(const Choice& a, const Choice& b) {
    for (int s = 0; s < Scales; ++s)
        if (a[s] != b[s])
            return false;
    return true;
}

bool Empty(const Choice& c) {
    for (int s = 0; s < Scales; ++s)
        if (!c[s].empty())
            return false;
    return true;
}

// The name without its last "-part": a sheet's parent for the quadrant
// scales, the 1:1 000 000 sheet after two cuts for "N-37-4" and the like.
std::string CutLast(const std::string& name) {
    const auto dash = name.rfind('-');
    return dash == std::string::npos ? std::string() : name.substr(0, dash);
}

// Names unique per list, every scale chosen once any is, and each sheet's
// enclosing sheet present at the scale its name is built on.
void CheckShape(const Choice& c) {
    std::set<std::string> sets[Scales];
    for (int s = 0; s < Scales; ++s) {
        sets[s].insert(c[s].begin(), c[s].end());
        Check(sets[s].size() == c[s].size(), "a list holds a name twice");
        Check(c[s].empty() == c[0].empty(), "some scales chosen, others not");
    }
    // Parent scale whose name each scale's name extends by one "-part".
    constexpr int BuiltOn[Scales] = {-1, 0, 0, 0, 3, 4, 5};
    for (int s = 1; s < Scales; ++s)
        for (const auto& name : c[s])
            Check(sets[BuiltOn[s]].count(CutLast(name)) == 1, "a sheet without its parent");
}

// Every sheet chosen before is still chosen.
void CheckGrows(const Choice& before, const Choice& after) {
    for (int s = 0; s < Scales; ++s) {
        const std::set<std::string> now(after[s].begin(), after[s].end());
        for (const auto& name : before[s])
            Check(now.count(name) == 1, "a chosen sheet was lost");
    }
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : Data(data), Size(size) {}

    bool AtEnd() const { return Pos >= Size; }

    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }

    template <class T>
    T Raw() {
        uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes)
            b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    double Coordinate() {
        const uint8_t selector = Byte();
        double value = 0;
        switch (selector % 8) {
            case 0:
            case 1:
                value = Special[Byte() % std::size(Special)];
                break;
            case 2:  // a meridian of the cell grid
                value = Nudge(225.0 * Raw<int16_t>() * (selector & 0x80 ? 8 : 1));
                break;
            case 3:  // a parallel of the cell grid
                value = Nudge(150.0 * Raw<int16_t>() * (selector & 0x80 ? 8 : 1));
                break;
            case 4:
                value = Raw<double>();
                break;
            case 5:  // anywhere in -180..180 degrees, to 1/1024 of a second
                value = Raw<int32_t>() / 1024.0 / 2048.0 * 2 * 648.0;
                break;
            case 6:  // near the previous coordinate
                value = Last + Raw<int16_t>() / 16.0;
                break;
            case 7:  // whole seconds, small
                value = Raw<int16_t>();
                break;
        }
        Last = value;
        return value;
    }

private:
    double Nudge(double value) {
        switch (Byte() % 6) {
            case 1:
                return std::nextafter(value, std::numeric_limits<double>::infinity());
            case 2:
                return std::nextafter(value, -std::numeric_limits<double>::infinity());
            case 3:
                return value - 1e-11;
            case 4:
                return value + 1e-9;
            default:
                return value;
        }
    }

    static constexpr double Inf = std::numeric_limits<double>::infinity();
    static constexpr double Special[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        Inf,
        -Inf,
        0.0,
        -0.0,
        -1e-11,
        1e-11,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        1e300,
        -1e300,
        1e10,
        324'000,  // the pole
        -324'000,
        324'000.00000000006,  // just past it
        323'999.99999999994,
        331'200,
        216'000,
        648'000,  // 180 degrees
        -648'000,
        647'999.99999999988,
        1'296'000,
        -1'296'000,
        1'295'999.9999999998,
        1'944'000,
        129'600'000,  // 100 turns
        -129'600'000,
        129'600'000.00000003,
        75,
        112,
        122,
        -112,
    };

    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    double Last = 0;
};

bool Rejected(double lon1, double lat1, double lon2, double lat2, int32_t mode) {
    const auto bad = [](double v, double limit) {
        return !std::isfinite(v) || std::fabs(v) > limit;
    };
    return bad(lon1, MaxLongitude) || bad(lat1, MaxLatitude) || bad(lon2, MaxLongitude) ||
           bad(lat2, MaxLatitude) || (mode != 0 && mode != 1);
}

struct Session {
    int32_t Mode = 0;
    int Lines = 0;
    int Fills = 0;

    void AddLine(double lon1, double lat1, double lon2, double lat2, bool point) {
        if (Lines++ >= MaxLines)
            return;
        Choice before, after;
        Snapshot(before);
        if (Trace)
            std::fprintf(stderr, "OrvikAddLine(%.17g, %.17g, %.17g, %.17g)", lon1, lat1, lon2,
                         lat2);
        bool threw = false;
        try {
            OrvikAddLine(lon1, lat1, lon2, lat2);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        Snapshot(after);
        if (Trace) {
            if (threw)
                std::fprintf(stderr, ": rejected\n");
            else
                std::fprintf(stderr, ": %zu cells\n", after[6].size());
        }
        if (threw) {
            Check(Rejected(lon1, lat1, lon2, lat2, Mode),
                  "a segment within the limits was rejected");
            Check(Same(before, after), "a rejected segment changed the choice");
            return;
        }
        Check(!Rejected(lon1, lat1, lon2, lat2, Mode), "a segment outside the limits was accepted");
        Check(!after[6].empty(), "an accepted segment chose nothing");
        CheckGrows(before, after);
        CheckShape(after);
        if (point)
            Check(after[6].size() - before[6].size() <= 4, "a point chose over four cells");
    }

    void Fill() {
        if (Fills++ >= MaxFills)
            return;
        if (Trace)
            std::fprintf(stderr, "OrvikFillSpisokMap twice\n");
        Choice first, second;
        Snapshot(first);
        Snapshot(second);
        Check(Same(first, second), "two fills differ");
        CheckShape(first);
    }

    void FailingFill(int scale, size_t room) {
        if (Fills++ >= MaxFills)
            return;
        Choice before, after;
        Snapshot(before);
        if (Trace)
            std::fprintf(stderr, "OrvikFillSpisokMap, list %d refusing after %zu names\n", scale,
                         room);
        TStringsRecorder lists[Scales];
        TStringsWithRoom refusing(room);
        TStrings* order[Scales];
        for (int s = 0; s < Scales; ++s)
            order[s] = &lists[s];
        order[scale] = &refusing;
        bool threw = false;
        try {
            OrvikFillSpisokMap(order[0], order[1], order[2], order[3], order[4], order[5],
                               order[6]);
        } catch (const ListFull&) {
            threw = true;
        }
        Check(threw == (before[scale].size() > room), "a refusing list was not reported");
        const auto& kept = refusing.Items;
        Check(kept.size() == std::min(room, before[scale].size()) &&
                  std::equal(kept.begin(), kept.end(), before[scale].begin()),
              "a refusing list lost the names before the refusal");
        Snapshot(after);
        Check(Same(before, after), "a failing fill changed the choice");
    }

    void Clear() {
        if (Trace)
            std::fprintf(stderr, "OrvikClear()\n");
        OrvikClear();
        Choice after;
        Snapshot(after);
        Check(Empty(after), "a cleared choice is not empty");
    }

    void SetProjection(int32_t mode) {
        Choice before, after;
        if (Fills < MaxFills)
            Snapshot(before);
        if (Trace)
            std::fprintf(stderr, "OrvikSetProection(%d)\n", mode);
        OrvikSetProection(mode);
        Mode = mode;
        if (Fills++ < MaxFills) {
            Snapshot(after);
            Check(Same(before, after), "setting the projection changed the choice");
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The library keeps one tree per process: every input starts afresh.
    OrvikClear();
    OrvikSetProection(0);
    {
        TStringsRecorder lists[Scales];
        Fill(lists);
        for (const auto& list : lists)
            Check(list.Items.empty(), "a fresh choice is not empty");
    }

    Session session;
    Reader in(data, size);
    while (!in.AtEnd()) {
        switch (in.Byte() % 8) {
            case 0:
                session.Clear();
                break;
            case 1: {
                constexpr int32_t Modes[] = {0,
                                             1,
                                             2,
                                             -1,
                                             0,
                                             1,
                                             std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()};
                session.SetProjection(Modes[in.Byte() % std::size(Modes)]);
                break;
            }
            case 2: {
                const double lon1 = in.Coordinate(), lat1 = in.Coordinate();
                const double lon2 = in.Coordinate(), lat2 = in.Coordinate();
                session.AddLine(lon1, lat1, lon2, lat2, false);
                break;
            }
            case 3: {
                const double lon = in.Coordinate(), lat = in.Coordinate();
                session.AddLine(lon, lat, lon, lat, true);
                break;
            }
            case 4: {
                const double lon = in.Coordinate(), lat = in.Coordinate();
                const double dlon = static_cast<int8_t>(in.Byte()) * 75.0;
                const double dlat = static_cast<int8_t>(in.Byte()) * 50.0;
                session.AddLine(lon, lat, lon + dlon, lat + dlat, false);
                break;
            }
            case 5:
                session.Fill();
                break;
            case 6: {
                const int scale = in.Byte() % Scales;
                session.FailingFill(scale, in.Byte() % 8);
                break;
            }
            case 7:
                session.SetProjection(in.Raw<int32_t>());
                break;
        }
    }
    return 0;
}
