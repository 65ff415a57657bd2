#pragma once
// The inner frame of a scanned sheet, found near each corner of the scan:
// the frame's lines picked out by OpenCV (a long straight line across the
// corner's window, then its thin centres taken apart by RANSAC), and among
// the corners they make the outermost one whose two lines run on into the
// map, stop at the corner and have the minute strip's bars outside. Each corner found
// comes with a confidence; a corner below MinCornerConfidence is refused,
// never guessed, and the four found are checked against the frame's shape
// in the sheet's zone (the scan's tilt leaves the sides' ratios nearly as
// they are).

#include <array>
#include <string>

#include "ScanGeoref.h"
#include "SheetId.h"

namespace sheetpick::geo {

inline constexpr double MinCornerConfidence = 0.6;

struct FoundCorner {
    ScanPixel At{0, 0};
    double Confidence = 0;  // 0..1
    bool Found = false;
    std::string Why;  // for a corner refused
};

struct FrameSearch {
    std::array<FoundCorner, 4> Corners;  // NW, NE, SE, SW
    bool AllFound() const {
        for (const auto& c : Corners)
            if (!c.Found)
                return false;
        return true;
    }
    FrameCorners At() const { return {Corners[0].At, Corners[1].At, Corners[2].At, Corners[3].At}; }
};

// Reads only the four corner windows of the scan. Throws GeoError for a scan
// that cannot be read.
FrameSearch FindFrameCorners(const std::string& scan, const SheetId& sheet);

}  // namespace sheetpick::geo
