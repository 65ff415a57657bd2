#include "Coordinates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "Crs.h"
#include "Formatting.h"
#include "SheetGrid.h"

namespace sheetpick_python {

using sheetpick::ArcSecondsPerDegree;

namespace {

// Latitudes beyond the pole are refused; longitudes are taken to a whole
// turn either way, as the command-line tool takes them (east longitudes run
// to 360 degrees), so that metres or a swapped pair given by mistake fail
// loudly instead of wrapping round the earth many times.
constexpr double MaxLatitudeDegrees = sheetpick::QuarterTurn / ArcSecondsPerDegree;  // 90
constexpr double MaxLongitudeDegrees = sheetpick::FullTurn / ArcSecondsPerDegree;    // 360

// Making a transformation costs PROJ about a tenth of a second, so each
// thread keeps the few it used last (a transformation serves one thread at a
// time), by source and target CRS.
constexpr size_t CachedTransforms = 8;

std::shared_ptr<sheetpick::geo::CrsTransform> CachedTransform(const std::string& source,
                                                              const std::string& target) {
    using Key = std::pair<std::string, std::string>;
    thread_local std::map<Key, std::shared_ptr<sheetpick::geo::CrsTransform>> cache;
    const Key key{source, target};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    auto made = std::make_shared<sheetpick::geo::CrsTransform>(
        sheetpick::geo::ResolveCrs(source), sheetpick::geo::ResolveSheetCrs(target));
    if (cache.size() >= CachedTransforms)
        cache.clear();
    cache.emplace(key, made);
    return made;
}

std::string Repr(double value) {
    return py::repr(py::float_(value)).cast<std::string>();
}

// The index of element `flat` of an array of `shape`, as Python writes it.
std::string IndexText(py::ssize_t flat, const std::vector<py::ssize_t>& shape) {
    if (shape.size() <= 1)
        return std::to_string(flat);
    std::vector<py::ssize_t> at(shape.size());
    for (size_t d = shape.size(); d-- > 0;) {
        at[d] = flat % shape[d];
        flat /= shape[d];
    }
    std::string text = "(";
    for (size_t d = 0; d < at.size(); ++d)
        text += (d ? ", " : "") + std::to_string(at[d]);
    return text + ")";
}

std::string Text(const py::object& value, const char* what) {
    if (!py::isinstance<py::str>(value))
        throw py::type_error(std::string(what) + " is given as text here, such as \"EPSG:4326\"");
    std::string text = value.cast<std::string>();
    // PROJ reads C strings: what follows a NUL would be dropped unseen.
    if (text.find('\0') != std::string::npos)
        throw py::value_error(std::string(what) + " " + py::repr(value).cast<std::string>() +
                              " holds a NUL character");
    return text;
}

}  // namespace

std::vector<py::ssize_t> ShapeOf(const py::array& a) {
    return std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim());
}

void CheckSameShape(const py::array& a, const py::array& b) {
    if (ShapeOf(a) != ShapeOf(b))
        throw py::value_error("the coordinate arrays differ in shape");
}

std::string FaultText(const Fault& fault, const std::vector<py::ssize_t>& shape, bool arcsec,
                      const std::string& what, const std::string& where, bool indexed) {
    const std::string value = Repr(fault.Value);
    const std::string at = !indexed        ? ""
                           : where.empty() ? " at index " + IndexText(fault.Index, shape)
                                           : " at " + where;
    const std::string unit = arcsec ? " arc-seconds" : " degrees";
    const double k = arcsec ? ArcSecondsPerDegree : 1;
    const auto limit = [&](double degrees) { return Repr(degrees * k); };
    const std::string prefix = what.empty() ? "" : what + " ";
    switch (fault.What) {
        case Fault::NotANumber:
            return prefix + "coordinate " + value + at + " is not a number (errors=\"raise\")";
        case Fault::Latitude:
            return prefix + "latitude " + value + at + " is outside -" + limit(MaxLatitudeDegrees) +
                   ".." + limit(MaxLatitudeDegrees) + unit;
        case Fault::Longitude:
            return prefix + "longitude " + value + at + " is outside -" +
                   limit(MaxLongitudeDegrees) + ".." + limit(MaxLongitudeDegrees) + unit;
        case Fault::Transform:
            return prefix + fault.Message + (at.empty() ? "" : "," + at);
        case Fault::None:
            break;
    }
    throw std::logic_error("no fault to describe");
}

void Raise(const Fault& fault, const std::vector<py::ssize_t>& shape, bool arcsec,
           const std::string& what, const std::string& where, bool indexed) {
    throw py::value_error(FaultText(fault, shape, arcsec, what, where, indexed));
}

py::tuple EdgesTuple(const sheetpick::SheetEdges& edges, bool arcsec) {
    // Degrees as the nearest doubles, which sheet_of reads back as the edges
    // themselves (sheetpick::ArcSecondsOfDegrees); no edge is -0.
    const auto unit = [&](double seconds) {
        return arcsec ? seconds + 0.0 : sheetpick::DegreesOf(seconds);
    };
    const double pole = sheetpick::QuarterTurn;
    const auto lat = [&](double seconds) { return unit(std::clamp(seconds, -pole, pole)); };
    return py::make_tuple(lat(edges.South), unit(edges.West), lat(edges.North), unit(edges.East));
}

Frame::Frame(const py::object& crs, const py::object& sheetsCrs, bool arcsec)
    : ArcSec(arcsec),
      MaxLatitude(MaxLatitudeDegrees * (arcsec ? ArcSecondsPerDegree : 1)),
      MaxLongitude(MaxLongitudeDegrees * (arcsec ? ArcSecondsPerDegree : 1)) {
    SheetsCrs =
        sheetsCrs.is_none() ? sheetpick::geo::DefaultSheetCrs : Text(sheetsCrs, "sheets_crs");
    if (crs.is_none()) {
        if (!sheetsCrs.is_none()) {  // refused here if it is not geographic
            py::gil_scoped_release unlocked;
            sheetpick::geo::ResolveSheetCrs(SheetsCrs);
        }
        return;
    }
    SourceCrs = Text(crs, "crs");
    {
        py::gil_scoped_release unlocked;
        Transform = CachedTransform(SourceCrs, SheetsCrs);
    }
    SourceGeographic = Transform->SourceGeographic();
    if (arcsec && !SourceGeographic)
        throw py::value_error("arcsec=True is for geographic coordinates; " +
                              Transform->SourceName() + " is projected");
}

bool Frame::Moved(double first, double second, py::ssize_t index, sheetpick::LatLon& out,
                  Fault& fault) {
    try {
        const double unit = ArcSeconds() ? ArcSecondsPerDegree : 1.0;  // units per degree
        auto [lon, lat] = SourceGeographic ? Transform->Forward(second / unit, first / unit)
                                           : Transform->Forward(second, first);
        // A datum shift gives a longitude within -180..180 degrees: it goes
        // back to the turn the caller's longitude was in, so that a ring drawn
        // past the 180th meridian (179 to 181) stays drawn so, as geo/ reads
        // files.
        if (SourceGeographic)
            lon += 360 * std::round((second / unit - lon) / 360);
        if (!(std::fabs(lat) <= MaxLatitudeDegrees))
            throw sheetpick::geo::GeoError("a position of " + Transform->SourceName() +
                                           " lies beyond the pole in " + Transform->TargetName());
        out = {sheetpick::ArcSecondsOfDegrees(lat), sheetpick::ArcSecondsOfDegrees(lon)};
        return true;
    } catch (const sheetpick::geo::GeoError& e) {
        fault = {Fault::Transform, index, second, InCallersOrder(e.what(), first, second)};
        return false;
    }
}

std::string Frame::InCallersOrder(std::string message, double first, double second) const {
    // geo/ writes a position as "(x, y in CRS)", east first as files hold it;
    // here it is named as the caller gave it, latitude (or northing) first.
    const std::string tail = " in " + Transform->SourceName() + ")";
    const size_t end = message.find(tail);
    const size_t start = end == std::string::npos ? end : message.rfind('(', end);
    if (start == std::string::npos)
        return message;
    // Runs without the GIL: numbers written by the core, not by Python.
    const auto number = [](double v) { return sheetpick::PlainNumber(v); };
    const std::string unit = ArcSec ? " arc-seconds" : "";
    const std::string position =
        SourceGeographic
            ? "latitude " + number(first) + unit + ", longitude " + number(second) + unit
            : "northing " + number(first) + ", easting " + number(second);
    return message.replace(start + 1, end - start - 1, position);
}

std::string Frame::LastOperation() const {
    return Transform ? Transform->LastOperation() : std::string();
}

sheetpick::AreaPolygon Frame::Box(double south, double west, double north, double east) {
    const auto seconds = [&](double v) { return ArcSec ? v : sheetpick::ArcSecondsOfDegrees(v); };
    if (Transform == nullptr)
        return sheetpick::BoxArea(seconds(south), seconds(west), seconds(north), seconds(east));
    if (!(south < north))
        throw std::invalid_argument("the south edge " + sheetpick::PlainNumber(south) +
                                    " is not below the north edge " +
                                    sheetpick::PlainNumber(north));
    if (east == west || (SourceGeographic && seconds(east) + sheetpick::FullTurn == seconds(west)))
        throw std::invalid_argument("the east edge " + sheetpick::PlainNumber(east) +
                                    " is the west edge " + sheetpick::PlainNumber(west) +
                                    ": a box of no width is no area");
    sheetpick::AreaPolygon area;
    area.Outer =
        SourceGeographic
            ? sheetpick::geo::TypedCoordinates(SourceCrs, SheetsCrs)
                  .Box(seconds(south), seconds(west), seconds(north), seconds(east))
            : sheetpick::geo::TypedCoordinates(SourceCrs, SheetsCrs).Box(south, west, north, east);
    sheetpick::UnwrapLongitudes(area);
    return area;
}

}  // namespace sheetpick_python
