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
#include "FeatureReader.h"
#include "LineTracer.h"

namespace sheetpick::pg {

namespace {

std::string Scale(int scale) {
    return "1:" + std::to_string(Scales[scale].Denominator);
}

// One backend's readers, one for each SRID it has met: a transformation is
// chosen once per SRID, not once per row. A backend (and each parallel
// worker, a process of its own) runs one query at a time on one thread.
class Readers {
public:
    geo::Feature& Read(std::span<const unsigned char> wkb, int32_t srid) {
        ReaderFor(srid).Read(wkb, Taken);
        return Taken;
    }

private:
    geo::WkbReader& ReaderFor(int32_t srid) {
        auto found = BySrid.find(srid);
        if (found != BySrid.end())
            return *found->second;
        if (srid <= 0)
            throw std::invalid_argument(
                "the geometry has no SRID (" + std::to_string(srid) +
                "), so its numbers cannot be placed on the sheets; give it one, e.g. "
                "ST_SetSRID(geom, 4326)");
        if (SheetWkt.empty())
            SheetWkt = geo::ResolveSheetCrs(geo::DefaultSheetCrs);
        std::string sourceWkt;
        try {
            sourceWkt = geo::ResolveCrs("EPSG:" + std::to_string(srid));
        } catch (const geo::GeoError&) {
            throw geo::GeoError("SRID " + std::to_string(srid) +
                                " is not an EPSG code that PROJ knows on this machine");
        }
        auto reader = std::make_unique<geo::WkbReader>(sourceWkt, SheetWkt);
        return *BySrid.emplace(srid, std::move(reader)).first->second;
    }

    std::string SheetWkt;
    std::unordered_map<int32_t, std::unique_ptr<geo::WkbReader>> BySrid;
    geo::Feature Taken;  // kept, so that its vectors keep their room from row to row
};

Readers& BackendReaders() {
    static Readers readers;
    return readers;
}

// An upper bound of the sheets of `scale` that the geometry can choose: four
// round each point, both sides of each leg along its run across rows and
// columns, every sheet of each area's extent.
double MostSheets(const geo::Feature& f, int scale) {
    const double high = static_cast<double>(Scales[scale].Height) / UnitsPerSecond;
    const double wide = static_cast<double>(Scales[scale].Width) / UnitsPerSecond;
    double most = 4.0 * static_cast<double>(f.Points.size());
    for (const auto& route : f.Routes) {
        most += 4;
        for (size_t i = 1; i < route.size(); ++i) {
            const double rows = std::fabs(route[i].Lat - route[i - 1].Lat) / high;
            const double columns =
                std::fabs(std::remainder(route[i].Lon - route[i - 1].Lon, FullTurn)) / wide;
            most += 2 * (rows + columns + 2);
        }
    }
    for (const auto& area : f.Areas) {
        if (area.Outer.empty())
            continue;
        const auto [south, north] =
            std::minmax_element(area.Outer.begin(), area.Outer.end(),
                                [](const LatLon& a, const LatLon& b) { return a.Lat < b.Lat; });
        const auto [west, east] =
            std::minmax_element(area.Outer.begin(), area.Outer.end(),
                                [](const LatLon& a, const LatLon& b) { return a.Lon < b.Lon; });
        most += ((north->Lat - south->Lat) / high + 2) * ((east->Lon - west->Lon) / wide + 2);
    }
    return most;
}

std::string Quoted(const std::string& name) {
    return "\"" + EscapeControls(name) + "\"";
}

// The core's messages about a name say which part is wrong; the whole name
// goes in front, unless the message begins with it already.
template <class Read>
auto ReadName(const std::string& name, Read read) {
    try {
        return read(name);
    } catch (const std::invalid_argument& e) {
        const std::string quoted = Quoted(name);
        if (std::string_view(e.what()).starts_with(quoted))
            throw;
        throw std::invalid_argument(quoted + " is not a sheet name: " + e.what());
    }
}

SheetId Single(const std::string& name) {
    return ReadName(name, [](const std::string& n) { return SheetId::Parse(n); });
}

IssuedSheet Joined(const std::string& name) {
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

IssuedSheet SheetOf(std::span<const unsigned char> wkb, int32_t srid, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const geo::Feature& f = BackendReaders().Read(wkb, srid);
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

std::vector<IssuedSheet> SheetsOf(std::span<const unsigned char> wkb, int32_t srid,
                                  ScaleSet scales) {
    const geo::Feature& f = BackendReaders().Read(wkb, srid);
    CheckLatitudes(f);
    if (scales.Bits == 0)
        return {};
    const int finest = std::bit_width(scales.Bits) - 1;
    const double most = MostSheets(f, finest);
    if (most > MaxSheetsPerCall)
        throw std::invalid_argument(
            "the geometry spans up to " + std::to_string(static_cast<long long>(most)) +
            " sheets at " + Scale(finest) + ", more than the limit of " +
            std::to_string(static_cast<long long>(MaxSheetsPerCall)) +
            " in one call; ask for a coarser scale or cut the geometry into parts");
    Choice choice({.Scales = scales});
    for (const LatLon& point : f.Points)
        choice.AddPoint(point);
    for (const auto& route : f.Routes)
        choice.AddRoute(route);
    choice.AddAreas(f.Areas);
    std::vector<IssuedSheet> list;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        for (const SheetId& sheet : choice.Sheets(scale))
            list.push_back({sheet, 1});
    return list;
}

IssuedSheet Named(const std::string& name) {
    return Joined(name);
}

IssuedSheet ParentOf(const std::string& name, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const SheetId sheet = Single(name);
    if (scale > sheet.Scale())
        throw std::invalid_argument(Scale(scale) + " is finer than " + Scale(sheet.Scale()) +
                                    ", the scale of " + Quoted(name) + "; a parent is coarser");
    return {sheet.Parent(scale), 1};
}

std::vector<IssuedSheet> ChildrenOf(const std::string& name, int32_t denominator) {
    const int scale = ScaleOf(denominator);
    const SheetId sheet = Single(name);
    if (scale < sheet.Scale())
        throw std::invalid_argument(Scale(scale) + " is coarser than " + Scale(sheet.Scale()) +
                                    ", the scale of " + Quoted(name) + "; children are finer");
    return Singles(sheet.Children(scale));
}

std::vector<IssuedSheet> NeighboursOf(const std::string& name) {
    return Singles(Single(name).Neighbours());
}

IssuedSheet IssuedOf(const std::string& name) {
    return IssuedSheetOf(Joined(name).First);
}

EdgesInDegrees DrawnEdges(const IssuedSheet& sheet) {
    const SheetEdges e = sheet.Bounds();
    // + 0.0: the equator as the north edge of a southern sheet is 0, not -0.
    const auto degrees = [](double seconds) { return seconds / ArcSecondsPerDegree + 0.0; };
    const double pole = QuarterTurn;
    return {degrees(std::clamp(e.South, -pole, pole)), degrees(e.West),
            degrees(std::clamp(e.North, -pole, pole)), degrees(e.East)};
}

}  // namespace sheetpick::pg
