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
#include "IssuedSheets.h"
#include "SheetId.h"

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

// The Gauss-Kruger zones of SK-42: 6-degree bands of longitude, zone n from
// 6(n - 1) to 6n degrees east (zones above 30 east of 180 degrees, to 360),
// around the central meridian 6n - 3; zone n is EPSG:28400 + n, which PROJ
// defines for zones 2 to 32.
inline constexpr int GaussKrugerZoneDegrees = 6;
inline constexpr int GaussKrugerZones = 60;
inline constexpr int FirstGaussKrugerZone = 2, LastGaussKrugerZone = 32;
inline constexpr int GaussKrugerEpsgBase = 28400;

// The zone (1..60) whose band holds the longitude (degrees, any turn); a
// longitude on a band's edge belongs to the zone east of it.
int GaussKrugerZone(double lonDegrees);
// The zone of a sheet: the one of the middle of its west and east edges.
int GaussKrugerZone(const SheetEdges& edges);
// "EPSG:28407" for zone 7; throws GeoError for a zone PROJ has no system for,
// naming the zones it has.
std::string GaussKrugerCrs(int zone);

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
    bool TargetGeographic() const;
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

// How far (metres, or the target's unit) a drawn outline or edge may lie from
// the true one: 0.1 m.
inline constexpr double OutlineTolerance = 0.1;

// A path of the transform's source CRS (east first: longitude and latitude in
// degrees, or a projected CRS's easting and northing), each edge straight in
// that CRS (a meridian, a parallel, or a line straight in longitude and
// latitude; a straight line of the projection), taken through `transform`,
// east first, with as many vertices added along each edge as keep every point
// of its true image within `tolerance` of the drawn path, drawn straight in
// the target (metres for a projected target; for a geographic one the
// distance on the ground, near enough). Each edge is halved until the
// middle's image lies that close to the chord of its ends' images, from
// pieces of at most 1 degree (or 10 km). From a projection into longitude and
// latitude, an edge whose ends' images lie on one line of the sheets' grid
// (a parallel or meridian that is a sheet edge at some scale, within 1e-5",
// some 0.3 mm) is taken along it, so that a sheet's outline written in a
// projection is read back as that sheet's outline. Longitudes of a geographic target
// follow on from the vertex before, without a jump at 180 degrees. Throws
// GeoError as Forward does.
std::vector<std::array<double, 2>> DensifiedPath(CrsTransform& transform,
                                                 const std::vector<std::array<double, 2>>& path,
                                                 double tolerance = OutlineTolerance);

// A sheet's outline (SheetOutline.h: cut at the poles, edges meridians and
// parallels of the sheets' datum, arc-seconds of the transform's source CRS)
// taken through `transform`, closed, east first, densified as DensifiedPath
// does so that it stays within `tolerance` of the true outline.
std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const SheetEdges& edges,
                                           double tolerance = OutlineTolerance);
std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const SheetId& sheet,
                                           double tolerance = OutlineTolerance);
std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const IssuedSheet& sheet,
                                           double tolerance = OutlineTolerance);
// The same for the box from `south` to `north` and `west` to `east`
// (arc-seconds), as drawn (poles not cut).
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
    // for the lines), its edges straight in that CRS (meridians and parallels,
    // or straight lines of the projection), densified as DensifiedPath does
    // and taken into the sheets' datum.
    std::vector<LatLon> Box(double south, double west, double north, double east);
    std::string LastOperation() const { return transform_.LastOperation(); }
    std::vector<Notice> TakeNotices() { return transform_.TakeNotices(); }

private:
    CrsTransform transform_;
};

}  // namespace sheetpick::geo
