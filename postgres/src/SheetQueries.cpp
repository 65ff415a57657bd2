// The database functions' answers: geometry read through geo/, sheets chosen
// by the core. See SheetQueries.h.
#include "SheetQueries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "Choice.h"
#include "CodePage.h"
#include "Crs.h"
#include "Ewkb.h"
#include "FeatureReader.h"
#include "LineTracer.h"
#include "RequestSize.h"
#include "Shapes.h"
#include "SheetOutline.h"

namespace sheetpick::pg {

namespace {

std::string Scale(int scale) {
    return "1:" + std::to_string(Scales[scale].Denominator);
}

bool (*StopCheck)() = nullptr;
uint64_t MaxSheets = DefaultMaxSheets;

bool Stopped() {
    return StopCheck && StopCheck();
}

void StopIfAsked() {
    if (Stopped())
        throw Interrupted{};
}

// The transformation of one SRID into the sheets' datum, with what taking a
// longitude back to its own turn needs.
struct SridReader {
    geo::CrsTransform Transform;
    bool Geographic;
    double DegreesPerUnit, PrimeMeridian;

    // Both CRSs in any form PROJ reads.
    SridReader(const std::string& source, const std::string& sheets)
        : Transform(source, sheets),
          Geographic(Transform.SourceGeographic()),
          DegreesPerUnit(Transform.SourceDegreesPerUnit()),
          PrimeMeridian(Transform.SourcePrimeMeridian()) {}

    LatLon Take(const Xy& xy) {
        auto [lon, lat] = Transform.Forward(xy[0], xy[1]);
        if (Geographic) {
            // A datum shift gives a longitude within -180..180 degrees: it goes
            // back to the turn the geometry's longitude was in, so that a ring
            // drawn past the 180th meridian (179 to 181) stays drawn so.
            const double given = xy[0] * DegreesPerUnit + PrimeMeridian;
            lon += 360 * std::round((given - lon) / 360);
        }
        return {ArcSecondsOfDegrees(lat), ArcSecondsOfDegrees(lon)};
    }
};

// Takes the parts of a geometry into a feature in the sheets' datum.
class FeatureSink final : public EwkbSink {
public:
    FeatureSink(SridReader& reader, geo::Feature& out) : reader_(reader), out_(out) {}

    void Point(Xy p) override { out_.Points.push_back(reader_.Take(p)); }
    void Line(std::span<const Xy> line) override {
        std::vector<LatLon> route;
        route.reserve(line.size());
        for (const Xy& p : line)
            route.push_back(reader_.Take(p));
        out_.Routes.push_back(std::move(route));
    }
    void Polygon(std::span<const std::vector<Xy>> rings) override {
        AreaPolygon area;
        for (size_t r = 0; r < rings.size(); ++r) {
            std::vector<LatLon> ring;
            ring.reserve(rings[r].size());
            for (const Xy& p : rings[r])
                ring.push_back(reader_.Take(p));
            if (r == 0)
                area.Outer = std::move(ring);
            else if (!ring.empty())
                area.Holes.push_back(std::move(ring));
        }
        // Drawn in longitude and latitude, a ring is taken as drawn
        // (AreaCover.h); through a plane projection, its edges are short.
        if (!reader_.Geographic) {
            try {
                UnwrapLongitudes(area);
            } catch (const std::invalid_argument& e) {
                throw geo::GeoError(e.what());  // a ring round a pole
            }
        }
        out_.Areas.push_back(std::move(area));
    }
    bool Stop() override { return Stopped(); }

private:
    SridReader& reader_;
    geo::Feature& out_;
};

// One backend's readers, one for each SRID it has met: a transformation is
// chosen once per SRID, not once per row. A backend (and each parallel
// worker, a process of its own) runs one query at a time on one thread.
class Readers {
public:
    geo::Feature& Read(std::span<const unsigned char> ewkb) {
        const int32_t srid = EwkbSrid(ewkb);
        if (srid <= 0)
            throw std::invalid_argument(
                "the geometry has no SRID (" + std::to_string(srid) +
                "), so its numbers cannot be placed on the sheets; give it one, e.g. "
                "ST_SetSRID(geom, 4326)");
        const auto found = BySrid.find(srid);
        if (found == BySrid.end())
            throw std::logic_error("SRID " + std::to_string(srid) + " was not looked up");
        Taken.Points.clear();
        Taken.Routes.clear();
        Taken.Areas.clear();
        FeatureSink sink(*found->second, Taken);
        try {
            ReadEwkb(ewkb, sink, MaxAreaVertices);
            if (Taken.Points.empty() && Taken.Routes.empty() && Taken.Areas.empty())
                throw geo::GeoError("empty geometry");
        } catch (const geo::GeoError& e) {
            throw GeometryError(e.what());
        }
        return Taken;
    }

    bool Knows(int32_t srid) const { return BySrid.contains(srid); }

    void Define(int32_t srid, const std::vector<std::string>& definitions) {
        // PROJ reads each form itself (an authority's code, WKT, a PROJ
        // string that says it is a CRS): nothing is resolved twice.
        std::unique_ptr<SridReader> reader;
        for (const std::string& given : definitions) {
            const bool projString = given.find("+proj=") != std::string::npos &&
                                    given.find("+type=crs") == std::string::npos;
            try {
                reader = std::make_unique<SridReader>(projString ? given + " +type=crs" : given,
                                                      geo::DefaultSheetCrs);
                break;
            } catch (const geo::GeoError&) {
            }
        }
        if (!reader && definitions.empty()) {
            try {
                reader = std::make_unique<SridReader>("EPSG:" + std::to_string(srid),
                                                      geo::DefaultSheetCrs);
            } catch (const geo::GeoError&) {
                throw geo::GeoError("SRID " + std::to_string(srid) +
                                    " is neither in spatial_ref_sys nor an EPSG code that PROJ "
                                    "knows on this machine");
            }
        }
        if (!reader)
            throw geo::GeoError("SRID " + std::to_string(srid) +
                                ": PROJ reads none of its definitions in spatial_ref_sys");
        BySrid.emplace(srid, std::move(reader));
    }

private:
    std::unordered_map<int32_t, std::unique_ptr<SridReader>> BySrid;
    geo::Feature Taken;  // kept, so that its vectors keep their room from row to row
};

Readers& BackendReaders() {
    static Readers readers;
    return readers;
}

// A name as messages quote it: at most ShownNameBytes of it, cut between
// characters.
std::string Quoted(const std::string& name) {
    if (name.size() <= ShownNameBytes)
        return "\"" + EscapeControls(name) + "\"";
    size_t cut = ShownNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + EscapeControls(name.substr(0, cut)) + "...\" (" + std::to_string(name.size()) +
           " bytes)";
}

// The name without the blanks round it; refused when far longer than any
// sheet's name.
std::string Trimmed(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const size_t last = name.find_last_not_of(" \t\r\n\f\v");
    std::string trimmed = name.substr(first, last - first + 1);
    if (trimmed.size() > MaxNameBytes)
        throw std::invalid_argument(Quoted(trimmed) + " is not a sheet name: it is longer than " +
                                    std::to_string(MaxNameBytes) + " bytes");
    return trimmed;
}

// The core's messages about a name say which part is wrong; the whole name
// goes in front, unless the message begins with it already.
template <class Read>
auto ReadName(const std::string& given, Read read) {
    const std::string name = Trimmed(given);
    try {
        return read(name);
    } catch (const std::invalid_argument& e) {
        const std::string quoted = Quoted(name);
        if (std::string_view(e.what()).starts_with(quoted))
            throw;
        throw std::invalid_argument(quoted + " is not a sheet name: " + e.what());
    }
}

// A single or a joined name: the single sheets it stands for.
IssuedSheet AnyName(const std::string& name) {
    return ReadName(name, [](const std::string& n) { return ParseIssued(n); });
}

// Latitudes are checked here, before the core, to name them in degrees as
// the geometry gave them.
void CheckLatitude(const LatLon& p) {
    if (std::fabs(p.Lat) <= QuarterTurn)
        return;
    std::ostringstream text;
    text.precision(10);
    text << "latitude " << p.Lat / ArcSecondsPerDegree << " degrees (at longitude "
         << p.Lon / ArcSecondsPerDegree << ") is beyond the pole: latitudes run from -90 to 90";
    throw std::invalid_argument(text.str());
}

void CheckLatitudes(const geo::Feature& f) {
    for (const LatLon& p : f.Points)
        CheckLatitude(p);
    for (const auto& route : f.Routes)
        for (const LatLon& p : route)
            CheckLatitude(p);
    for (const auto& area : f.Areas) {
        for (const LatLon& p : area.Outer)
            CheckLatitude(p);
        for (const auto& hole : area.Holes)
            for (const LatLon& p : hole)
                CheckLatitude(p);
    }
}

}  // namespace

int ScaleOf(int32_t denominator) {
    return std::countr_zero(ReadScaleSet(std::to_string(denominator)).Bits);
}

ScaleSet ScalesOf(std::span<const int32_t> denominators) {
    ScaleSet set{0};
    for (int32_t denominator : denominators)
        set.Bits |= static_cast<uint16_t>(1u << ScaleOf(denominator));
    return set;
}

void SetMaxSheets(uint64_t most) noexcept {
    MaxSheets = most;
}

void SetStopCheck(bool (*stopped)()) {
    StopCheck = stopped;
}

bool KnowsSrid(int32_t srid) noexcept {
    return BackendReaders().Knows(srid);
}

void DefineSrid(int32_t srid, const std::vector<std::string>& definitions) {
    BackendReaders().Define(srid, definitions);
}

int32_t SridOf(std::span<const unsigned char> ewkb) noexcept {
    try {
        return EwkbSrid(ewkb);
    } catch (...) {
        return 0;
    }
}

IssuedSheet SheetOf(std::span<const unsigned char> ewkb, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const geo::Feature& f = BackendReaders().Read(ewkb);
    if (f.Points.size() != 1 || !f.Routes.empty() || !f.Areas.empty())
        throw std::invalid_argument(
            "sheet_of takes one point, and this geometry holds " + std::to_string(f.Points.size()) +
            " points, " + std::to_string(f.Routes.size()) + " lines and " +
            std::to_string(f.Areas.size()) + " polygons; sheets() takes any geometry");
    const LatLon p = f.Points.front();
    CheckLatitude(p);
    CheckPosition(p.Lon, p.Lat);  // a longitude beyond 100 turns, as sheets() refuses it
    return {SheetId::Containing(scale, p.Lat, p.Lon), 1};
}

void AppendSheetName(std::span<const unsigned char> ewkb, int32_t denominator, std::string& utf8) {
    AppendUtf8FromCp1251(utf8, SheetOf(ewkb, denominator).MarkedName());
}

std::vector<IssuedSheet> SheetsOf(std::span<const unsigned char> ewkb, ScaleSet scales) {
    const geo::Feature& f = BackendReaders().Read(ewkb);
    CheckLatitudes(f);
    if (scales.Bits == 0)
        return {};
    // The core's size of a request, as every front end counts it.
    Choice choice({.Scales = scales});
    Shapes shapes;
    shapes.Points = f.Points;
    shapes.Routes = f.Routes;
    shapes.Areas = f.Areas;
    const RequestSize size = SizeOf(shapes, choice.Options());
    if (size.Total() > MaxSheets)
        throw std::invalid_argument(TooManySheets(size, MaxSheets));
    // Fed in pieces, so that a cancel stops long work within a few thousand
    // points or legs.
    constexpr size_t Piece = 4096;
    for (size_t i = 0; i < f.Points.size(); ++i) {
        if (i % Piece == Piece - 1)
            StopIfAsked();
        choice.AddPoint(f.Points[i]);
    }
    for (const auto& route : f.Routes) {
        StopIfAsked();
        if (route.size() <= Piece) {
            choice.AddRoute(route);
            continue;
        }
        // Pieces that share their end vertices: the same legs.
        for (size_t from = 0; from + 1 < route.size(); from += Piece) {
            const size_t to = std::min(route.size(), from + Piece + 1);
            choice.AddRoute(std::span<const LatLon>(route).subspan(from, to - from));
            StopIfAsked();
        }
    }
    for (const AreaPolygon& area : f.Areas) {
        StopIfAsked();
        choice.AddArea(area);
    }
    StopIfAsked();
    std::vector<IssuedSheet> list;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        for (const SheetId& sheet : choice.Sheets(scale))
            list.push_back({sheet, 1});
    return list;
}

std::vector<std::array<double, 2>> OutlineRing(const IssuedSheet& sheet) {
    std::vector<std::array<double, 2>> ring = Outline(sheet);  // SheetOutline.h
    for (auto& [lon, lat] : ring) {
        lon = DegreesOf(lon);
        lat = DegreesOf(lat);
    }
    return ring;
}

double EstimatedSheets(double south, double west, double north, double east, ScaleSet scales) {
    if (scales.Bits == 0 || !(south < north) || !(west <= east))
        return 0;
    const double pole = QuarterTurn;
    const auto seconds = [](double degrees) { return degrees * ArcSecondsPerDegree; };
    if (east - west >= 360)
        east = west + 359.999;
    return static_cast<double>(SizeOfBox(std::clamp(seconds(south), -pole, pole),
                                         std::remainder(seconds(west), FullTurn),
                                         std::clamp(seconds(north), -pole, pole),
                                         std::remainder(seconds(east), FullTurn), scales)
                                   .Total());
}

IssuedSheet Named(const std::string& name) {
    return AnyName(name);
}

IssuedSheet ParentOf(const std::string& name, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const IssuedSheet issued = AnyName(name);
    const SheetId sheet = issued.First;
    if (scale > sheet.Scale())
        throw std::invalid_argument(Scale(scale) + " is finer than " + Scale(sheet.Scale()) +
                                    ", the scale of " + Quoted(Trimmed(name)) +
                                    "; a parent is coarser");
    if (scale == sheet.Scale())
        return issued;
    return {sheet.Parent(scale), 1};
}

std::vector<IssuedSheet> ChildrenOf(const std::string& name, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const IssuedSheet issued = AnyName(name);
    if (scale < issued.First.Scale())
        throw std::invalid_argument(Scale(scale) + " is coarser than " +
                                    Scale(issued.First.Scale()) + ", the scale of " +
                                    Quoted(Trimmed(name)) + "; children are finer");
    std::vector<IssuedSheet> list;
    for (int i = 0; i < issued.Count; ++i)
        for (const SheetId& child : issued.Sheet(i).Children(scale))
            list.push_back({child, 1});
    return list;
}

std::vector<IssuedSheet> NeighboursOf(const std::string& name) {
    const IssuedSheet issued = AnyName(name);
    if (issued.Count == 1)
        return Singles(issued.First.Neighbours());
    // A joined sheet: the sheets round all of its own, each once, in the
    // order they come round its first, then its next.
    std::vector<IssuedSheet> list;
    const auto listed = [&](const SheetId& s) {
        for (int i = 0; i < issued.Count; ++i)
            if (issued.Sheet(i) == s)
                return true;
        for (const IssuedSheet& l : list)
            if (l.First == s)
                return true;
        return false;
    };
    for (int i = 0; i < issued.Count; ++i)
        for (const SheetId& n : issued.Sheet(i).Neighbours())
            if (!listed(n))
                list.push_back({n, 1});
    return list;
}

IssuedSheet IssuedOf(const std::string& name) {
    return IssuedSheetOf(AnyName(name).First);
}

std::string OutlineEwkb(const IssuedSheet& sheet, int32_t srid) {
    const std::vector<std::array<double, 2>> ring = OutlineRing(sheet);
    std::string out;
    const auto put = [&out](const void* p, size_t n) {
        out.append(static_cast<const char*>(p), n);
    };
    const unsigned char order = std::endian::native == std::endian::little ? 1 : 0;
    const uint32_t type = 3 | 0x20000000u, rings = 1;
    const uint32_t points = static_cast<uint32_t>(ring.size());
    out.reserve(17 + 16 * ring.size());
    put(&order, 1);
    put(&type, 4);
    put(&srid, 4);
    put(&rings, 4);
    put(&points, 4);
    for (const auto& xy : ring)
        put(xy.data(), 16);
    return out;
}

EdgesInDegrees DrawnEdges(const IssuedSheet& sheet) {
    const SheetEdges e = DrawnBounds(sheet);  // SheetOutline.h: cut at the poles
    return {DegreesOf(e.South), DegreesOf(e.West), DegreesOf(e.North), DegreesOf(e.East)};
}

}  // namespace sheetpick::pg
