#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace sheetpick {

namespace {

constexpr double HalfTurnSeconds = HalfTurn;
constexpr double FullTurnSeconds = FullTurn;

}  // namespace

std::array<double, 4> DrawnEdges(double south, double west, double north, double east,
                                 bool southern) {
    const double s = std::min(south, DrawnPole), n = std::min(north, DrawnPole);
    if (southern)
        return {-n, west, -s, east};
    return {s, west, n, east};
}

std::vector<std::vector<LonLat>> CutAt180(const std::vector<LonLat>& line) {
    std::vector<std::vector<LonLat>> parts(1);
    for (const auto& point : line) {
        const double lon = FoldLongitude(point[0]), lat = point[1];
        if (!parts.back().empty()) {
            const auto [lon0, lat0] = parts.back().back();
            if (std::fabs(lon - lon0) > HalfTurnSeconds) {
                const double edge = lon0 > 0 ? HalfTurnSeconds : -HalfTurnSeconds;
                const double reach =
                    lon0 > 0 ? lon + FullTurnSeconds - lon0 : lon - FullTurnSeconds - lon0;
                const double crossing = lat0 + (lat - lat0) * (edge - lon0) / reach;
                parts.back().push_back({edge, crossing});
                parts.push_back({{-edge, crossing}});
            }
        }
        parts.back().push_back({lon, lat});
    }
    return parts;
}

}  // namespace sheetpick
