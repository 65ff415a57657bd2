// sheetpick._core: the sheet index core as seen from Python. The package
// `sheetpick` (sheetpick/__init__.py) turns Python arguments into the plain
// forms taken here (contiguous float64 arrays, scale indices, CRS text, bools)
// and carries the documentation; the work is done by the core and geo/, with
// the GIL released wherever no Python object is touched:
//   SheetOf        the one sheet holding each point, vectorised
//   ChoiceBinding  the core's choice of sheets for points, lines and areas
//   Coordinates    positions checked and moved into the sheets' datum
//   Text           names and messages as str, the one converter from 1251

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChoiceBinding.h"
#include "CodePage.h"
#include "Coordinates.h"
#include "Crs.h"
#include "IssuedSheets.h"
#include "ScaleList.h"
#include "SheetGrid.h"
#include "SheetId.h"
#include "SheetOf.h"
#include "SheetOutline.h"
#include "Text.h"

namespace py = pybind11;
using namespace sheetpick_python;
using sheetpick::SheetId;
using sheetpick::SheetScaleCount;

namespace {

std::string NameText(const py::handle& name) {
    if (py::isinstance<py::str>(name)) {  // as UTF-8: the core reads it and code page 1251
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(name.ptr(), &size);
        if (text == nullptr) {
            PyErr_Clear();
            throw py::value_error("the sheet name " + py::repr(name).cast<std::string>() +
                                  " is not valid text (it holds a lone surrogate)");
        }
        return {text, static_cast<size_t>(size)};
    }
    if (py::isinstance<py::bytes>(name))
        return name.cast<std::string>();  // code page 1251 (or UTF-8) as given
    throw py::type_error("a sheet name is a str (or bytes in code page 1251), not " +
                         py::repr(py::type::of(name)).cast<std::string>());
}

// A single sheet's name, with the southern mark for a southern sheet.
SheetId ParseName(const py::handle& name) {
    return SheetId::Parse(NameText(name));
}

// A single name, or a joined name of a sheet as issued ("P-47, 48"); a
// single name is read as such, so that its messages say what is wrong with it.
sheetpick::IssuedSheet ParseIssuedName(const py::handle& name) {
    const std::string text = NameText(name);
    if (text.find(',') == std::string::npos)
        return {SheetId::Parse(text), 1};
    return sheetpick::ParseIssued(text);
}

void CheckScale(int scale) {
    if (scale < 0 || scale >= SheetScaleCount)
        throw py::value_error("scale index " + std::to_string(scale) + " is outside 0.." +
                              std::to_string(SheetScaleCount - 1));
}

std::string Denominator(int scale) {
    return "1:" + std::to_string(sheetpick::Scales[scale].Denominator);
}

py::list MarkedNames(const std::vector<SheetId>& sheets) {
    std::vector<std::string> names(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i)
        names[i] = sheets[i].MarkedName();
    return StrList(names);
}

// The positions in the sheets' datum, in degrees (arc-seconds with arcsec),
// NaN where a position is skipped.
py::tuple Transform(const Doubles& lat, const Doubles& lon, Frame& frame, bool raiseNan) {
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    py::array_t<double> outLat(shape), outLon(shape);
    double* toLat = outLat.mutable_data();
    double* toLon = outLon.mutable_data();
    const bool arcsec = frame.ArcSeconds();
    Fault fault;
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t i = 0; i < lat.size(); ++i) {
            sheetpick::LatLon p{NAN, NAN};
            if (!frame.ToSheets(lat.data()[i], lon.data()[i], raiseNan, i, p, fault) &&
                fault.What != Fault::None)
                break;
            toLat[i] = arcsec ? p.Lat : sheetpick::DegreesOf(p.Lat);
            toLon[i] = arcsec ? p.Lon : sheetpick::DegreesOf(p.Lon);
        }
    }
    if (fault.What != Fault::None)
        Raise(fault, shape, frame.ArcSeconds());
    return py::make_tuple(outLat, outLon);
}

std::string Transformation(double lat, double lon, Frame& frame) {
    if (!frame.Transformed())
        return "";
    Fault fault;
    sheetpick::LatLon p;
    if (!frame.ToSheets(lat, lon, true, 0, p, fault))
        Raise(fault, {}, frame.ArcSeconds(), "", "", false);
    return frame.LastOperation();
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The sheet index core of SheetPick; use the package sheetpick, not this module.";
    FillCp1251Table();
    RegisterExceptionTranslator();

    py::list denominators, titles;
    for (const auto& rule : sheetpick::Scales) {
        denominators.append(rule.Denominator);
        titles.append(rule.Title);
    }
    m.attr("DENOMINATORS") = py::tuple(denominators);
    m.attr("TITLES") = py::tuple(titles);
    m.attr("TREE_SCALES") = sheetpick::ScaleCount;
    m.attr("SOUTH_MARK") = StrFromCp1251(sheetpick::SouthMark);
    m.attr("SHEETS_CRS") = sheetpick::geo::DefaultSheetCrs;
    m.attr("VERSION") = SHEETPICK_VERSION;

    // Every call taking positions takes these four: the caller's CRS (None:
    // the sheets' own), the sheets' CRS (None: SK-42), arc-seconds or degrees.
    const auto frame = [](py::object crs, py::object sheetsCrs, bool arcsec) {
        return Frame(crs, sheetsCrs, arcsec);
    };

    m.def("sheet_of_array",
          [frame](const Doubles& lat, const Doubles& lon, int scale, py::object crs,
                  py::object sheetsCrs, bool arcsec, bool raiseNan, bool southMark) {
              Frame f = frame(crs, sheetsCrs, arcsec);
              return SheetOfArray(lat, lon, f, {scale, raiseNan, southMark});
          });
    m.def("sheet_of_fixed",
          [frame](const Doubles& lat, const Doubles& lon, int scale, py::object crs,
                  py::object sheetsCrs, bool arcsec, bool raiseNan, bool southMark) {
              Frame f = frame(crs, sheetsCrs, arcsec);
              return SheetOfFixed(lat, lon, f, {scale, raiseNan, southMark});
          });
    // As sheet_of_array or sheet_of_fixed, but a refused position gives no
    // sheet: (names, [(flat index, what is wrong), ...]).
    m.def("sheet_of_coerced", [frame](const Doubles& lat, const Doubles& lon, int scale,
                                      py::object crs, py::object sheetsCrs, bool arcsec,
                                      bool southMark, bool fixed) {
        Frame f = frame(crs, sheetsCrs, arcsec);
        std::vector<Fault> refused;
        const SheetOfOptions options{scale, false, southMark, &refused};
        py::array names =
            fixed ? SheetOfFixed(lat, lon, f, options) : SheetOfArray(lat, lon, f, options);
        py::list reasons;
        for (const Fault& fault : refused)
            reasons.append(py::make_tuple(fault.Index, FaultText(fault, ShapeOf(lat), arcsec)));
        return py::make_tuple(names, reasons);
    });
    // The sheets as (codes, names, [(flat index, what is wrong), ...]) for a
    // Categorical; with coerce, a refused position gets code -1 and a reason.
    m.def("sheet_of_codes", [frame](const Doubles& lat, const Doubles& lon, int scale,
                                    py::object crs, py::object sheetsCrs, bool arcsec,
                                    bool raiseNan, bool southMark, bool coerce) {
        Frame f = frame(crs, sheetsCrs, arcsec);
        std::vector<Fault> refused;
        const SheetOfOptions options{scale, raiseNan, southMark, coerce ? &refused : nullptr};
        py::tuple made = SheetCodes(lat, lon, f, options);
        py::list reasons;
        for (const Fault& fault : refused)
            reasons.append(py::make_tuple(fault.Index, FaultText(fault, ShapeOf(lat), arcsec)));
        return py::make_tuple(made[0], made[1], reasons);
    });
    m.def("sheet_of_scalar",
          [frame](double lat, double lon, int scale, py::object crs, py::object sheetsCrs,
                  bool arcsec, bool raiseNan, bool southMark) {
              CheckScale(scale);
              Frame f = frame(crs, sheetsCrs, arcsec);
              return SheetOfScalar(lat, lon, f, {scale, raiseNan, southMark});
          });
    m.def("sheet_of_quick",
          [](py::handle lat, py::handle lon, py::handle scale, py::handle southMark) {
              const int mark = PyObject_IsTrue(southMark.ptr());
              if (mark < 0)
                  throw py::error_already_set();
              return SheetOfQuick(lat, lon, scale, mark == 1);
          });
    m.def("transform", [frame](const Doubles& lat, const Doubles& lon, py::object crs,
                               py::object sheetsCrs, bool arcsec, bool raiseNan) {
        Frame f = frame(crs, sheetsCrs, arcsec);
        return Transform(lat, lon, f, raiseNan);
    });
    m.def("transformation",
          [frame](double lat, double lon, py::object crs, py::object sheetsCrs, bool arcsec) {
              Frame f = frame(crs, sheetsCrs, arcsec);
              return Transformation(lat, lon, f);
          });

    m.def("read_scales", [](const std::string& text) {
        return static_cast<int>(sheetpick::ReadScaleSet(text).Bits);
    });
    m.def("bounds", [](const py::handle& name, bool arcsec) {
        return EdgesTuple(ParseIssuedName(name).Bounds(), arcsec);
    });
    // (name, marked name, southern, scale index, south, west, north, east in degrees)
    m.def("sheet", [](const py::handle& name) {
        const sheetpick::IssuedSheet sheet = ParseIssuedName(name);
        return py::make_tuple(StrFromCp1251(sheet.Name()), StrFromCp1251(sheet.MarkedName()),
                              sheet.First.Southern(), sheet.First.Scale()) +
               EdgesTuple(sheet.Bounds(), false);
    });
    // The outline of the sheet with these edges (degrees, cut at the poles) as
    // the sheet model draws it, (lon, lat) rows in degrees; its step in
    // arc-seconds, or the model's own for 0.
    m.def("outline", [](double south, double west, double north, double east, double step) {
        const sheetpick::SheetEdges edges{
            sheetpick::ArcSecondsOfDegrees(south), sheetpick::ArcSecondsOfDegrees(west),
            sheetpick::ArcSecondsOfDegrees(north), sheetpick::ArcSecondsOfDegrees(east)};
        const std::vector<sheetpick::LonLat> ring =
            step > 0 ? sheetpick::Outline(edges, step) : sheetpick::Outline(edges);
        py::array_t<double> out({static_cast<py::ssize_t>(ring.size()), py::ssize_t{2}});
        auto rows = out.mutable_unchecked<2>();
        for (size_t i = 0; i < ring.size(); ++i) {
            rows(i, 0) = sheetpick::DegreesOf(ring[i][0]);
            rows(i, 1) = sheetpick::DegreesOf(ring[i][1]);
        }
        return out;
    });
    m.def("names_on_line", [](const std::string& line) {
        std::vector<std::string> names;
        for (const std::string_view name : sheetpick::SheetNamesOnLine(line))
            names.emplace_back(name);
        return names;  // as written on the line, UTF-8 as it came
    });
    m.def("scale_of", [](const py::handle& name) { return ParseIssuedName(name).First.Scale(); });
    m.def("normalise",
          [](const py::handle& name) { return StrFromCp1251(ParseIssuedName(name).MarkedName()); });
    m.def("neighbours",
          [](const py::handle& name) { return MarkedNames(ParseName(name).Neighbours()); });
    m.def("parent", [](const py::handle& name, int scale) {
        const SheetId sheet = ParseName(name);
        CheckScale(scale);
        if (scale > sheet.Scale())
            throw py::value_error(Denominator(scale) + " is not coarser than the " +
                                  Denominator(sheet.Scale()) + " sheet " +
                                  py::str(name).cast<std::string>());
        return StrFromCp1251(sheet.Parent(scale).MarkedName());
    });
    m.def("children", [](const py::handle& name, int scale) {
        const SheetId sheet = ParseName(name);
        CheckScale(scale);
        if (scale < sheet.Scale())
            throw py::value_error(Denominator(scale) + " is not finer than the " +
                                  Denominator(sheet.Scale()) + " sheet " +
                                  py::str(name).cast<std::string>());
        std::vector<SheetId> children;
        {
            py::gil_scoped_release unlocked;
            children = sheet.Children(scale);
        }
        return MarkedNames(children);
    });

    py::class_<ChoiceBinding>(m, "Choice")
        .def(py::init<unsigned, bool>(), py::arg("scales"), py::arg("sphere"))
        .def_property_readonly("scales", &ChoiceBinding::Scales)
        .def_property("sphere", &ChoiceBinding::Sphere, &ChoiceBinding::SetSphere)
        .def("add_points",
             [frame](ChoiceBinding& c, const Doubles& lat, const Doubles& lon, py::object crs,
                     py::object sheetsCrs, bool arcsec, bool raiseNan) {
                 Frame f = frame(crs, sheetsCrs, arcsec);
                 c.AddPoints(lat, lon, f, raiseNan);
             })
        .def("add_segments",
             [frame](ChoiceBinding& c, const Doubles& lat1, const Doubles& lon1,
                     const Doubles& lat2, const Doubles& lon2, py::object crs, py::object sheetsCrs,
                     bool arcsec, bool raiseNan) {
                 Frame f = frame(crs, sheetsCrs, arcsec);
                 c.AddSegments(lat1, lon1, lat2, lon2, f, raiseNan);
             })
        .def("add_routes",
             [frame](ChoiceBinding& c, const std::vector<Pair>& parts,
                     const std::vector<std::string>& labels, py::object crs, py::object sheetsCrs,
                     bool arcsec, bool raiseNan) {
                 Frame f = frame(crs, sheetsCrs, arcsec);
                 c.AddRoutes(parts, labels, f, raiseNan);
             })
        .def("add_polygons",
             [frame](ChoiceBinding& c, const std::vector<std::vector<Pair>>& polygons,
                     py::object crs, py::object sheetsCrs, bool arcsec) {
                 Frame f = frame(crs, sheetsCrs, arcsec);
                 c.AddPolygons(polygons, f);
             })
        .def("add_box",
             [frame](ChoiceBinding& c, double south, double west, double north, double east,
                     py::object crs, py::object sheetsCrs, bool arcsec) {
                 Frame f = frame(crs, sheetsCrs, arcsec);
                 c.AddBox(south, west, north, east, f);
             })
        .def("add", &ChoiceBinding::Add)
        .def("names", &ChoiceBinding::Names)
        .def("rows", &ChoiceBinding::Rows)
        .def("clear", &ChoiceBinding::Clear);
}
