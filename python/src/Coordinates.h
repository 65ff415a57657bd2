#pragma once
// Positions as Python callers give them, into arc-seconds of the sheets'
// datum: checked (a NaN, a latitude beyond the pole, a longitude beyond a
// turn), and moved from the caller's CRS by geo/'s transformation, the one the
// command-line tool uses. Works without the GIL; a bad position is kept as a
// Fault and raised afterwards, with the GIL, naming where it was.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "SheetGrid.h"

namespace sheetpick::geo {
class CrsTransform;
}

namespace sheetpick_python {

namespace py = pybind11;

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::vector<py::ssize_t> ShapeOf(const py::array& a);
void CheckSameShape(const py::array& a, const py::array& b);

// The first position that stopped a call.
struct Fault {
    enum Kind { None, NotANumber, Latitude, Longitude, Transform } What = None;
    py::ssize_t Index = -1;
    double Value = 0;
    std::string Message;  // what geo/ said, for Transform
};

// What is wrong with a position, as Raise says it (the same arguments).
std::string FaultText(const Fault& fault, const std::vector<py::ssize_t>& shape, bool arcsec,
                      const std::string& what = "", const std::string& where = "",
                      bool indexed = true);

// Raises the fault as ValueError: "<what> latitude 95.0 at index 3 is outside
// -90.0..90.0 degrees". `shape` turns a flat index into Python's (i, j);
// `where`, if not empty, replaces the index ("at index 2 of part 1").
[[noreturn]] void Raise(const Fault& fault, const std::vector<py::ssize_t>& shape, bool arcsec,
                        const std::string& what = "", const std::string& where = "",
                        bool indexed = true);

// A sheet's edges (south, west, north, east) in degrees or arc-seconds, its
// latitudes stopped at the poles (the sheets of row W reach past them in the
// grid), as the tool writes them.
py::tuple EdgesTuple(const sheetpick::SheetEdges& edges, bool arcsec);

// How the caller's positions are read: in which CRS and unit, into which
// sheets' datum. Made with the GIL (it reads Python objects); used without.
class Frame {
public:
    // `crs`: None for the sheets' own datum (no transformation), else a CRS as
    // geo/ reads it (text: "EPSG:4326", WKT, PROJ). `sheetsCrs`: None for
    // SK-42, else a geographic CRS. `arcsec`: geographic positions in
    // arc-seconds rather than degrees.
    Frame(const py::object& crs, const py::object& sheetsCrs, bool arcsec);

    bool ArcSeconds() const { return ArcSec; }
    bool Transformed() const { return Transform != nullptr; }
    bool SourceIsGeographic() const { return SourceGeographic; }

    // One position, latitude (or northing) first, in the caller's unit, into
    // `out`. False for a position to skip (a NaN, unless raiseNan) or to
    // refuse (then `fault` is set, with `index`).
    // Inline for the sheets' own datum, the path of millions of points.
    bool ToSheets(double first, double second, bool raiseNan, py::ssize_t index,
                  sheetpick::LatLon& out, Fault& fault) {
        if (std::isnan(first) || std::isnan(second)) {
            if (raiseNan)
                fault = {Fault::NotANumber, index, std::isnan(first) ? first : second, {}};
            return false;
        }
        if (!Checked(first, second, index, fault))
            return false;
        if (Transform)
            return Moved(first, second, index, out, fault);
        out = ArcSec ? sheetpick::LatLon{first, second}
                     : sheetpick::LatLon{sheetpick::ArcSecondsOfDegrees(first),
                                         sheetpick::ArcSecondsOfDegrees(second)};
        return true;
    }

    // What geo/ said it used for the last position moved: "Inverse of
    // Pulkovo 1942 to WGS 84 (20) (EPSG:5044), accuracy 3 m"; empty when
    // nothing is moved.
    std::string LastOperation() const;

    // The box from `south` to `north` and `west` to `east` (caller's unit and
    // CRS; projected: northings and eastings) as a polygon in the sheets'
    // datum, its edges given vertices by geo/ before they are moved.
    sheetpick::AreaPolygon Box(double south, double west, double north, double east);

private:
    // Latitude and longitude of a geographic source within their limits.
    bool Checked(double first, double second, py::ssize_t index, Fault& fault) const {
        if (!SourceGeographic)
            return true;
        if (!(std::fabs(first) <= MaxLatitude)) {
            fault = {Fault::Latitude, index, first, {}};
            return false;
        }
        if (!(std::fabs(second) <= MaxLongitude)) {
            fault = {Fault::Longitude, index, second, {}};
            return false;
        }
        return true;
    }
    bool Moved(double first, double second, py::ssize_t index, sheetpick::LatLon& out,
               Fault& fault);
    std::string InCallersOrder(std::string message, double first, double second) const;

    bool ArcSec;
    double MaxLatitude, MaxLongitude;  // in the caller's unit
    bool SourceGeographic = true;
    std::string SourceCrs, SheetsCrs;
    // Shared with this thread's cache of transformations (Coordinates.cpp):
    // a Frame serves the thread that made it.
    std::shared_ptr<sheetpick::geo::CrsTransform> Transform;
};

}  // namespace sheetpick_python
