#pragma once
// WGS 84 to the sheets' datum (SK-42) and back in the browser, as geo/ does
// it through PROJ: of the operations PROJ has between the two (each one
// Helmert step, read from PROJ when building into DatumShift.inc by
// web/cmake/DatumShiftHeader.cmake), a position takes the most accurate
// whose area of use holds it (the first listed among equals), and a position
// that none holds is refused. Over Russia that is EPSG:5044, elsewhere in the
// former Soviet Union EPSG:15865 or a national one. Heights are taken as
// zero, as geo/ takes them for positions without one.

#include <string>

#include "AreaCover.h"

namespace sheetweb {

struct Ellipsoid {
    double A;  // semi-major axis, metres
    double InverseFlattening;
};

// A seven-parameter Helmert transformation between two ellipsoids, written
// as PROJ writes it: translations in metres, rotations in arc-seconds, scale
// in parts per million, small-angle rotation matrix. PROJ's pipeline applies
// it forward, or inverted (Inverse), from the first ellipsoid to the second.
struct DatumShiftParameters {
    const char* Code;  // "EPSG:15865"
    const char* Name;  // "Inverse of Pulkovo 1942 to WGS 84 (16)"
    double Accuracy;   // metres, as EPSG states it
    Ellipsoid From, To;
    double X, Y, Z, Rx, Ry, Rz, Scale;
    bool PositionVector;  // rotation convention; false: coordinate frame
    bool Inverse;
    // Where the operation holds, degrees; East < West runs across 180 degrees.
    double South, West, North, East;
};

#include "DatumShift.inc"

// The operation a WGS 84 position (arc-seconds) takes, or nullptr where none
// holds; areas include their edges, as geo/ checks them.
const DatumShiftParameters* ShiftFor(sheetpick::LatLon wgs84);

// A WGS 84 position in the sheets' datum, arc-seconds both. Throws
// std::invalid_argument for a position outside every operation's area, as
// geo/ refuses it, and for one that is not a number or past a pole.
sheetpick::LatLon SheetDatumFromWgs84(sheetpick::LatLon wgs84);

// The way back, for drawing sheets over a WGS 84 map: the step above run the
// other way, as PROJ runs it (the two agree to well under a millimetre).
// The operation is the one of the WGS 84 position nearby; false (and the
// position unchanged) where none holds.
bool Wgs84FromSheetDatum(sheetpick::LatLon sheet, sheetpick::LatLon& wgs84);

// "Inverse of Pulkovo 1942 to WGS 84 (20) (EPSG:5044), accuracy 3 m"
std::string ShiftDescription(const DatumShiftParameters& shift);

}  // namespace sheetweb
