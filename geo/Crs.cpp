#include "Crs.h"

#include <proj.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "SheetGrid.h"
#include "SheetOutline.h"

namespace sheetpick::geo {

namespace {

struct PjDeleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};
using Pj = std::unique_ptr<PJ, PjDeleter>;

// A transverse Mercator zone (Gauss-Kruger, UTM): its central meridian and
// how far its band reaches either side, in degrees.
struct Zone {
    double Central = 0;
    double HalfWidth = 0;  // 0: the CRS is no such zone
};

struct CrsFacts {
    bool Geographic = false;
    bool NorthFirst = false;
    std::string Name;
    Zone Band;
    // A geographic CRS's longitude unit and prime meridian, in degrees.
    double DegreesPerUnit = 1;
    double PrimeMeridian = 0;
};

// How far the band of a zone reaches from its central meridian: half of 6
// degrees (Gauss-Kruger, UTM) or of 3 degrees (the 3-degree zones), read off
// the CRS's area of use; 3 degrees when it states none.
double HalfWidthOf(PJ_CONTEXT* ctx, PJ* crs, double central) {
    double west = 0, south = 0, east = 0, north = 0;
    const char* area = nullptr;
    if (!proj_get_area_of_use(ctx, crs, &west, &south, &east, &north, &area) || west < -1000)
        return 3;
    const double reach = std::max(std::fabs(std::remainder(west - central, 360.0)),
                                  std::fabs(std::remainder(east - central, 360.0)));
    return reach <= 1.5 + 0.01 ? 1.5 : 3;
}

// The zone of a projected CRS in a transverse Mercator projection.
Zone ZoneOf(PJ_CONTEXT* ctx, PJ* crs) {
    Zone zone;
    if (proj_get_type(crs) != PJ_TYPE_PROJECTED_CRS)
        return zone;
    Pj conversion(proj_crs_get_coordoperation(ctx, crs));
    const char* method = nullptr;
    if (!conversion ||
        !proj_coordoperation_get_method_info(ctx, conversion.get(), &method, nullptr, nullptr) ||
        !method || std::strstr(method, "Transverse Mercator") == nullptr)
        return zone;
    const int index =
        proj_coordoperation_get_param_index(ctx, conversion.get(), "Longitude of natural origin");
    double value = 0, toRadians = 0;
    if (index < 0 ||
        !proj_coordoperation_get_param(ctx, conversion.get(), index, nullptr, nullptr, nullptr,
                                       &value, nullptr, &toRadians, nullptr, nullptr, nullptr,
                                       nullptr) ||
        toRadians <= 0)
        return zone;
    zone.Central = value * toRadians * 180 / M_PI;
    zone.HalfWidth = HalfWidthOf(ctx, crs, zone.Central);
    return zone;
}

// The facts of a CRS as coordinates in it are written. A bound CRS (a PROJ
// string with +towgs84, a WKT1 with TOWGS84) is read through to the CRS it
// binds: its axes and projection are those of that CRS.
CrsFacts FactsOf(PJ_CONTEXT* ctx, PJ* crs) {
    CrsFacts facts;
    Pj bound;
    if (proj_get_type(crs) == PJ_TYPE_BOUND_CRS) {
        bound.reset(proj_get_source_crs(ctx, crs));
        if (bound)
            crs = bound.get();
    }
    const PJ_TYPE type = proj_get_type(crs);
    facts.Geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
    if (const char* name = proj_get_name(crs))
        facts.Name = name;
    Pj horizontal;
    PJ* base = crs;
    if (type == PJ_TYPE_COMPOUND_CRS) {
        horizontal.reset(proj_crs_get_sub_crs(ctx, crs, 0));
        base = horizontal.get();
        if (base) {
            const PJ_TYPE baseType = proj_get_type(base);
            facts.Geographic =
                baseType == PJ_TYPE_GEOGRAPHIC_2D_CRS || baseType == PJ_TYPE_GEOGRAPHIC_3D_CRS;
        }
    }
    if (base) {
        Pj cs(proj_crs_get_coordinate_system(ctx, base));
        const char* direction = nullptr;
        if (cs && proj_cs_get_axis_count(ctx, cs.get()) >= 2 &&
            proj_cs_get_axis_info(ctx, cs.get(), 0, nullptr, nullptr, &direction, nullptr, nullptr,
                                  nullptr, nullptr) &&
            direction)
            facts.NorthFirst =
                std::strcmp(direction, "north") == 0 || std::strcmp(direction, "south") == 0;
        facts.Band = ZoneOf(ctx, base);
        double toRadians = 0;
        if (facts.Geographic && cs &&
            proj_cs_get_axis_info(ctx, cs.get(), 0, nullptr, nullptr, nullptr, &toRadians, nullptr,
                                  nullptr, nullptr) &&
            toRadians > 0)
            facts.DegreesPerUnit = toRadians * 180 / M_PI;
        if (facts.Geographic) {
            Pj meridian(proj_get_prime_meridian(ctx, base));
            double longitude = 0, unitToRadians = 0;
            if (meridian &&
                proj_prime_meridian_get_parameters(ctx, meridian.get(), &longitude, &unitToRadians,
                                                   nullptr) &&
                unitToRadians > 0)
                facts.PrimeMeridian = longitude * unitToRadians * 180 / M_PI;
        }
    }
    return facts;
}

// Whether two CRSs stand on one geodetic datum, so that going from one to the
// other is a conversion (axes, units, a projection) and shifts no datum.
bool OnOneDatum(PJ_CONTEXT* ctx, PJ* a, PJ* b) {
    Pj baseA(proj_crs_get_geodetic_crs(ctx, a)), baseB(proj_crs_get_geodetic_crs(ctx, b));
    if (!baseA || !baseB)
        return false;
    Pj datumA(proj_crs_get_datum_forced(ctx, baseA.get()));
    Pj datumB(proj_crs_get_datum_forced(ctx, baseB.get()));
    return datumA && datumB &&
           proj_is_equivalent_to(datumA.get(), datumB.get(), PJ_COMP_EQUIVALENT);
}

std::string ProjName(const PJ* p) {
    const char* name = proj_get_name(p);
    return name ? name : "unnamed operation";
}

// "Inverse of Pulkovo 1942 to WGS 84 (20) (EPSG:5044)": the steps of an
// operation with their codes, leaving out the axis swaps that only put
// coordinates east first.
std::string Described(PJ_CONTEXT* ctx, PJ* operation) {
    const auto one = [](PJ* step) {
        std::string text = ProjName(step);
        const char* auth = proj_get_id_auth_name(step, 0);
        const char* code = proj_get_id_code(step, 0);
        if (auth && code)
            text += std::string(" (") + auth + ":" + code + ")";
        return text;
    };
    const int steps = proj_get_type(operation) == PJ_TYPE_CONCATENATED_OPERATION
                          ? proj_concatoperation_get_step_count(ctx, operation)
                          : 0;
    if (steps == 0)
        return one(operation);
    std::string text;
    for (int i = 0; i < steps; ++i) {
        Pj step(proj_concatoperation_get_step(ctx, operation, i));
        if (!step || ProjName(step.get()).rfind("axis order change", 0) == 0)
            continue;
        text += (text.empty() ? "" : " + ") + one(step.get());
    }
    return text.empty() ? one(operation) : text;
}

std::string Degrees(double v) {
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

// Says once that a position lies past the overlap of a zone's band.
void NoteZone(const CrsFacts& crs, double lon, bool& said, std::vector<Notice>& notices) {
    const Zone& zone = crs.Band;
    const double offset = std::remainder(lon - zone.Central, 360.0);
    const double past = std::fabs(offset) - zone.HalfWidth;
    if (past <= ZoneOverlapDegrees)
        return;
    said = true;
    const auto east = [](double degrees) {
        degrees = std::remainder(degrees, 360.0);
        char text[32];
        std::snprintf(text, sizeof text, "%.4g°%s", std::fabs(degrees), degrees < 0 ? "W" : "E");
        return std::string(text);
    };
    char by[32];
    std::snprintf(by, sizeof by, "%.2f°", past);
    notices.push_back(
        {Notice::PastZone, "longitude " + east(lon) + " lies " + by + " " +
                               (offset > 0 ? "east" : "west") + " of the zone of " + crs.Name +
                               " (" + east(zone.Central - zone.HalfWidth) + " to " +
                               east(zone.Central + zone.HalfWidth) + "), past its overlap of " +
                               std::to_string(static_cast<int>(ZoneOverlapDegrees * 60)) +
                               "'; taken as the projection gives it"});
}

}  // namespace

// One of the operations PROJ may use, and where.
struct Candidate {
    double West = 0, South = 0, East = 0, North = 0;  // degrees; East < West across 180
    bool HasArea = false;
    bool Ballpark = false;  // no datum shift known: only when nothing better applies
    double Accuracy = -1;   // metres; -1 unknown
    bool Contains(double lon, double lat) const {
        lon = std::remainder(lon, 360.0);
        if (lat < South || lat > North)
            return false;
        return West <= East ? lon >= West && lon <= East : lon >= West || lon <= East;
    }
};

struct CrsTransform::State {
    PJ_CONTEXT* Context = nullptr;
    Pj Operation;
    CrsFacts Source, Target;
    std::string Last;
    std::vector<Candidate> Candidates;
    bool AnyDatumShift = false;            // a candidate other than a ballpark one
    bool SameDatum = false;                // nothing to shift: no area of use applies
    std::map<int, std::string> Described;  // what PROJ used, by candidate
    bool SaidBallpark = false, SaidPastZone = false;
    std::vector<Notice> Notices;  // not yet taken
    ~State() {
        Operation.reset();
        if (Context)
            proj_context_destroy(Context);
    }
};

CrsTransform::CrsTransform(const std::string& sourceWkt, const std::string& targetWkt)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.Context = proj_context_create();
    proj_log_level(s.Context, PJ_LOG_NONE);
    proj_context_set_enable_network(s.Context, 0);
    Pj source(proj_create(s.Context, sourceWkt.c_str()));
    Pj target(proj_create(s.Context, targetWkt.c_str()));
    if (!source || !target)
        throw GeoError("PROJ cannot read a CRS: " + std::string(proj_context_errno_string(
                                                        s.Context, proj_context_errno(s.Context))));
    s.Source = FactsOf(s.Context, source.get());
    s.Target = FactsOf(s.Context, target.get());
    s.SameDatum = OnOneDatum(s.Context, source.get(), target.get());
    // The operations PROJ chooses among, with their areas of use: asking PROJ
    // which one it used costs far more than a transformation, so a position is
    // checked against these, and PROJ is asked once for each one used.
    PJ_OPERATION_FACTORY_CONTEXT* factory =
        proj_create_operation_factory_context(s.Context, nullptr);
    if (factory) {
        proj_operation_factory_context_set_spatial_criterion(
            s.Context, factory, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
        proj_operation_factory_context_set_grid_availability_use(
            s.Context, factory, PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
        if (PJ_OBJ_LIST* list =
                proj_create_operations(s.Context, source.get(), target.get(), factory)) {
            for (int i = 0; i < proj_list_get_count(list); ++i) {
                Pj op(proj_list_get(s.Context, list, i));
                if (!op)
                    continue;
                Candidate c;
                const char* areaName = nullptr;
                c.HasArea = proj_get_area_of_use(s.Context, op.get(), &c.West, &c.South, &c.East,
                                                 &c.North, &areaName) &&
                            c.West > -1000;
                c.Ballpark = proj_coordoperation_has_ballpark_transformation(s.Context, op.get());
                c.Accuracy = proj_coordoperation_get_accuracy(s.Context, op.get());
                s.AnyDatumShift = s.AnyDatumShift || !c.Ballpark;
                s.Candidates.push_back(c);
            }
            proj_list_destroy(list);
        }
        proj_operation_factory_context_destroy(factory);
    }
    Pj operation(
        proj_create_crs_to_crs_from_pj(s.Context, source.get(), target.get(), nullptr, nullptr));
    if (!operation)
        throw GeoError("PROJ has no transformation from " + s.Source.Name + " to " + s.Target.Name);
    s.Operation.reset(proj_normalize_for_visualization(s.Context, operation.get()));
    if (!s.Operation)
        throw GeoError("PROJ cannot order the axes from " + s.Source.Name + " to " + s.Target.Name);
}

CrsTransform::~CrsTransform() = default;
CrsTransform::CrsTransform(CrsTransform&&) noexcept = default;
CrsTransform& CrsTransform::operator=(CrsTransform&&) noexcept = default;

bool CrsTransform::SourceGeographic() const {
    return state_->Source.Geographic;
}
bool CrsTransform::TargetGeographic() const {
    return state_->Target.Geographic;
}
bool CrsTransform::SourceNorthFirst() const {
    return state_->Source.NorthFirst;
}
std::string CrsTransform::SourceName() const {
    return state_->Source.Name;
}
std::string CrsTransform::TargetName() const {
    return state_->Target.Name;
}
double CrsTransform::SourceDegreesPerUnit() const {
    return state_->Source.DegreesPerUnit;
}
double CrsTransform::SourcePrimeMeridian() const {
    return state_->Source.PrimeMeridian;
}
std::string CrsTransform::LastOperation() const {
    return state_->Last;
}

std::array<double, 2> CrsTransform::Forward(double east, double north) {
    State& s = *state_;
    // Latitude first, as everything else writes degrees; a projection's
    // easting and northing in their own order.
    const auto where = [&] {
        return "(" +
               (s.Source.Geographic ? Degrees(north) + ", " + Degrees(east)
                                    : Degrees(east) + ", " + Degrees(north)) +
               " in " + s.Source.Name + ")";
    };
    if (!std::isfinite(east) || !std::isfinite(north))
        throw GeoError("coordinate " + where() + " is not a number");
    proj_errno_reset(s.Operation.get());
    PJ_COORD c = proj_coord(east, north, 0, 0);
    c = proj_trans(s.Operation.get(), PJ_FWD, c);
    const int error = proj_errno(s.Operation.get());
    if (error != 0 || !std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
        throw GeoError("coordinate " + where() + " cannot be transformed to " + s.Target.Name +
                       (error ? std::string(": ") + proj_context_errno_string(s.Context, error)
                              : std::string()));

    // Outside the area of use of every operation that shifts the datum, the
    // result is not to be trusted. PROJ's areas are in degrees of longitude and
    // latitude: the geographic side is checked.
    const bool fromGeographic = s.Source.Geographic;
    const double lon = fromGeographic ? east : c.xy.x;
    const double lat = fromGeographic ? north : c.xy.y;
    int chosen = -1;
    if (!s.SameDatum && (fromGeographic || s.Target.Geographic)) {
        // The most accurate operation whose area holds the position, as PROJ
        // chooses (an unknown accuracy last).
        const auto rank = [](double accuracy) { return accuracy >= 0 ? accuracy : 1e300; };
        for (size_t i = 0; i < s.Candidates.size(); ++i) {
            const Candidate& k = s.Candidates[i];
            if (k.Ballpark || !k.HasArea || !k.Contains(lon, lat))
                continue;
            if (chosen < 0 || rank(k.Accuracy) < rank(s.Candidates[chosen].Accuracy))
                chosen = static_cast<int>(i);
        }
        if (chosen < 0 && s.AnyDatumShift)
            throw GeoError("coordinate " + where() +
                           " is outside the area of use of every transformation from " +
                           s.Source.Name + " to " + s.Target.Name);
    }
    auto known = s.Described.find(chosen);
    if (known == s.Described.end()) {
        std::string text;
        if (Pj used{proj_trans_get_last_used_operation(s.Operation.get())}) {
            text = Described(s.Context, used.get());
            const double accuracy = proj_coordoperation_get_accuracy(s.Context, used.get());
            text += accuracy >= 0 ? ", accuracy " + Degrees(accuracy) + " m"
                                  : std::string(", accuracy unknown");
            if (!s.SameDatum && !s.SaidBallpark &&
                proj_coordoperation_has_ballpark_transformation(s.Context, used.get())) {
                s.SaidBallpark = true;
                s.Notices.push_back(
                    {Notice::Ballpark, "PROJ knows no datum shift from " + s.Source.Name + " to " +
                                           s.Target.Name +
                                           ": positions are moved by a ballpark transformation, "
                                           "which may be off by hundreds of metres"});
            }
        }
        known = s.Described.emplace(chosen, std::move(text)).first;
    }
    s.Last = known->second;
    // A zone's own side: the position in degrees that the projection takes.
    if (!s.SaidPastZone) {
        if (s.Source.Band.HalfWidth > 0 && s.Target.Geographic)
            NoteZone(s.Source, c.xy.x, s.SaidPastZone, s.Notices);
        else if (s.Target.Band.HalfWidth > 0 && fromGeographic)
            NoteZone(s.Target, east, s.SaidPastZone, s.Notices);
    }
    return {c.xy.x, c.xy.y};
}

std::vector<Notice> CrsTransform::TakeNotices() {
    return std::exchange(state_->Notices, {});
}

int GaussKrugerZone(double lonDegrees) {
    double east = std::fmod(lonDegrees, 360.0);
    if (east < 0)
        east += 360;
    const int zone = static_cast<int>(std::floor(east / GaussKrugerZoneDegrees)) + 1;
    return std::clamp(zone, 1, GaussKrugerZones);
}

int GaussKrugerZone(const SheetEdges& edges) {
    return GaussKrugerZone((edges.West + edges.East) / 2 / ArcSecondsPerDegree);
}

std::string GaussKrugerCrs(int zone) {
    if (zone < FirstGaussKrugerZone || zone > LastGaussKrugerZone)
        throw GeoError("zone " + std::to_string(zone) +
                       " has no Gauss-Kruger system of SK-42 (zones " +
                       std::to_string(FirstGaussKrugerZone) + " to " +
                       std::to_string(LastGaussKrugerZone) + ")");
    return "EPSG:" + std::to_string(GaussKrugerEpsgBase + zone);
}

namespace {

using Xy = std::array<double, 2>;

constexpr double MetresPerDegree = 111'320;  // along a meridian, near enough
constexpr double DegreesPerPiece = 1;        // the longest first piece of a geographic edge
constexpr double MetresPerPiece = 10'000;    // and of a projected one
constexpr int MostHalvings = 30;

// How close (arc-seconds, about 0.3 mm) both ends of a projected edge must
// come to one line of the sheets' grid to be taken along it: a sheet's corner
// that went into Web Mercator and back, through two datum shifts, moves by
// some 3e-6".
constexpr double OnGridLine = 1e-5;

// Both values (degrees) lie within OnGridLine of one line of the finest
// sheets' grid, whose lines every coarser grid shares: `units` apart, in grid
// units of half an arc-second.
bool OnOneGridLine(double a, double b, int32_t units) {
    const double spacing = static_cast<double>(units) / UnitsPerSecond;
    const double sa = a * ArcSecondsPerDegree, sb = b * ArcSecondsPerDegree;
    const double line = spacing * std::round(sa / spacing);
    return std::fabs(sa - line) <= OnGridLine && std::fabs(sb - line) <= OnGridLine;
}

struct Densifier {
    CrsTransform& Transform;
    double Tolerance;
    bool TargetGeographic;
    std::vector<Xy> Out;

    Xy Image(const Xy& p) {
        Xy q = Transform.Forward(p[0], p[1]);
        if (TargetGeographic && !Out.empty())
            q[0] = NearestTurn(q[0], Out.back()[0], 360);
        return q;
    }

    // How far `m` lies from the chord a..b, in metres (or the target's unit).
    double Off(const Xy& a, const Xy& b, const Xy& m) const {
        double kx = 1, ky = 1;
        if (TargetGeographic) {
            ky = MetresPerDegree;
            kx = MetresPerDegree * std::cos((a[1] + b[1]) / 2 * M_PI / 180);
        }
        const double dx = (b[0] - a[0]) * kx, dy = (b[1] - a[1]) * ky;
        const double mx = (m[0] - a[0]) * kx, my = (m[1] - a[1]) * ky;
        const double length2 = dx * dx + dy * dy;
        if (length2 == 0)
            return std::hypot(mx, my);
        const double t = std::clamp((mx * dx + my * dy) / length2, 0.0, 1.0);
        return std::hypot(mx - t * dx, my - t * dy);
    }

    // Adds the images of the inner points of the source edge from..to (whose
    // images are fa and fb) and then fb.
    void Edge(const Xy& from, const Xy& to, const Xy& fa, const Xy& fb, int depth) {
        const Xy middle{(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
        Out.push_back(fa);  // for the turn of the middle's longitude
        Xy fm = Image(middle);
        Out.pop_back();
        if (depth < MostHalvings && Off(fa, fb, fm) > Tolerance) {
            Edge(from, middle, fa, fm, depth + 1);
            Edge(middle, to, Out.back(), fb, depth + 1);
            return;
        }
        Out.push_back(fb);
    }
};

}  // namespace

std::vector<std::array<double, 2>> DensifiedPath(CrsTransform& transform,
                                                 const std::vector<std::array<double, 2>>& path,
                                                 double tolerance) {
    Densifier d{transform, tolerance, transform.TargetGeographic(), {}};
    if (path.empty())
        return {};
    d.Out.push_back(d.Image(path[0]));
    const double piece = transform.SourceGeographic() ? DegreesPerPiece : MetresPerPiece;
    const bool alongGridLines = !transform.SourceGeographic() && transform.TargetGeographic();
    for (size_t k = 1; k < path.size(); ++k) {
        const Xy& a = path[k - 1];
        const Xy& b = path[k];
        if (alongGridLines) {
            // An edge whose ends lie on one parallel or one meridian of the
            // sheets' grid is taken along it: the edge of a sheet's outline
            // written in a projection and read back.
            const Xy fa = d.Out.back();
            const Xy fb = d.Image(b);
            if (OnOneGridLine(fa[1], fb[1], Scales[SheetScaleCount - 1].Height) ||
                OnOneGridLine(fa[0], fb[0], Scales[SheetScaleCount - 1].Width)) {
                d.Out.push_back(fb);
                continue;
            }
        }
        const double length = std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1]));
        const int pieces = std::max(1, static_cast<int>(std::ceil(length / piece)));
        Xy from = a;
        for (int i = 1; i <= pieces; ++i) {
            const double t = static_cast<double>(i) / pieces;
            const Xy to = i == pieces ? b : Xy{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t};
            const Xy fa = d.Out.back();
            const Xy fb = d.Image(to);
            d.Edge(from, to, fa, fb, 0);
            from = to;
        }
    }
    return std::move(d.Out);
}

std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const SheetEdges& edges,
                                           double tolerance) {
    // Into a projection, from the corners alone: every edge is then cut as
    // the tolerance asks. Into longitude and latitude, from a vertex every
    // minute, so that the outline keeps the guarantee of SheetOutline.h when
    // it is projected again by a tool that only moves its vertices.
    std::vector<Xy> ring;
    const double step = transform.TargetGeographic() ? OutlineStep : FullTurn;
    std::vector<LonLat> corners;
    try {
        corners = sheetpick::Outline(edges, step);
    } catch (const std::invalid_argument& e) {
        throw GeoError(e.what());
    }
    for (const LonLat& p : corners)
        ring.push_back({p[0] / ArcSecondsPerDegree, p[1] / ArcSecondsPerDegree});
    return DensifiedPath(transform, ring, tolerance);
}

std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const SheetId& sheet,
                                           double tolerance) {
    return Outline(transform, DrawnBounds(sheet), tolerance);
}

std::vector<std::array<double, 2>> Outline(CrsTransform& transform, const IssuedSheet& sheet,
                                           double tolerance) {
    return Outline(transform, DrawnBounds(sheet), tolerance);
}

std::vector<std::array<double, 2>> Outline(CrsTransform& transform, double south, double west,
                                           double north, double east) {
    return Outline(transform, SheetEdges{south, west, north, east}, OutlineTolerance);
}

LatLon TypedCoordinates::FromLatLon(double latSeconds, double lonSeconds) {
    const auto [lon, lat] =
        transform_.Forward(lonSeconds / ArcSecondsPerDegree, latSeconds / ArcSecondsPerDegree);
    return {ArcSecondsOfDegrees(lat), ArcSecondsOfDegrees(lon)};
}

LatLon TypedCoordinates::FromPair(double first, double second) {
    if (transform_.SourceNorthFirst())
        std::swap(first, second);
    const auto [lon, lat] = transform_.Forward(first, second);
    return {ArcSecondsOfDegrees(lat), ArcSecondsOfDegrees(lon)};
}

std::vector<LatLon> TypedCoordinates::Box(double south, double west, double north, double east) {
    const bool geographic = !Projected();
    if (geographic && east <= west)
        east += FullTurn;
    // East first in the typed CRS's units: degrees, or easting and northing.
    const double unit = geographic ? ArcSecondsPerDegree : 1;
    const std::vector<std::array<double, 2>> ring{{west / unit, south / unit},
                                                  {east / unit, south / unit},
                                                  {east / unit, north / unit},
                                                  {west / unit, north / unit},
                                                  {west / unit, south / unit}};
    // A projected CRS's own order is not the east-first order of the transform.
    std::vector<LatLon> out;
    for (const auto& [lon, lat] : DensifiedPath(transform_, ring))
        out.push_back({lat * ArcSecondsPerDegree, lon * ArcSecondsPerDegree});
    out.pop_back();  // listed once, as before
    return out;
}

}  // namespace sheetpick::geo
