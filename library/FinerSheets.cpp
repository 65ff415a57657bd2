#include "FinerSheets.h"

#include <algorithm>
#include <cmath>

namespace sheetpick {

namespace {

constexpr double RadiansPerSecond = Pi / HalfTurn;

// Rounds down to a whole multiple of `step` (negative values included).
int64_t FloorDiv(int64_t value, int64_t step) {
    const int64_t q = value / step;
    return q * step > value ? q - 1 : q;
}

}  // namespace

FinerCellCutter::FinerCellCutter(const TracedSegment& segment, int32_t projection)
    : Segment(segment),
      Sphere(projection != PlaneProjection),
      Meridian(segment.LonO == segment.LonE) {
    if (!Sphere || Meridian)
        return;
    const double d = (segment.LonE - segment.LonO) * RadiansPerSecond;
    SinD = std::sin(d);
    if (SinD == 0) {  // too short to tell from a meridian
        Meridian = true;
        return;
    }
    TanO = std::tan(segment.LatO * RadiansPerSecond);
    TanE = std::tan(segment.LatE * RadiansPerSecond);
    // tan(lat) = A sin(u) + B cos(u) of u = lon - LonO: stationary where
    // tan(u) = (TanE - TanO cos d) / (TanO sin d).
    VertexLon =
        segment.LonO + std::atan2(TanE - TanO * std::cos(d), TanO * SinD) / RadiansPerSecond;
}

double FinerCellCutter::GreatCircleLatitude(double lon) const {
    // The great circle through both ends, written from them: each end's
    // tangent weighted by the sine of the longitude to the other end.
    const double toEnd = std::sin((Segment.LonE - lon) * RadiansPerSecond);
    const double fromOrigin = std::sin((lon - Segment.LonO) * RadiansPerSecond);
    return std::atan((TanO * toEnd + TanE * fromOrigin) / SinD) / RadiansPerSecond;
}

void FinerCellCutter::LatitudeRange(double lo, double hi, double& low, double& high) const {
    const TracedSegment& s = Segment;
    if (Meridian) {
        low = std::min(s.LatO, s.LatE);
        high = std::max(s.LatO, s.LatE);
        return;
    }
    double a, b;
    if (Sphere) {
        a = GreatCircleLatitude(lo);
        b = GreatCircleLatitude(hi);
    } else {
        const double span = s.LonE - s.LonO;
        const auto at = [&](double lon) {
            const double t = std::clamp((lon - s.LonO) / span, 0.0, 1.0);
            return s.LatO + (s.LatE - s.LatO) * t;
        };
        a = at(lo);
        b = at(hi);
    }
    low = std::min(a, b);
    high = std::max(a, b);
    if (!Sphere)
        return;
    // Between two ends in one hemisphere the great circle's latitude is
    // concave in longitude, so a stationary point inside is its highest.
    for (const double vertex : {VertexLon - HalfTurn, VertexLon, VertexLon + HalfTurn})
        if (lo < vertex && vertex < hi)
            high = std::max(high, GreatCircleLatitude(vertex));
}

void FinerCellCutter::Cut(int32_t lon, int32_t lat, int scale, std::vector<SheetId>& out) const {
    constexpr int Cell = ScaleCount - 1;  // 1:10 000
    const ScaleRule& rule = Scales[scale];
    const int across = Scales[Cell].Width / rule.Width;  // 2 or 6
    const int up = Scales[Cell].Height / rule.Height;    // 2 or 6
    const double width = static_cast<double>(rule.Width) / UnitsPerSecond;
    const double height = static_cast<double>(rule.Height) / UnitsPerSecond;

    // The cell in the tracer's frame, and its column in the grid, which
    // counts from 180 degrees west.
    const int64_t frameColumn = FloorDiv(lon, CellWidth);
    const int64_t cellRow = lat / CellHeight;
    const int64_t columns = ColumnsOf(Cell);
    const int64_t gridColumn = ((frameColumn + HalfTurn / CellWidth) % columns + columns) % columns;
    const double cellWest = static_cast<double>(frameColumn * CellWidth);
    const double cellSouth = static_cast<double>(cellRow * CellHeight);

    for (int c = 0; c < across; ++c) {
        const double west = cellWest + c * width;
        const double lo = std::max(west - FinerMargin, Segment.LonO);
        const double hi = std::min(west + width + FinerMargin, Segment.LonE);
        if (lo > hi)
            continue;
        double low, high;
        LatitudeRange(lo, hi, low, high);
        for (int r = 0; r < up; ++r) {
            const double south = cellSouth + r * height;
            const int64_t row = cellRow * up + r;
            if (south + height < low - FinerMargin || south > high + FinerMargin ||
                row >= RowsOf(scale))
                continue;
            out.push_back(SheetId::At(scale, static_cast<int32_t>(gridColumn * across + c),
                                      static_cast<int32_t>(row)));
        }
    }
}

void FinerChoice::AddLine(double Lon1, double Lat1, double Lon2, double Lat2) {
    Cells.Check(Lon1, Lat1, Lon2, Lat2);
    const FinerCellCutter cutter(OrientSegment(Lon1, Lat1, Lon2, Lat2), Cells.GetProjection());
    Cells.Trace(Lon1, Lat1, Lon2, Lat2, [&](int32_t lon, int32_t lat) {
        for (int scale : {FiveThousandScale, TwoThousandScale}) {
            Found.clear();
            cutter.Cut(lon, lat, scale, Found);
            Chosen[scale - FiveThousandScale].insert(Found.begin(), Found.end());
        }
    });
}

void FinerChoice::Clear() {
    for (auto& chosen : Chosen)
        chosen.clear();
}

std::vector<SheetId> FinerChoice::Sheets(int scale) const {
    const auto& chosen = Chosen[scale - FiveThousandScale];
    return {chosen.begin(), chosen.end()};
}

}  // namespace sheetpick
