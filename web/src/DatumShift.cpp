#include "DatumShift.h"

#include <cmath>
#include <stdexcept>

#include "Formatting.h"
#include "SheetGrid.h"

namespace sheetweb {

namespace {

using sheetpick::LatLon;

constexpr double Pi = 3.14159265358979323846;
constexpr double Radian = 180 * sheetpick::ArcSecondsPerDegree / Pi;  // arc-seconds
constexpr double PartsPerMillion = 1e-6;

struct Xyz {
    double X, Y, Z;
};

double SquaredEccentricity(const Ellipsoid& e) {
    const double f = 1 / e.InverseFlattening;
    return f * (2 - f);
}

// Geodetic (arc-seconds, height zero) to geocentric cartesian metres.
Xyz Cartesian(const Ellipsoid& e, LatLon p) {
    const double lat = p.Lat / Radian, lon = p.Lon / Radian;
    const double e2 = SquaredEccentricity(e);
    const double n = e.A / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {n * std::cos(lat) * std::cos(lon), n * std::cos(lat) * std::sin(lon),
            n * (1 - e2) * std::sin(lat)};
}

// Geocentric cartesian metres to geodetic arc-seconds (the height dropped):
// the latitude by fixed-point iteration on the parametric latitude, which
// converges to a double's precision in a few steps near the surface.
LatLon Geodetic(const Ellipsoid& e, Xyz c) {
    const double e2 = SquaredEccentricity(e);
    const double b = e.A * (1 - 1 / e.InverseFlattening);
    const double ep2 = (e.A * e.A - b * b) / (b * b);
    const double p = std::hypot(c.X, c.Y);
    double lat = std::atan2(c.Z, p * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double beta =
            std::atan2((1 - 1 / e.InverseFlattening) * std::sin(lat), std::cos(lat));
        const double next = std::atan2(c.Z + ep2 * b * std::pow(std::sin(beta), 3),
                                       p - e2 * e.A * std::pow(std::cos(beta), 3));
        if (next == lat)
            break;
        lat = next;
    }
    return {lat * Radian, std::atan2(c.Y, c.X) * Radian};
}

// The rotation matrix of the coordinate-frame convention (small angles);
// the position-vector convention is its transpose.
struct Rotation {
    double M[3][3];
};

Rotation RotationOf(const DatumShiftParameters& h) {
    const double rx = h.Rx / Radian, ry = h.Ry / Radian, rz = h.Rz / Radian;
    Rotation r{{{1, rz, -ry}, {-rz, 1, rx}, {ry, -rx, 1}}};
    if (h.PositionVector)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < i; ++j)
                std::swap(r.M[i][j], r.M[j][i]);
    return r;
}

// PROJ's helmert step: forward T + (1 + s) R x; inverse R^T (x - T) / (1 + s).
Xyz Helmert(const DatumShiftParameters& h, Xyz c, bool inverse) {
    const Rotation r = RotationOf(h);
    const double scale = 1 + h.Scale * PartsPerMillion;
    const double v[3] = {c.X, c.Y, c.Z}, t[3] = {h.X, h.Y, h.Z};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        if (inverse)
            out[i] = (r.M[0][i] * (v[0] - t[0]) + r.M[1][i] * (v[1] - t[1]) +
                      r.M[2][i] * (v[2] - t[2])) /
                     scale;
        else
            out[i] = t[i] + scale * (r.M[i][0] * v[0] + r.M[i][1] * v[1] + r.M[i][2] * v[2]);
    }
    return {out[0], out[1], out[2]};
}

void CheckPosition(LatLon p) {
    if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon) || std::fabs(p.Lat) > sheetpick::QuarterTurn)
        throw std::invalid_argument("position " + sheetpick::Degrees(p.Lat) + " " +
                                    sheetpick::Degrees(p.Lon) + " is not a position on the earth");
}

}  // namespace

const DatumShiftParameters* ShiftFor(LatLon wgs84) {
    const double lat = wgs84.Lat / sheetpick::ArcSecondsPerDegree;
    const double lon = std::remainder(wgs84.Lon / sheetpick::ArcSecondsPerDegree, 360.0);
    const DatumShiftParameters* best = nullptr;
    for (const DatumShiftParameters& h : WgsToSheetDatum) {
        const bool holds =
            lat >= h.South && lat <= h.North &&
            (h.West <= h.East ? lon >= h.West && lon <= h.East : lon >= h.West || lon <= h.East);
        if (holds && (best == nullptr || h.Accuracy < best->Accuracy))
            best = &h;
    }
    return best;
}

LatLon SheetDatumFromWgs84(LatLon wgs84) {
    CheckPosition(wgs84);
    const DatumShiftParameters* h = ShiftFor(wgs84);
    if (h == nullptr)
        throw std::invalid_argument("WGS 84 position " + sheetpick::Degrees(wgs84.Lat) + " " +
                                    sheetpick::Degrees(wgs84.Lon) +
                                    " is outside the area of use of every transformation to "
                                    "Pulkovo 1942 (SK-42)");
    const LatLon out = Geodetic(h->To, Helmert(*h, Cartesian(h->From, wgs84), h->Inverse));
    // The longitude on the same turn as the one given.
    return {out.Lat, wgs84.Lon + std::remainder(out.Lon - wgs84.Lon, sheetpick::FullTurn)};
}

bool Wgs84FromSheetDatum(LatLon sheet, LatLon& wgs84) {
    wgs84 = sheet;
    if (!std::isfinite(sheet.Lat) || !std::isfinite(sheet.Lon) ||
        std::fabs(sheet.Lat) > sheetpick::QuarterTurn)
        return false;
    const DatumShiftParameters* h = ShiftFor(sheet);
    if (h == nullptr)
        return false;
    const LatLon out = Geodetic(h->From, Helmert(*h, Cartesian(h->To, sheet), !h->Inverse));
    wgs84 = {out.Lat, sheet.Lon + std::remainder(out.Lon - sheet.Lon, sheetpick::FullTurn)};
    return true;
}

std::string ShiftDescription(const DatumShiftParameters& h) {
    return std::string(h.Name) + " (" + h.Code + "), accuracy " +
           sheetpick::PlainNumber(h.Accuracy) + " m";
}

}  // namespace sheetweb
