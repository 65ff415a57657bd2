#pragma once
// Segments cut where they cross the equator. The tracer folds the south onto
// the north (it takes latitudes by their absolute value), so a segment from
// one hemisphere into the other must reach it as two parts, each wholly on
// one side, or its fold would trace another line than the one asked for.

#include <array>

namespace sheetpick {

struct Leg {
    double Lon1, Lat1, Lon2, Lat2;  // arc-seconds, east and north positive
};

// True when one end lies north of the equator and the other south of it.
bool CrossesEquator(double lat1, double lat2);

// Writes the parts of `leg` to `parts` and returns how many: 1 when both ends
// lie on one side (or on the equator), else 2, meeting on the equator where
// the leg crosses it: in the plane of longitude and latitude where the
// straight line does, on the sphere where the great circle does. The leg runs
// the short way round, at most half a turn of longitude, as the tracer takes
// it; the outer ends are kept as given. The coordinates must have passed
// LineTracer::Check.
int SplitAtEquator(const Leg& leg, bool sphere, std::array<Leg, 2>& parts);

}  // namespace sheetpick
