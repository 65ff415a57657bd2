// sheetpick._core: the sheet index core as seen from Python. The package
// `sheetpick` (sheetpick/__init__.py) turns Python arguments into the plain
// forms taken here (contiguous float64 arrays, scale indices, bools) and
// carries the documentation; this file does the work, with the GIL released
// wherever no Python object is touched.
//
// Names leave the core in code page 1251. They become Python str through
// the core's one converter (CodePage.h); the hot loops use a table of the 256
// characters it gives, filled when the module is loaded.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "AreaCover.h"
#include "CodePage.h"
#include "NameTable.h"
#include "ScaleList.h"
#include "SheetGrid.h"
#include "SheetId.h"
#include "U_Nomenkl.h"

namespace py = pybind11;
using sheetpick::ArcSecondsPerDegree;
using sheetpick::ScaleCount;
using sheetpick::Scales;
using sheetpick::SheetId;
using sheetpick::SheetScaleCount;

namespace {

// Latitudes beyond the pole are refused; longitudes are taken to a whole
// turn either way, as the command-line tool takes them (east longitudes run
// to 360 degrees), so that metres or a swapped pair given by mistake fail
// loudly instead of wrapping round the earth many times.
constexpr double MaxLatitudeDegrees = 90;
constexpr double MaxLongitudeDegrees = 360;

// Code page 1251 byte -> UTF-16 code unit, every one of them in the Basic
// Multilingual Plane; filled once from the core's converter.
sheetpick_python::Cp1251Units Cp1251Table{};

void FillCp1251Table() {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const py::str decoded(sheetpick::Utf8FromCp1251(all));
    const std::u16string units = decoded.cast<std::u16string>();
    if (units.size() != 256)
        throw std::runtime_error("the cp1251 codec does not map one byte to one character");
    for (int b = 0; b < 256; ++b)
        Cp1251Table[b] = units[b];
}

// The longest name of any scale, "N-37-144-(256-и)", is 16 characters.
constexpr size_t NameSlot = sheetpick_python::NameTable::MaxName;

// Writes `name` (code page 1251) as UTF-16 into `out`; its length.
size_t ToUtf16(const std::string& name, char16_t* out) {
    if (name.size() > NameSlot)
        throw std::logic_error("a sheet name longer than " + std::to_string(NameSlot));
    for (size_t i = 0; i < name.size(); ++i)
        out[i] = Cp1251Table[static_cast<unsigned char>(name[i])];
    return name.size();
}

// A new str of `length` UTF-16 units, none above `widest`, in the narrowest
// form Python keeps strings in (as PyUnicode_FromKindAndData would choose,
// without its scan).
PyObject* NewStr(const char16_t* units, size_t length, char16_t widest) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(length), widest);
    if (s == nullptr)
        throw py::error_already_set();
    if (PyUnicode_KIND(s) == PyUnicode_1BYTE_KIND) {
        auto* to = PyUnicode_1BYTE_DATA(s);
        for (size_t i = 0; i < length; ++i)
            to[i] = static_cast<Py_UCS1>(units[i]);
    } else {
        std::memcpy(PyUnicode_2BYTE_DATA(s), units, length * sizeof(char16_t));
    }
    return s;
}

// The table of names, made on first use.
const sheetpick_python::NameTable& TheNameTable() {
    static const sheetpick_python::NameTable table(Cp1251Table);
    return table;
}

py::str Str(const std::string& cp1251) {
    return py::str(sheetpick::Utf8FromCp1251(cp1251));
}

// A message of the core: UTF-8, or code page 1251 where it quotes a name
// (SheetId::Parse), read as the core reads text of either kind.
std::string Message(const std::exception& e) {
    const std::string_view text = e.what();
    return sheetpick::IsValidUtf8(text) ? std::string(text) : sheetpick::Utf8FromCp1251(text);
}

void CheckScale(int scale, int count) {
    if (scale < 0 || scale >= count)
        throw py::value_error("scale index " + std::to_string(scale) + " is outside 0.." +
                              std::to_string(count - 1));
}

// The first value that stopped a vectorised call.
struct Fault {
    enum Kind { None, NotANumber, Latitude, Longitude } What = None;
    py::ssize_t Index = -1;
    double Value = 0;
};

// The index of element `flat` of an array of `shape`, as Python writes it.
std::string IndexText(py::ssize_t flat, const std::vector<py::ssize_t>& shape) {
    if (shape.size() <= 1)
        return std::to_string(flat);
    std::vector<py::ssize_t> at(shape.size());
    for (size_t d = shape.size(); d-- > 0;) {
        at[d] = flat % shape[d];
        flat /= shape[d];
    }
    std::string text = "(";
    for (size_t d = 0; d < at.size(); ++d)
        text += (d ? ", " : "") + std::to_string(at[d]);
    return text + ")";
}

[[noreturn]] void Raise(const Fault& fault, const std::vector<py::ssize_t>& shape, bool arcsec,
                        const char* what = nullptr, bool indexed = true) {
    const std::string value = py::repr(py::float_(fault.Value)).cast<std::string>();
    const std::string where = indexed ? " at index " + IndexText(fault.Index, shape) : "";
    const std::string unit = arcsec ? " arc-seconds" : " degrees";
    const double k = arcsec ? ArcSecondsPerDegree : 1;
    const auto limit = [&](double degrees) {
        return py::repr(py::float_(degrees * k)).cast<std::string>();
    };
    std::string prefix = what ? std::string(what) + " " : "";
    switch (fault.What) {
        case Fault::NotANumber:
            throw py::value_error(prefix + "coordinate " + value + where +
                                  " is not a number (errors=\"raise\")");
        case Fault::Latitude:
            throw py::value_error(prefix + "latitude " + value + where + " is outside -" +
                                  limit(MaxLatitudeDegrees) + ".." + limit(MaxLatitudeDegrees) +
                                  unit);
        case Fault::Longitude:
            throw py::value_error(prefix + "longitude " + value + where + " is outside -" +
                                  limit(MaxLongitudeDegrees) + ".." + limit(MaxLongitudeDegrees) +
                                  unit);
        case Fault::None:
            break;
    }
    throw std::logic_error("no fault to raise");
}

// Checks one point; true if it is to be used, false if it is a NaN to skip.
// `fault` is set (and false returned) for a value that must raise.
inline bool CheckPoint(double lat, double lon, double unit, bool raiseNan, py::ssize_t index,
                       Fault& fault) {
    if (std::isnan(lat) || std::isnan(lon)) {
        if (raiseNan)
            fault = {Fault::NotANumber, index, std::isnan(lat) ? lat : lon};
        return false;
    }
    if (!(std::fabs(lat) <= MaxLatitudeDegrees * unit)) {
        fault = {Fault::Latitude, index, lat};
        return false;
    }
    if (!(std::fabs(lon) <= MaxLongitudeDegrees * unit)) {
        fault = {Fault::Longitude, index, lon};
        return false;
    }
    return true;
}

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::vector<py::ssize_t> ShapeOf(const py::array& a) {
    return std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim());
}

void CheckSameShape(const py::array& a, const py::array& b) {
    if (ShapeOf(a) != ShapeOf(b))
        throw py::value_error("the coordinate arrays differ in shape");
}

// sheet_of over arrays of one shape: an object array of str, None where a
// coordinate is NaN (unless raiseNan). Works in chunks: each chunk's sheets
// and names are found with the GIL released, then turned into str objects
// with it held, so that memory stays small and other threads get turns.
// Calls f(std::integral_constant<int, scale>{}) for a scale index known only
// when running.
template <class F>
decltype(auto) WithScale(int scale, F&& f) {
    CheckScale(scale, SheetScaleCount);
    static_assert(SheetScaleCount == 9);
    switch (scale) {
        case 0:
            return f(std::integral_constant<int, 0>{});
        case 1:
            return f(std::integral_constant<int, 1>{});
        case 2:
            return f(std::integral_constant<int, 2>{});
        case 3:
            return f(std::integral_constant<int, 3>{});
        case 4:
            return f(std::integral_constant<int, 4>{});
        case 5:
            return f(std::integral_constant<int, 5>{});
        case 6:
            return f(std::integral_constant<int, 6>{});
        case 7:
            return f(std::integral_constant<int, 7>{});
        default:
            return f(std::integral_constant<int, 8>{});
    }
}

template <int Scale>
py::array SheetOfArrayAt(const Doubles& lat, const Doubles& lon, bool arcsec, bool raiseNan) {
    constexpr int scale = Scale;
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    py::array result(py::dtype("O"), shape);
    auto** out = reinterpret_cast<PyObject**>(result.mutable_data());
    const double* la = lat.data();
    const double* lo = lon.data();
    const double unit = arcsec ? ArcSecondsPerDegree : 1.0;  // input units per degree
    const double k = ArcSecondsPerDegree / unit;             // arc-seconds per input unit

    constexpr py::ssize_t Chunk = 1 << 16;
    // Per point of a chunk: the length of its name, or one of two marks, and
    // the widest character it holds.
    constexpr uint8_t NoSheet = 0xFF, SameAsBefore = 0xFE;
    std::vector<char16_t> units(static_cast<size_t>(Chunk) * NameSlot);
    std::vector<uint8_t> lengths(Chunk);
    std::vector<char16_t> widest(Chunk);
    Fault fault;
    bool havePrevious = false;
    SheetId previous = SheetId::At(0, 0, 0);
    PyObject* previousStr = nullptr;  // borrowed from `result`
    // The scale's table is made on its first use, which may take a moment
    // (1:2 000): without the GIL.
    const auto write = [] {
        py::gil_scoped_release unlocked;
        return sheetpick_python::NameTable::Writer<Scale>(TheNameTable());
    }();

    for (py::ssize_t start = 0; start < n; start += Chunk) {
        const py::ssize_t end = std::min(n, start + Chunk);
        {
            py::gil_scoped_release unlocked;
            for (py::ssize_t i = start; i < end; ++i) {
                const size_t slot = static_cast<size_t>(i - start);
                if (!CheckPoint(la[i], lo[i], unit, raiseNan, i, fault)) {
                    if (fault.What != Fault::None)
                        break;
                    lengths[slot] = NoSheet;
                    continue;
                }
                const SheetId sheet = SheetId::Containing(scale, la[i] * k, lo[i] * k);
                if (havePrevious && sheet == previous) {
                    lengths[slot] = SameAsBefore;
                    continue;
                }
                lengths[slot] =
                    static_cast<uint8_t>(write(sheet, &units[slot * NameSlot], widest[slot]));
                previous = sheet;
                havePrevious = true;
            }
        }
        if (fault.What != Fault::None)
            Raise(fault, shape, arcsec);
        for (py::ssize_t i = start; i < end; ++i) {
            const size_t slot = static_cast<size_t>(i - start);
            PyObject* value;
            if (lengths[slot] == NoSheet) {
                value = Py_None;
                Py_INCREF(value);
            } else if (lengths[slot] == SameAsBefore) {
                value = previousStr;
                Py_INCREF(value);
            } else {
                value = NewStr(&units[slot * NameSlot], lengths[slot], widest[slot]);
                previousStr = value;
            }
            PyObject* old = out[i];
            out[i] = value;
            Py_XDECREF(old);
        }
    }
    return result;
}

// sheet_of into a fixed-width NumPy str array (dtype <U16, the longest name's
// width), "" where a coordinate is NaN: no Python object per point, so the
// whole call runs without the GIL.
constexpr py::ssize_t FixedWidth = 16;

template <int Scale>
py::array SheetOfFixedAt(const Doubles& lat, const Doubles& lon, bool arcsec, bool raiseNan) {
    constexpr int scale = Scale;
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    py::array result(py::dtype("<U" + std::to_string(FixedWidth)), shape);
    auto* out = reinterpret_cast<char32_t*>(result.mutable_data());
    const double* la = lat.data();
    const double* lo = lon.data();
    const double unit = arcsec ? ArcSecondsPerDegree : 1.0;  // input units per degree
    const double k = ArcSecondsPerDegree / unit;             // arc-seconds per input unit
    // The scale's table is made on its first use, which may take a moment
    // (1:2 000): without the GIL.
    const auto write = [] {
        py::gil_scoped_release unlocked;
        return sheetpick_python::NameTable::Writer<Scale>(TheNameTable());
    }();
    Fault fault;
    {
        py::gil_scoped_release unlocked;
        char16_t units[NameSlot];
        char16_t widest;
        for (py::ssize_t i = 0; i < n; ++i) {
            char32_t* to = out + i * FixedWidth;
            size_t length = 0;
            if (CheckPoint(la[i], lo[i], unit, raiseNan, i, fault)) {
                length = write(SheetId::Containing(scale, la[i] * k, lo[i] * k), units, widest);
                if (length > static_cast<size_t>(FixedWidth))
                    throw std::logic_error("a sheet name longer than the array's strings");
                for (size_t c = 0; c < length; ++c)
                    to[c] = units[c];
            } else if (fault.What != Fault::None) {
                break;
            }
            for (size_t c = length; c < static_cast<size_t>(FixedWidth); ++c)
                to[c] = 0;
        }
    }
    if (fault.What != Fault::None)
        Raise(fault, shape, arcsec);
    return result;
}

py::array SheetOfArray(const Doubles& lat, const Doubles& lon, int scale, bool arcsec,
                       bool raiseNan) {
    return WithScale(scale,
                     [&](auto s) { return SheetOfArrayAt<s()>(lat, lon, arcsec, raiseNan); });
}

py::array SheetOfFixed(const Doubles& lat, const Doubles& lon, int scale, bool arcsec,
                       bool raiseNan) {
    return WithScale(scale,
                     [&](auto s) { return SheetOfFixedAt<s()>(lat, lon, arcsec, raiseNan); });
}

py::object SheetOfScalar(double lat, double lon, int scale, bool arcsec, bool raiseNan) {
    CheckScale(scale, SheetScaleCount);
    Fault fault;
    const double unit = arcsec ? ArcSecondsPerDegree : 1.0;  // input units per degree
    if (!CheckPoint(lat, lon, unit, raiseNan, 0, fault)) {
        if (fault.What == Fault::None)
            return py::none();
        Raise(fault, {}, arcsec, nullptr, false);
    }
    const double k = ArcSecondsPerDegree / unit;  // arc-seconds per input unit
    return Str(SheetId::Containing(scale, lat * k, lon * k).Name());
}

SheetId ParseName(const py::handle& name) {
    std::string text;
    if (py::isinstance<py::bytes>(name))
        text = name.cast<std::string>();
    else if (py::isinstance<py::str>(name))
        text = name.cast<std::string>();  // UTF-8, which the core reads
    else
        throw py::type_error("a sheet name is a str (or bytes in code page 1251), not " +
                             py::repr(py::type::of(name)).cast<std::string>());
    try {
        return SheetId::Parse(text);
    } catch (const std::invalid_argument& e) {
        throw py::value_error(Message(e));
    }
}

// The sheets' names as a list of str, a southern sheet's with the southern
// mark, so that each name gives its sheet back: the names are found without
// the GIL, only the str objects are made with it.
py::list Names(const std::vector<SheetId>& sheets) {
    const size_t n = sheets.size();
    std::vector<char16_t> units(n * NameSlot);
    std::vector<uint8_t> lengths(n);
    std::vector<char16_t> widest(n);
    {
        py::gil_scoped_release unlocked;
        for (size_t i = 0; i < n; ++i) {
            char16_t* to = &units[i * NameSlot];
            lengths[i] = static_cast<uint8_t>(ToUtf16(sheets[i].MarkedName(), to));
            widest[i] = *std::max_element(to, to + std::max<size_t>(lengths[i], 1));
        }
    }
    py::list list(n);
    for (size_t i = 0; i < n; ++i)
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                        NewStr(&units[i * NameSlot], lengths[i], widest[i]));
    return list;
}

// A tree of chosen sheets with a lock of its own, so that one Choice used
// from several threads stays whole while each call runs without the GIL.
class Choice {
public:
    explicit Choice(int projection) { SetProjection(projection); }

    // Every use of the tree waits for its lock without the GIL, so that a
    // long call on one thread never holds up Python on the others.
    int Projection() {
        py::gil_scoped_release unlocked;
        std::lock_guard lock(Mutex);
        return Tree.ProjectionMode();
    }
    void SetProjection(int projection) {
        if (projection != sheetpick::PlaneProjection && projection != sheetpick::SphereProjection)
            throw py::value_error("projection " + std::to_string(projection) +
                                  " is neither 0 (plane) nor 1 (sphere)");
        py::gil_scoped_release unlocked;
        std::lock_guard lock(Mutex);
        Tree.SetProjection(projection);
    }

    // Every point first checked, then added, so that a bad one leaves the
    // choice as it was.
    void AddPoints(const Doubles& lat, const Doubles& lon, bool arcsec, bool raiseNan) {
        CheckSameShape(lat, lon);
        Add({lat.data(), lon.data(), lat.data(), lon.data()}, lat.size(), ShapeOf(lat), arcsec,
            raiseNan, false, nullptr);
    }

    void AddSegments(const Doubles& lat1, const Doubles& lon1, const Doubles& lat2,
                     const Doubles& lon2, bool arcsec, bool raiseNan) {
        CheckSameShape(lat1, lon1);
        CheckSameShape(lat1, lat2);
        CheckSameShape(lat1, lon2);
        Add({lat1.data(), lon1.data(), lat2.data(), lon2.data()}, lat1.size(), ShapeOf(lat1),
            arcsec, raiseNan, false, nullptr);
    }

    // A route: a leg from each point to the next; a NaN point breaks it, so
    // that no leg is drawn across a gap. A route of one point is that point.
    void AddRoute(const Doubles& lat, const Doubles& lon, bool arcsec, bool raiseNan) {
        CheckSameShape(lat, lon);
        Add({lat.data(), lon.data(), nullptr, nullptr}, lat.size(), ShapeOf(lat), arcsec, raiseNan,
            true, "route");
    }

    // {denominator: [names]} for the scales whose bit is set in `mask`. The
    // names are read and converted without the GIL; only the str objects
    // are made with it.
    py::dict Lists(unsigned mask) {
        struct Entry {
            int Scale;
            uint8_t Length;
            char16_t Widest;
            char16_t Units[NameSlot];
        };
        std::vector<Entry> filled;
        {
            py::gil_scoped_release unlocked;
            std::lock_guard lock(Mutex);
            Tree.Fill([&](int scale, const std::string& name) {
                if (!((mask >> scale) & 1u))
                    return;
                Entry& entry = filled.emplace_back();
                entry.Scale = scale;
                entry.Length = static_cast<uint8_t>(ToUtf16(name, entry.Units));
                entry.Widest = 0;
                for (size_t i = 0; i < entry.Length; ++i)
                    entry.Widest = std::max(entry.Widest, entry.Units[i]);
            });
        }
        std::array<py::list, ScaleCount> lists;
        for (const auto& entry : filled)
            lists[entry.Scale].append(
                py::reinterpret_steal<py::str>(NewStr(entry.Units, entry.Length, entry.Widest)));
        py::dict result;
        for (int scale = 0; scale < ScaleCount; ++scale)
            if ((mask >> scale) & 1u)
                result[py::int_(Scales[scale].Denominator)] = lists[scale];
        return result;
    }

    void Clear() {
        py::gil_scoped_release unlocked;
        std::lock_guard lock(Mutex);
        Tree.Clear();
    }

private:
    struct Ends {
        const double *Lat1, *Lon1, *Lat2, *Lon2;
    };

    void Add(Ends ends, py::ssize_t n, const std::vector<py::ssize_t>& shape, bool arcsec,
             bool raiseNan, bool route, const char* what) {
        const double unit = arcsec ? ArcSecondsPerDegree : 1.0;  // input units per degree
        const double k = ArcSecondsPerDegree / unit;             // arc-seconds per input unit
        Fault fault;
        std::string coreError;
        {
            py::gil_scoped_release unlocked;
            // Which entries are used: NaN ones are skipped.
            std::vector<bool> used(static_cast<size_t>(n));
            for (py::ssize_t i = 0; i < n && fault.What == Fault::None; ++i) {
                bool ok = CheckPoint(ends.Lat1[i], ends.Lon1[i], unit, raiseNan, i, fault);
                if (ok && !route && ends.Lat2 != ends.Lat1)
                    ok = CheckPoint(ends.Lat2[i], ends.Lon2[i], unit, raiseNan, i, fault);
                used[static_cast<size_t>(i)] = ok;
            }
            if (fault.What == Fault::None) {
                std::lock_guard lock(Mutex);
                try {
                    if (!route) {
                        for (py::ssize_t i = 0; i < n; ++i)
                            if (used[static_cast<size_t>(i)])
                                Tree.AddLine(ends.Lon1[i] * k, ends.Lat1[i] * k, ends.Lon2[i] * k,
                                             ends.Lat2[i] * k);
                    } else {
                        for (py::ssize_t i = 0; i < n; ++i) {
                            if (!used[static_cast<size_t>(i)])
                                continue;
                            const bool alone = (i == 0 || !used[static_cast<size_t>(i - 1)]) &&
                                               (i + 1 == n || !used[static_cast<size_t>(i + 1)]);
                            if (alone)
                                Tree.AddLine(ends.Lon1[i] * k, ends.Lat1[i] * k, ends.Lon1[i] * k,
                                             ends.Lat1[i] * k);
                            else if (i + 1 < n && used[static_cast<size_t>(i + 1)])
                                Tree.AddLine(ends.Lon1[i] * k, ends.Lat1[i] * k,
                                             ends.Lon1[i + 1] * k, ends.Lat1[i + 1] * k);
                        }
                    }
                } catch (const std::exception& e) {
                    // Checked above, so the core has nothing left to refuse.
                    coreError = e.what();
                }
            }
        }
        if (fault.What != Fault::None)
            Raise(fault, shape, arcsec, what);
        if (!coreError.empty())
            throw py::value_error(coreError);
    }

    std::mutex Mutex;
    TMap_All Tree;
};

py::tuple Bounds(const py::handle& name, bool arcsec) {
    const auto edges = ParseName(name).Bounds();
    const double k = arcsec ? 1.0 : 1.0 / ArcSecondsPerDegree;
    return py::make_tuple(edges.South * k, edges.West * k, edges.North * k, edges.East * k);
}

}  // namespace

// The sheets of `scales` (indices, any of the nine) that overlap the inside
// of any of the polygons: each polygon a list of rings, the outer one first,
// each ring an (n, 2) array of latitude and longitude.
py::list CoverPolygons(const std::vector<std::vector<Doubles>>& polygons,
                       const std::vector<int>& scales, bool arcsec) {
    for (const int scale : scales)
        CheckScale(scale, SheetScaleCount);
    const double k = arcsec ? 1.0 : ArcSecondsPerDegree;
    std::vector<sheetpick::AreaPolygon> areas;
    for (size_t p = 0; p < polygons.size(); ++p) {
        sheetpick::AreaPolygon area;
        for (size_t r = 0; r < polygons[p].size(); ++r) {
            const Doubles& ring = polygons[p][r];
            if (ring.ndim() != 2 || ring.shape(1) != 2)
                throw py::value_error("ring " + std::to_string(r) + " of polygon " +
                                      std::to_string(p) + " is not a list of (lat, lon) pairs");
            std::vector<sheetpick::LatLon> points;
            for (py::ssize_t i = 0; i < ring.shape(0); ++i)
                points.push_back({ring.at(i, 0) * k, ring.at(i, 1) * k});
            if (r == 0)
                area.Outer = std::move(points);
            else
                area.Holes.push_back(std::move(points));
        }
        areas.push_back(std::move(area));
    }
    std::vector<std::vector<SheetId>> chosen;
    std::string refused;
    {
        py::gil_scoped_release unlocked;
        try {
            for (auto& area : areas)
                sheetpick::UnwrapLongitudes(area);
            chosen = sheetpick::CoverAreas(areas, scales);
        } catch (const std::invalid_argument& e) {
            refused = Message(e);
        }
    }
    if (!refused.empty())
        throw py::value_error(refused);
    py::list lists;
    for (const auto& sheets : chosen)
        lists.append(Names(sheets));
    return lists;
}

PYBIND11_MODULE(_core, m) {
    m.doc() = "The sheet index core of SheetPick; use the package sheetpick, not this module.";
    FillCp1251Table();

    py::list denominators, titles;
    for (const auto& rule : Scales) {
        denominators.append(rule.Denominator);
        titles.append(rule.Title);
    }
    m.attr("DENOMINATORS") = py::tuple(denominators);
    m.attr("TITLES") = py::tuple(titles);
    m.attr("TREE_SCALES") = ScaleCount;

    m.def("sheet_of_array", &SheetOfArray, py::arg("lat"), py::arg("lon"), py::arg("scale"),
          py::arg("arcsec"), py::arg("raise_nan"));
    m.def("sheet_of_fixed", &SheetOfFixed, py::arg("lat"), py::arg("lon"), py::arg("scale"),
          py::arg("arcsec"), py::arg("raise_nan"));
    m.def("sheet_of_scalar", &SheetOfScalar, py::arg("lat"), py::arg("lon"), py::arg("scale"),
          py::arg("arcsec"), py::arg("raise_nan"));
    m.def("bounds", &Bounds, py::arg("name"), py::arg("arcsec"));
    m.def("cover_polygons", &CoverPolygons, py::arg("polygons"), py::arg("scales"),
          py::arg("arcsec"));
    m.def("read_scales", [](const std::string& text) {
        try {
            return static_cast<int>(sheetpick::ReadScaleSet(text).Bits);
        } catch (const std::invalid_argument& e) {
            throw py::value_error(Message(e));
        }
    });
    m.def("scale_of", [](const py::handle& name) { return ParseName(name).Scale(); });
    m.def("normalise", [](const py::handle& name) { return Str(ParseName(name).Name()); });
    m.def("neighbours", [](const py::handle& name) { return Names(ParseName(name).Neighbours()); });
    m.def("parent", [](const py::handle& name, int scale) {
        const SheetId sheet = ParseName(name);
        CheckScale(scale, SheetScaleCount);
        if (scale > sheet.Scale())
            throw py::value_error(
                "1:" + std::to_string(Scales[scale].Denominator) +
                " is not coarser than the 1:" + std::to_string(sheet.Rule().Denominator) +
                " sheet " + py::str(name).cast<std::string>());
        return Str(sheet.Parent(scale).MarkedName());
    });
    m.def("children", [](const py::handle& name, int scale) {
        const SheetId sheet = ParseName(name);
        CheckScale(scale, SheetScaleCount);
        if (scale < sheet.Scale())
            throw py::value_error(
                "1:" + std::to_string(Scales[scale].Denominator) +
                " is not finer than the 1:" + std::to_string(sheet.Rule().Denominator) + " sheet " +
                py::str(name).cast<std::string>());
        std::vector<SheetId> children;
        {
            py::gil_scoped_release unlocked;
            children = sheet.Children(scale);
        }
        return Names(children);
    });

    py::class_<Choice>(m, "Choice")
        .def(py::init<int>(), py::arg("projection"))
        .def_property("projection", &Choice::Projection, &Choice::SetProjection)
        .def("add_points", &Choice::AddPoints)
        .def("add_segments", &Choice::AddSegments)
        .def("add_route", &Choice::AddRoute)
        .def("lists", &Choice::Lists)
        .def("clear", &Choice::Clear);
}
