#pragma once
// Geometry as PostGIS writes it (ST_AsEWKB: extended WKB, either byte order,
// the SRID in the first header, heights and measures dropped), taken apart
// into points, lines and polygons without any GIS library. Curves are
// linearised by PostGIS before they get here, so they are refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sheetpick::pg {

// The SRID in an EWKB's first header (0 when it states none). Throws
// geo::GeoError for bytes too short to hold a header.
int32_t EwkbSrid(std::span<const unsigned char> ewkb);

// The geometry's type code (1 point .. 7 collection, 15 polyhedral surface,
// 16 TIN, 17 triangle; curves 8..14) in its first header.
uint32_t EwkbType(std::span<const unsigned char> ewkb);

// A position as the geometry gives it: east first, in its SRID's units.
using Xy = std::array<double, 2>;

// Receives the parts in the order they come, each ring or line whole.
class EwkbSink {
public:
    virtual ~EwkbSink() = default;
    virtual void Point(Xy p) = 0;
    virtual void Line(std::span<const Xy> line) = 0;
    // The rings of one polygon, the outer one first.
    virtual void Polygon(std::span<const std::vector<Xy>> rings) = 0;
    // Asked every few thousand vertices: true stops the reading (Interrupted).
    virtual bool Stop() { return false; }
};

// Thrown when EwkbSink::Stop said so.
struct Interrupted {};

// Reads every part of `ewkb` into `sink`; collections nest to any depth.
// Throws geo::GeoError for bytes that are not EWKB, a type
// that is no point, line or polygon, or more than `maxVertices` vertices.
// Returns the count of vertices read.
size_t ReadEwkb(std::span<const unsigned char> ewkb, EwkbSink& sink, size_t maxVertices);

// The name PostGIS gives a type code ("TIN", "CIRCULARSTRING").
const char* EwkbTypeName(uint32_t type);

}  // namespace sheetpick::pg
