#pragma once
// The line tracer: every 1:10 000 sheet (a cell, 225" of longitude by 150" of
// latitude) that a segment touches, in the plane or on the sphere.
//
// The tracer walks from the western end eastward, one 225" column at a time.
// On each meridian between two columns it finds the rows where the segment
// crosses, by comparing the segment's bearing at its western end with the
// bearings, from that same end, of probe points on the meridian, narrowing
// from 10-degree bands down to single rows. Each column then receives every
// row between its western and its eastern crossing (or end).
//
// Columns: column c holds east longitudes 225c <= lon < 225(c + 1); meridian m
// is lon = 225m. Rows: row r (from 1) holds 150(r - 1) <= lat < 150r. A cell
// is handed over as a point strictly inside it, never on an edge.
//
// A tracer carries its projection and its working values; nothing is shared
// between tracers, so tracers on different threads do not meet. One tracer
// traces one segment at a time.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SheetGrid.h"

namespace sheetpick {

inline constexpr int32_t CellWidth = SecondsWide(ScaleCount - 1);   // 225
inline constexpr int32_t CellHeight = SecondsHigh(ScaleCount - 1);  // 150
inline constexpr double Pi = 3.141592653589793;                     // the double nearest to pi

// Input limits of a segment; beyond them the tracer would loop for long or
// probe outside the grid.
inline constexpr double MaxLatitude = QuarterTurn;        // 90 degrees
inline constexpr double MaxLongitude = 100.0 * FullTurn;  // 100 turns

// Projections: the straight line in the plane of longitude and latitude, and
// the great circle of a sphere.
inline constexpr int32_t PlaneProjection = 0;
inline constexpr int32_t SphereProjection = 1;

// Probe latitudes are whole multiples of 150" from -2 degrees (the band just
// south of the equator that the 2-degree level also examines) to 90 degrees,
// indexed in rows: probe index i is the latitude 150i.
inline constexpr int LowestProbe = -2 * ArcSecondsPerDegree / CellHeight;  // -48
inline constexpr int HighestProbe = QuarterTurn / CellHeight;              // 2160
inline constexpr int ProbeCount = HighestProbe - LowestProbe + 1;

// Reduces a longitude into 0 <= lon < 1 296 000 by whole turns, each step
// rounded to a double.
double ReduceLongitude(double lon);

// True when a point given as a segment whose ends coincide is handed over as
// exactly one cell: it lies on no meridian or parallel of the cell grid, short
// of the pole, and within a turn of Greenwich, where reducing its longitude
// is exact. That cell is then SheetId::Containing(6, Lat, Lon), and the tree
// chooses the sheets that hold it and nothing else.
bool LiesInsideOneCell(double Lon, double Lat);

// Throws std::invalid_argument, naming the value and its range, unless the
// position is finite and within the limits above.
void CheckPosition(double Lon, double Lat);

class LineTracer {
public:
    explicit LineTracer(int32_t projection = PlaneProjection) : Projection(projection) {}

    // Any value is stored; Check refuses all but the two projections.
    void SetProjection(int32_t mode) { Projection = mode; }
    int32_t GetProjection() const { return Projection; }

    // Throws std::invalid_argument, naming the value and its range, unless all
    // four coordinates are finite and within the limits and the projection is
    // 0 or 1.
    void Check(double Lon1, double Lat1, double Lon2, double Lat2) const;

    // Bearing from the origin (Lat0, Lon0) to the probe (Lat, Lon), arc-seconds
    // in, radians out, 0 <= result < 2 pi, from north through east. Plane:
    // atan2 of the east and north differences. Sphere: the initial great-circle
    // bearing; it reads only Lat and takes the origin latitude and the
    // longitude difference from the working values of the current segment.
    double Azimuth(double Lat0, double Lat, double Lon0, double Lon) const;

    // Traces the segment and calls handOver(lon, lat) with a point inside each
    // cell it touches (whole arc-seconds, east longitude -112 <= lon < 1 944 000).
    // A cell may be handed over more than once. Checks nothing: see Check.
    template <class CellSink>
    void Trace(double Lon1, double Lat1, double Lon2, double Lat2, CellSink&& handOver);

private:
    // Sets LineAzimuth, and on the sphere CosLat0, SinLat0, CosDLon and
    // SinDLon, for the segment from the origin (LonO, LatO) to the end (LonE, LatE).
    void BeginLine(double LonO, double LatO, double LonE, double LatE);

    // The crossing search on meridian X for the current segment. Sets CurLow
    // and CurHigh where it finds the crossing; leaves them as they were elsewhere.
    void SearchCrossing(double X, double LonO, double LatO, int& CurLow, int& CurHigh);

    // The bearings of one meridian's search. Neighbouring bands share an edge
    // and each level's bands share edges with the level above; a bearing
    // depends only on the probe, so each one is computed once per meridian. A
    // stamp marks the entries of the current meridian, so nothing is cleared
    // between meridians.
    struct MeridianBearings {
        double Value[ProbeCount];
        uint32_t Stamp[ProbeCount] = {};
        uint32_t Current = 0;
        void NextMeridian();
    };

    int32_t Projection;
    double LineAzimuth = 0;           // bearing of the segment at its origin, radians
    double CosLat0 = 0, SinLat0 = 0;  // of the origin latitude
    double CosDLon = 0, SinDLon = 0;  // of the longitude difference to the point aimed at
    MeridianBearings Bearings;
};

// A segment as the tracer walks it: the origin (LonO, LatO) is the western
// end, 0 <= LonO < 1 296 000; the end (LonE, LatE) lies at most 180 degrees
// east of it, carried past 360 degrees when the segment crosses the 180th
// meridian. Latitudes are taken by their absolute value.
struct TracedSegment {
    double LonO, LatO, LonE, LatE;
};

inline TracedSegment OrientSegment(double Lon1, double Lat1, double Lon2, double Lat2) {
    Lon1 = ReduceLongitude(Lon1);
    Lon2 = ReduceLongitude(Lon2);
    if (Lon1 >= Lon2) {
        if (Lon1 - Lon2 <= HalfTurn)
            return {Lon2, std::fabs(Lat2), Lon1, std::fabs(Lat1)};
        return {Lon1, std::fabs(Lat1), Lon2 + FullTurn, std::fabs(Lat2)};
    }
    if (Lon2 - Lon1 <= HalfTurn)
        return {Lon1, std::fabs(Lat1), Lon2, std::fabs(Lat2)};
    return {Lon2, std::fabs(Lat2), Lon1 + FullTurn, std::fabs(Lat1)};
}

template <class CellSink>
void LineTracer::Trace(double Lon1, double Lat1, double Lon2, double Lat2, CellSink&& handOver) {
    const TracedSegment segment = OrientSegment(Lon1, Lat1, Lon2, Lat2);
    const double LonO = segment.LonO, LatO = segment.LatO, LonE = segment.LonE, LatE = segment.LatE;
    BeginLine(LonO, LatO, LonE, LatE);

    const int ColO = static_cast<int>(static_cast<int64_t>(LonO) / CellWidth);
    const int RowO = static_cast<int>(static_cast<int64_t>(LatO) / CellHeight);
    const int ColE = static_cast<int>(static_cast<int64_t>(LonE) / CellWidth);
    const int RowE = static_cast<int>(static_cast<int64_t>(LatE) / CellHeight);

    // An end on a meridian touches the row it lies in on both sides of it,
    // and on a corner the row below as well.
    const auto handOverEndCells = [&](double lon, double lat, int col, int row) {
        const int32_t x = col * CellWidth, y = row * CellHeight;
        if (lon != x)
            return;
        handOver(x - 112, y + 75);
        handOver(x + 112, y + 75);
        if (lat == y && row > 0) {
            handOver(x - 112, y - 75);
            handOver(x + 112, y - 75);
        }
    };
    const auto handOverColumn = [&](int32_t eastMeridian, int low, int high) {
        for (int r = std::max(low, 1); r <= high; ++r)
            handOver(eastMeridian - 122, CellHeight * r - 75);
    };

    // Rows at which the segment enters the column being filled; an origin on
    // a parallel enters both the row above and the row below it.
    handOverEndCells(LonO, LatO, ColO, RowO);
    int PrevHigh = RowO + 1;
    int PrevLow = LatO == RowO * CellHeight ? RowO : RowO + 1;
    handOverEndCells(LonE, LatE, ColE, RowE);

    // A crossing the first search misses (at the pole) falls back on the entry rows.
    int CurLow = PrevLow, CurHigh = PrevHigh;
    for (int m = ColO + 1; m <= ColE; ++m) {
        const int32_t X = m * CellWidth;
        SearchCrossing(X, LonO, LatO, CurLow, CurHigh);
        handOverColumn(X, std::min(PrevLow, CurLow), std::max(PrevHigh, CurHigh));
        PrevLow = CurLow;
        PrevHigh = CurHigh;
    }
    const int R = RowE + 1;
    handOverColumn((ColE + 1) * CellWidth, std::min(R, PrevLow), std::max(R, PrevHigh));
}

}  // namespace sheetpick
