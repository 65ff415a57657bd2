#include "SheetOf.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "SheetId.h"
#include "Text.h"

namespace sheetpick_python {

using sheetpick::SheetId;
using sheetpick::SheetScaleCount;

namespace {

// The table of names, made on first use.
const NameTable& TheNameTable() {
    static const NameTable table(Cp1251Table());
    return table;
}

// Calls f(std::integral_constant<int, scale>{}) for a scale index known only
// when running, so that each scale's loop divides by constants.
template <class F>
decltype(auto) WithScale(int scale, F&& f) {
    if (scale < 0 || scale >= SheetScaleCount)
        throw py::value_error("scale index " + std::to_string(scale) + " is outside 0.." +
                              std::to_string(SheetScaleCount - 1));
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

// Writes a sheet's name, marked if asked and southern, into `out` (NameSlot
// units); its length.
template <int Scale>
class MarkedWriter {
public:
    explicit MarkedWriter(bool southMark) : Plain(Made()), SouthMark(southMark) {}

    size_t operator()(const SheetId& sheet, char16_t* out, char16_t& widest) const {
        size_t length = Plain(sheet, out, widest);
        if (SouthMark && sheet.Southern()) {
            std::memcpy(out + length, SouthMarkUnits(), SouthMarkLength() * sizeof(char16_t));
            length += SouthMarkLength();
            widest = std::max(widest, *std::max_element(SouthMarkUnits(),
                                                        SouthMarkUnits() + SouthMarkLength()));
        }
        return length;
    }

private:
    // The scale's table is made on its first use, which may take a moment
    // (1:2 000): without the GIL.
    static NameTable::Writer<Scale> Made() {
        py::gil_scoped_release unlocked;
        return NameTable::Writer<Scale>(TheNameTable());
    }

    NameTable::Writer<Scale> Plain;
    bool SouthMark;
};

template <int Scale>
py::array SheetOfArrayAt(const Doubles& lat, const Doubles& lon, Frame& frame,
                         const SheetOfOptions& options) {
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    py::array result(py::dtype("O"), shape);
    auto** out = reinterpret_cast<PyObject**>(result.mutable_data());
    const double* la = lat.data();
    const double* lo = lon.data();

    // Works in chunks: each chunk's sheets and names are found with the GIL
    // released, then turned into str objects with it held, so that memory
    // stays small and other threads get turns.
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
    const MarkedWriter<Scale> write(options.SouthMark);

    for (py::ssize_t start = 0; start < n; start += Chunk) {
        const py::ssize_t end = std::min(n, start + Chunk);
        {
            py::gil_scoped_release unlocked;
            for (py::ssize_t i = start; i < end; ++i) {
                const size_t slot = static_cast<size_t>(i - start);
                sheetpick::LatLon p;
                if (!frame.ToSheets(la[i], lo[i], options.RaiseNan, i, p, fault)) {
                    if (fault.What != Fault::None && !options.Refused)
                        break;
                    if (fault.What != Fault::None) {
                        options.Refused->push_back(fault);
                        fault = {};
                    }
                    lengths[slot] = NoSheet;
                    continue;
                }
                const SheetId sheet = SheetId::Containing(Scale, p.Lat, p.Lon);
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
            Raise(fault, shape, frame.ArcSeconds());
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

// Widths of the fixed-width strings: the longest name, and the longest with
// the southern mark.
constexpr py::ssize_t PlainWidth = 16;
constexpr py::ssize_t MarkedWidth = 23;

py::array FixedStrings(const std::vector<py::ssize_t>& shape, py::ssize_t width) {
    return py::array(py::dtype("<U" + std::to_string(width)), shape);
}

template <int Scale>
py::array SheetOfFixedAt(const Doubles& lat, const Doubles& lon, Frame& frame,
                         const SheetOfOptions& options) {
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    const double* la = lat.data();
    const double* lo = lon.data();
    const MarkedWriter<Scale> write(options.SouthMark);
    // Plain names fit the narrow strings; the first marked name widens the
    // array, its rows so far copied over.
    py::ssize_t width = PlainWidth;
    py::array result = FixedStrings(shape, width);
    Fault fault;
    py::ssize_t i = 0;
    for (;;) {
        bool widen = false;
        {
            py::gil_scoped_release unlocked;
            auto* out = reinterpret_cast<char32_t*>(result.mutable_data());
            char16_t units[NameSlot];
            char16_t widest;
            for (; i < n; ++i) {
                char32_t* to = out + i * width;
                size_t length = 0;
                sheetpick::LatLon p;
                if (frame.ToSheets(la[i], lo[i], options.RaiseNan, i, p, fault)) {
                    const SheetId sheet = SheetId::Containing(Scale, p.Lat, p.Lon);
                    if (width == PlainWidth && options.SouthMark && sheet.Southern()) {
                        widen = true;
                        break;
                    }
                    length = write(sheet, units, widest);
                    if (length > static_cast<size_t>(width))
                        throw std::logic_error("a sheet name longer than the array's strings");
                    for (size_t c = 0; c < length; ++c)
                        to[c] = units[c];
                } else if (fault.What != Fault::None) {
                    if (!options.Refused)
                        break;
                    options.Refused->push_back(fault);
                    fault = {};
                }
                std::fill(to + length, to + width, U'\0');
            }
        }
        if (fault.What != Fault::None)
            Raise(fault, shape, frame.ArcSeconds());
        if (!widen)
            return result;
        py::array wider = FixedStrings(shape, MarkedWidth);
        {
            py::gil_scoped_release unlocked;
            const auto* from = reinterpret_cast<const char32_t*>(result.data());
            auto* to = reinterpret_cast<char32_t*>(wider.mutable_data());
            for (py::ssize_t row = 0; row < i; ++row) {
                std::copy(from + row * PlainWidth, from + (row + 1) * PlainWidth,
                          to + row * MarkedWidth);
                std::fill(to + row * MarkedWidth + PlainWidth, to + (row + 1) * MarkedWidth,
                          U'\0');
            }
        }
        result = wider;
        width = MarkedWidth;
    }
}

}  // namespace

py::array SheetOfArray(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options) {
    return WithScale(options.Scale,
                     [&](auto s) { return SheetOfArrayAt<s()>(lat, lon, frame, options); });
}

py::array SheetOfFixed(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options) {
    return WithScale(options.Scale,
                     [&](auto s) { return SheetOfFixedAt<s()>(lat, lon, frame, options); });
}

py::object SheetOfScalar(double lat, double lon, Frame& frame, const SheetOfOptions& options) {
    Fault fault;
    sheetpick::LatLon p;
    if (!frame.ToSheets(lat, lon, options.RaiseNan, 0, p, fault)) {
        if (fault.What == Fault::None)
            return py::none();
        Raise(fault, {}, frame.ArcSeconds(), "", "", false);
    }
    const SheetId sheet = SheetId::Containing(options.Scale, p.Lat, p.Lon);
    return StrFromCp1251(options.SouthMark ? sheet.MarkedName() : sheet.Name());
}

}  // namespace sheetpick_python
