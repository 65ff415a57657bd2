#pragma once
// Seeded random segments for the checks against tests/ReferenceChoice.h:
// ends on the lattice of half arc-seconds, often on a sheet edge of some
// scale, along a meridian or a parallel, or a point, in the places and of the
// lengths each check asks for. A small generator of our own keeps every run
// the same on every machine.

#include <algorithm>
#include <cstdint>
#include <string>

#include "ReferenceChoice.h"
#include "SheetGrid.h"

namespace reference {

// Where the first end falls and how far the second may lie from it, all in
// half arc-seconds.
struct SegmentPlace {
    int64_t SouthmostLat, NorthmostLat;  // of the first end
    int64_t WestmostLon, EastmostLon;
    int64_t LatSpan, LonSpan;  // the second end within these of the first
};

inline constexpr int64_t Degree =
    int64_t{sheetpick::ArcSecondsPerDegree} * sheetpick::UnitsPerSecond;
inline constexpr int64_t Pole = 90 * Degree;

struct LatticeSegment {
    LatticePoint From, To;
};

class RandomSegments {
public:
    explicit RandomSegments(uint64_t seed) : State(seed | 1) {}

    // A whole number low <= n <= high.
    int64_t Whole(int64_t low, int64_t high) {
        return low + static_cast<int64_t>(Next() % static_cast<uint64_t>(high - low + 1));
    }

    // `value` moved, a third of the time, to the nearest edge of a random
    // scale (`step` picks the edge spacing of that scale).
    int64_t OftenOnEdge(int64_t value, int32_t sheetpick::ScaleRule::*step) {
        if (Whole(0, 2) != 0)
            return value;
        const int64_t s = sheetpick::Scales[Whole(0, sheetpick::SheetScaleCount - 1)].*step;
        return (value >= 0 ? value + s / 2 : value - s / 2) / s * s;
    }

    // A segment whose ends stay within `maxLat` of the equator.
    LatticeSegment Next(const SegmentPlace& p, int64_t maxLat = Pole) {
        const auto lat = [&](int64_t v) {
            return std::clamp(OftenOnEdge(v, &sheetpick::ScaleRule::Height), -maxLat, maxLat);
        };
        const auto lon = [&](int64_t v) { return OftenOnEdge(v, &sheetpick::ScaleRule::Width); };
        LatticeSegment s;
        s.From = {lat(Whole(p.SouthmostLat, p.NorthmostLat)),
                  lon(Whole(p.WestmostLon, p.EastmostLon))};
        s.To = {lat(s.From.Lat + Whole(-p.LatSpan, p.LatSpan)),
                lon(s.From.Lon + Whole(-p.LonSpan, p.LonSpan))};
        switch (Whole(0, 15)) {
            case 0:
                s.To = s.From;  // a point
                break;
            case 1:
            case 2:
                s.To.Lon = s.From.Lon;  // along a meridian
                break;
            case 3:
            case 4:
                s.To.Lat = s.From.Lat;  // along a parallel
                break;
        }
        // Never exactly half a turn apart, where the short way is not one.
        constexpr int64_t turn = 2 * 180 * Degree;
        if (((s.To.Lon - s.From.Lon) % turn + turn) % turn == turn / 2)
            ++s.To.Lon;
        return s;
    }

    // A coordinate in arc-seconds: the lattice point itself, or half the
    // time a little way off the lattice (whole multiples of 2^-10").
    double OffLattice(int64_t units) {
        const double seconds = static_cast<double>(units) / sheetpick::UnitsPerSecond;
        return Whole(0, 1) == 0 ? seconds : seconds + static_cast<double>(Whole(1, 511)) / 1024;
    }

private:
    uint64_t Next() {  // xorshift64
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return State;
    }
    uint64_t State;
};

inline std::string Describe(const LatticeSegment& s) {
    const auto point = [](const LatticePoint& p) {
        return std::to_string(p.Lat) + "/2\" " + std::to_string(p.Lon) + "/2\"";
    };
    return "segment (lat, lon) " + point(s.From) + " to " + point(s.To);
}

}  // namespace reference
