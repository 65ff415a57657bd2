#pragma once
// Coordinate reference systems and the transformations between them, all
// through PROJ: this file and its source are the only place that knows PROJ.
//
// Coordinates cross this interface east first (longitude then latitude in
// degrees; easting then northing in a projected system's unit), the order GIS
// files use, whatever order the CRS itself defines; SourceNorthFirst tells a
// caller holding coordinates in the CRS's own order whether to swap them.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AreaCover.h"

namespace sheetpick::geo {

// Bad input to geo/: a file, layer, feature or CRS that cannot be used. The
// message names what was given.
class GeoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sheets' own datum unless the user names another: SK-42 (Pulkovo 1942).
inline constexpr const char* DefaultSheetCrs = "EPSG:4284";
inline constexpr const char* Wgs84 = "EPSG:4326";

// How far past the edge of its band a transverse Mercator zone (Gauss-Kruger,
// UTM) is taken without a notice: 30' of longitude. Maps and surveys use zones
// past their edges (the usual overlap, and whole regions kept in one zone), so
// any position the projection converts is taken; one further out is noticed.
inline constexpr double ZoneOverlapDegrees = 0.5;

// Something a caller should tell the user once, not an error: positions moved
// by a ballpark transformation (no datum shift known), lying past the overlap
// of a projection's zone, or read from a layer that states no CRS.
struct Notice {
    // Offline: a file asked for a URL, which was not fetched.
    enum Kind { Ballpark, PastZone, NoCrs, Offline, KindCount } What;
    std::string Text;
};

// A CRS as written by a user ("EPSG:28407", "WGS84", a WKT or PROJ string, or
// the name of a local file that holds one, such as a shapefile's .prj),
// resolved to WKT2 text. Reads no other file and never the network. Throws GeoError
// ("unknown CRS ...") for what it cannot resolve.
std::string ResolveCrs(const std::string& definition);

// The same for the sheets' CRS, which must be geographic (latitude and
// longitude); throws GeoError for one that is not.
std::string ResolveSheetCrs(const std::string& definition);

// A transformation from one CRS to another, chosen by PROJ (the best it has on
// this machine; grid downloads stay off). Not for use by two threads at once.
class CrsTransform {
public:
    // Both CRSs as resolved WKT (ResolveCrs, or a layer's own), or in any
    // other form PROJ reads itself (an authority's code, a PROJ string with
    // +type=crs).
    CrsTransform(const std::string& sourceWkt, const std::string& targetWkt);
    ~CrsTransform();
    CrsTransform(CrsTransform&&) noexcept;
    CrsTransform& operator=(CrsTransform&&) noexcept;

    // One position, east first in and out. Throws GeoError when PROJ cannot
    // transform it, or when it lies outside the area of use of every operation
    // that shifts the datum. Two CRSs on one datum have no such area: a zone
    // is used wherever its projection converts (see ZoneOverlapDegrees).
    std::array<double, 2> Forward(double east, double north);

    bool SourceGeographic() const;
    // The CRS defines its first axis as latitude or northing.
    bool SourceNorthFirst() const;
    std::string SourceName() const;
    // A geographic source's longitude unit and prime meridian, in degrees
    // (1 and 0 for any other).
    double SourceDegreesPerUnit() const;
    double SourcePrimeMeridian() const;
    std::string TargetName() const;

    // What to tell the user since the last call, each kind once per transform.
    std::vector<Notice> TakeNotices();

    // The operation PROJ used for the last position, with its stated accuracy:
    // "Inverse of Pulkovo 1942 to WGS 84 (16) (EPSG:15865), accuracy 4.5 m".
    // Empty before the first position.
    std::string LastOperation() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The outline of the box from `south` to `north` and `west` to `east`
// (arc-seconds of the transform's geographic source CRS), closed, a vertex at
// least every 3'45" along each edge so that it stays right in another datum
// or projection, taken through `transform`: east first, in the target's
// units. Throws GeoError as Forward does.
std::vector<std::array<double, 2>> Outline(CrsTransform& transform, double south, double west,
                                           double north, double east);

// Typed coordinates into the sheets' datum, for --from: lines that hold
// latitude and longitude (a geographic CRS, read in any form the coordinate
// reader takes), or two numbers in a projected CRS's own axis order (EPSG:28407:
// northing, then easting). Results in arc-seconds of the sheets' datum.
class TypedCoordinates {
public:
    TypedCoordinates(const std::string& fromCrs, const std::string& sheetCrs);

    bool Projected() const { return !transform_.SourceGeographic(); }
    LatLon FromLatLon(double latSeconds, double lonSeconds);
    LatLon FromPair(double first, double second);
    // A box in the typed CRS (degrees as arc-seconds, or projected units, as
    // for the lines), its edges given a vertex every 3'45" (or every 1/64 of
    // a projected edge) and taken into the sheets' datum.
    std::vector<LatLon> Box(double south, double west, double north, double east);
    std::string LastOperation() const { return transform_.LastOperation(); }
    std::vector<Notice> TakeNotices() { return transform_.TakeNotices(); }

private:
    CrsTransform transform_;
};

}  // namespace sheetpick::geo
