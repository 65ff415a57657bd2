#pragma once
// The shapes of one input, as every reader hands them to the choice: points,
// routes (lines of legs from vertex to vertex, a multi-part line one route a
// part) and areas (polygons with holes), in arc-seconds of the sheets' datum.
//
//   sheetpick::Shapes shapes;
//   shapes.Routes.push_back(track);
//   choice.Add(shapes);                  // Choice.h
//   RequestSize(shapes, scales)          // RequestSize.h: how many sheets, before the work

#include <vector>

#include "AreaCover.h"

namespace sheetpick {

struct Shapes {
    std::vector<LatLon> Points;
    std::vector<std::vector<LatLon>> Routes;
    std::vector<AreaPolygon> Areas;

    bool Empty() const { return Points.empty() && Routes.empty() && Areas.empty(); }
    // Appends the shapes of `other`.
    void Append(const Shapes& other) {
        Points.insert(Points.end(), other.Points.begin(), other.Points.end());
        Routes.insert(Routes.end(), other.Routes.begin(), other.Routes.end());
        Areas.insert(Areas.end(), other.Areas.begin(), other.Areas.end());
    }
};

}  // namespace sheetpick
