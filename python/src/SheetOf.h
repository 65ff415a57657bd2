#pragma once
// sheet_of: the one sheet of a scale that holds each point (SheetId::Containing),
// over NumPy arrays or for one point, named through the table of names
// (NameTable.h), with the southern mark after a southern sheet's name when asked.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

#include "Coordinates.h"

namespace sheetpick_python {

// How the points are read and named.
struct SheetOfOptions {
    int Scale;
    bool RaiseNan;   // a NaN raises instead of giving None / ""
    bool SouthMark;  // " (Ю.П.)" after a southern sheet's name
    // If set, a refused position gives no sheet (None / "") and its fault is
    // kept here, in the order of the points, instead of being raised.
    std::vector<Fault>* Refused = nullptr;
};

// An object array of str of the arrays' shape, None where a point has a NaN.
py::array SheetOfArray(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options);
// A fixed-width NumPy str array ("" for a NaN): <U16, or <U23 once a
// southern sheet is written with its mark.
py::array SheetOfFixed(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options);
// The sheets as codes and categories: (codes, names) with codes an int32
// array of the arrays' shape, -1 for no sheet, indexing names, an object
// array of the distinct names as str in their sorted order.
py::tuple SheetCodes(const Doubles& lat, const Doubles& lon, Frame& frame,
                     const SheetOfOptions& options);
// One point: a str, or None for a NaN.
py::object SheetOfScalar(double lat, double lon, Frame& frame, const SheetOfOptions& options);

// sheet_of(lat, lon, scale) as most single calls make it, without the
// package's handling of arguments: two Python numbers in degrees of the
// sheets' own datum and a scale as text or a denominator give a str, or None
// for a NaN. Anything else, or a position to refuse, gives NotImplemented:
// the package then handles the call and says what is wrong.
py::object SheetOfQuick(py::handle lat, py::handle lon, py::handle scale, bool southMark);

}  // namespace sheetpick_python
