#pragma once
// The sheet index library: four functions with C names, bound by name.
//
// Coordinates are double arc-seconds (1 degree = 3600), longitude positive
// east, latitude positive north. The library keeps one tree of chosen sheets
// per process, made empty in the plane projection when it is loaded.
//
// One thread at a time: the four functions share that tree, the projection
// and the tracer's working values, and nothing in the library locks them.
// Calls from two threads at once corrupt the choice (a crash in OrvikClear,
// or wrong sheets without any error). A host that calls from several threads
// must let only one call run at a time, for example behind one mutex held
// across each call, and across a whole OrvikClear .. OrvikFillSpisokMap
// sequence when those calls belong together.
//
// Failures leave these functions as C++ exceptions, unchanged: the library
// catches nothing. A host built with the same C++ compiler and runtime catches
// them by type:
//   std::invalid_argument  OrvikAddLine: a coordinate that is not finite, a
//                          latitude beyond 90 degrees (324 000), a longitude
//                          beyond 100 turns (129 600 000), or a projection mode
//                          other than 0 or 1; the choice is left unchanged;
//   std::bad_alloc         no memory for a sheet; the sheets added before stay;
//   anything TStrings::Add throws, from OrvikFillSpisokMap; the names appended
//                          before stay in the lists and the choice is unchanged.

#include <cstdint>

#include "TStrings.h"

extern "C" {

// Drops the whole choice; the projection mode stays.
void OrvikClear();

// Adds every sheet, at all seven scales, that the segment from (Lon1, Lat1) to
// (Lon2, Lat2) touches; a point is a segment whose two ends coincide.
void OrvikAddLine(double Lon1, double Lat1, double Lon2, double Lat2);

// Appends the name of every chosen sheet (code page 1251) to the list of its
// scale, 1:1 000 000 to 1:10 000, in the library's fixed order. The lists are
// not emptied first; an empty choice touches none of them.
void OrvikFillSpisokMap(TStrings* L1000, TStrings* L500, TStrings* L200, TStrings* L100,
                        TStrings* L50, TStrings* L25, TStrings* L10);

// 0 traces later segments in the plane of longitude and latitude, 1 along
// great circles; the sheets already chosen stay.
void OrvikSetProection(int32_t Mode);
}
