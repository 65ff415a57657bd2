#pragma once
// The core's choice (sheetpick::Choice) for Python: points, segments, routes,
// multi-part lines, polygons with holes and boxes, in any CRS geo/ reads, to
// the sheets of the asked scales, written at the output only (WrittenNames).
// One lock a choice, so that one Choice used from several threads stays
// whole while each call runs without the GIL.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <mutex>
#include <string>
#include <vector>

#include "Choice.h"
#include "Coordinates.h"

namespace sheetpick_python {

// A ring or a route part as Python hands it over: latitudes (or northings)
// and longitudes (or eastings), two arrays of one length.
using Pair = std::pair<Doubles, Doubles>;

class ChoiceBinding {
public:
    // `scales`: bit s for scale index s; `sphere`: segments along great circles.
    ChoiceBinding(unsigned scales, bool sphere);

    unsigned Scales() const { return HeldScales; }
    bool Sphere();
    // Later segments along great circles (or straight); the sheets chosen stay.
    void SetSphere(bool sphere);

    // Every position is moved and checked first, then all are added, so that
    // a bad one leaves the choice as it was.
    void AddPoints(const Doubles& lat, const Doubles& lon, Frame& frame, bool raiseNan);
    void AddSegments(const Doubles& lat1, const Doubles& lon1, const Doubles& lat2,
                     const Doubles& lon2, Frame& frame, bool raiseNan);
    // Each part its own route (AddRoute); a NaN vertex ends the route there and
    // the next starts after it (a ValueError with raiseNan). `labels[p]` names
    // part p in messages ("part 2"); an empty label names positions by index.
    void AddRoutes(const std::vector<Pair>& parts, const std::vector<std::string>& labels,
                   Frame& frame, bool raiseNan);
    // Polygons, each a list of rings, the outer first, taken as drawn in
    // longitude and latitude (AreaCover.h); from a projected CRS, joined up
    // the short way round (UnwrapLongitudes). A NaN anywhere raises; the core
    // refuses a ring with no inside.
    void AddPolygons(const std::vector<std::vector<Pair>>& polygons, Frame& frame);
    void AddBox(double south, double west, double north, double east, Frame& frame);
    // Everything `other` chose, of the scales both hold.
    void Add(ChoiceBinding& other);

    // {denominator: [name]} for the scales of `mask`, single or as issued,
    // with the southern mark or without (WrittenNames).
    py::dict Names(unsigned mask, bool issued, bool southMark);
    // {denominator: [(name, marked name, southern, south, west, north, east)]}:
    // each sheet (or sheet as issued) with its name without and with the
    // southern mark, its hemisphere and its edges in degrees, stopped at the
    // poles.
    py::dict Rows(unsigned mask, bool issued);

    void Clear();

private:
    // Checks that `mask` asks only for scales this choice holds.
    void CheckHeld(unsigned mask) const;

    const unsigned HeldScales;
    std::mutex Mutex;
    sheetpick::Choice Core;
};

}  // namespace sheetpick_python
