#include "SheetOf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "KeySort.h"
#include "ScaleList.h"
#include "SheetGrid.h"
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
            widest = std::max(
                widest, *std::max_element(SouthMarkUnits(), SouthMarkUnits() + SouthMarkLength()));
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

// The strs of the sheets met lately in a call, so that the points of one
// sheet share its str: 65 536 places, each for the sheets whose key (column,
// row and hemisphere) hashes there, the last one met. A call over fewer
// sheets than that gives each, as a rule, one str; over the whole globe, where
// most points have a sheet of their own, the table costs little.
class RecentStrs {
public:
    struct Place {
        uint64_t Key = ~uint64_t{0};  // no sheet's key
        PyObject* Str = nullptr;      // borrowed from the result; null while Fresh
        uint32_t Fresh = 0;           // the number of its name in the chunk
    };

    static uint64_t KeyOf(const SheetId& sheet) {
        return uint64_t{static_cast<uint32_t>(sheet.Column())} << 33 |
               uint64_t{static_cast<uint32_t>(sheet.Row())} << 1 | uint64_t{sheet.Southern()};
    }
    Place& At(uint64_t key) { return Places[(key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)]; }

private:
    static constexpr int Bits = 16;
    std::vector<Place> Places = std::vector<Place>(size_t{1} << Bits);
};

template <int Scale>
py::array SheetOfArrayAt(const Doubles& lat, const Doubles& lon, Frame& frame,
                         const SheetOfOptions& options) {
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    py::array result(py::dtype("O"), shape);
    auto** out = reinterpret_cast<PyObject**>(result.mutable_data());
    for (py::ssize_t i = 0; i < n; ++i)  // NumPy gives NULLs; the loop below writes over them
        Py_CLEAR(out[i]);
    const double* la = lat.data();
    const double* lo = lon.data();

    // Works in chunks: each chunk's sheets are found, and the names of the
    // sheets not met lately written, with the GIL released; then those names
    // are made str objects with it held, which the points share.
    constexpr py::ssize_t Chunk = 1 << 16;
    // Per point of a chunk: 0 for no sheet, a str already made, or (odd) the
    // number of a name written in this chunk, times two, plus one.
    std::vector<uintptr_t> picks(Chunk);
    std::vector<char16_t> units(static_cast<size_t>(Chunk) * NameSlot);
    std::vector<uint8_t> lengths;
    std::vector<char16_t> widest;
    std::vector<uint64_t> keys;  // of the names written in the chunk
    std::vector<PyObject*> fresh;
    RecentStrs recent;
    Fault fault;
    const MarkedWriter<Scale> write(options.SouthMark);

    for (py::ssize_t start = 0; start < n; start += Chunk) {
        const py::ssize_t end = std::min(n, start + Chunk);
        lengths.clear();
        widest.clear();
        keys.clear();
        {
            py::gil_scoped_release unlocked;
            for (py::ssize_t i = start; i < end; ++i) {
                uintptr_t& pick = picks[static_cast<size_t>(i - start)];
                sheetpick::LatLon p;
                if (!frame.ToSheets(la[i], lo[i], options.RaiseNan, i, p, fault)) {
                    if (fault.What != Fault::None && !options.Refused)
                        break;
                    if (fault.What != Fault::None) {
                        options.Refused->push_back(fault);
                        fault = {};
                    }
                    pick = 0;
                    continue;
                }
                const SheetId sheet = SheetId::Containing(Scale, p.Lat, p.Lon);
                const uint64_t key = RecentStrs::KeyOf(sheet);
                RecentStrs::Place& place = recent.At(key);
                if (place.Key == key) {
                    pick = place.Str ? reinterpret_cast<uintptr_t>(place.Str)
                                     : uintptr_t{place.Fresh} * 2 + 1;
                    continue;
                }
                const auto number = static_cast<uint32_t>(lengths.size());
                place = {key, nullptr, number};
                pick = uintptr_t{number} * 2 + 1;
                keys.push_back(key);
                widest.push_back(0);
                lengths.push_back(
                    static_cast<uint8_t>(write(sheet, &units[number * NameSlot], widest.back())));
            }
        }
        // The strs of the names written: made with the GIL, which only
        // allocates them, and filled without it; held here until the points
        // take them.
        fresh.clear();
        try {
            for (size_t k = 0; k < lengths.size(); ++k) {
                PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(lengths[k]), widest[k]);
                if (str == nullptr)
                    throw py::error_already_set();
                fresh.push_back(str);
            }
        } catch (...) {
            for (PyObject* str : fresh)
                Py_DECREF(str);
            throw;
        }
        if (fault.What != Fault::None) {
            for (PyObject* str : fresh)
                Py_DECREF(str);
            Raise(fault, shape, frame.ArcSeconds());
        }
        // Until the call returns, the result and the strs made for it are
        // seen by no other code, so their counts of references are kept
        // without the GIL; None's, which others share, is raised with it.
        py::ssize_t nones = 0;
        {
            py::gil_scoped_release unlocked;
            for (size_t k = 0; k < fresh.size(); ++k)
                FillStr(fresh[k], &units[k * NameSlot], lengths[k]);
            for (py::ssize_t i = start; i < end; ++i) {
                const uintptr_t pick = picks[static_cast<size_t>(i - start)];
                if (pick == 0) {
                    out[i] = Py_None;
                    ++nones;
                    continue;
                }
                PyObject* value = pick & 1 ? fresh[pick / 2] : reinterpret_cast<PyObject*>(pick);
                Py_INCREF(value);
                out[i] = value;
            }
            // Places still holding a name of this chunk get its str.
            for (size_t k = 0; k < keys.size(); ++k) {
                RecentStrs::Place& place = recent.At(keys[k]);
                if (place.Key == keys[k] && place.Str == nullptr)
                    place.Str = fresh[k];
            }
            // Each str is held by the point it was made for, so letting go
            // of it here frees nothing.
            for (PyObject* str : fresh)
                Py_SET_REFCNT(str, Py_REFCNT(str) - 1);
        }
        Py_SET_REFCNT(Py_None, Py_REFCNT(Py_None) + nones);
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
                std::fill(to + row * MarkedWidth + PlainWidth, to + (row + 1) * MarkedWidth, U'\0');
            }
        }
        result = wider;
        width = MarkedWidth;
    }
}

// The order of a scale's names: a name's key is its place among the
// 1:1 000 000 names, then its suffix's place among the scale's suffixes, then
// the southern mark, so that keys sort as the names do (checked when the
// names are made, see SheetCodesAt).
struct NameOrder {
    int32_t Across = 1, Up = 1;
    uint32_t Suffixes = 1;
    std::vector<uint32_t> MillionRank, SuffixRank;  // index -> place
    std::vector<uint32_t> MillionAt, SuffixAt;      // place -> index

    static std::vector<uint32_t> Inverse(const std::vector<uint32_t>& rank) {
        std::vector<uint32_t> at(rank.size());
        for (size_t i = 0; i < rank.size(); ++i)
            at[rank[i]] = static_cast<uint32_t>(i);
        return at;
    }

    explicit NameOrder(int scale)
        : Across(sheetpick::Scales[0].Width / sheetpick::Scales[scale].Width),
          Up(sheetpick::Scales[0].Height / sheetpick::Scales[scale].Height),
          Suffixes(static_cast<uint32_t>(TheNameTable().SuffixCount(scale))),
          MillionRank(TheNameTable().MillionRanks()),
          SuffixRank(TheNameTable().SuffixRanks(scale)),
          MillionAt(Inverse(MillionRank)),
          SuffixAt(Inverse(SuffixRank)) {}

    uint32_t Key(const SheetId& sheet, bool mark) const {
        return (MillionRank[NameTable::MillionOf(sheet, Across, Up)] * Suffixes +
                SuffixRank[NameTable::SuffixOf(sheet, Across, Up)]) *
                   2 +
               (mark ? 1u : 0u);
    }
};

const NameOrder& NameOrderOf(int scale) {
    static std::array<std::once_flag, SheetScaleCount> made;
    static std::array<std::unique_ptr<NameOrder>, SheetScaleCount> orders;
    std::call_once(made[static_cast<size_t>(scale)], [&] {
        orders[static_cast<size_t>(scale)] = std::make_unique<NameOrder>(scale);
    });
    return *orders[static_cast<size_t>(scale)];
}

constexpr uint32_t NoKey = ~uint32_t{0};

template <int Scale>
py::tuple SheetCodesAt(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options) {
    CheckSameShape(lat, lon);
    const auto shape = ShapeOf(lat);
    const py::ssize_t n = lat.size();
    const double* la = lat.data();
    const double* lo = lon.data();
    if (static_cast<uint64_t>(n) > 0xFFFFFFFFu)
        throw py::value_error("a Categorical of sheets takes at most 4 294 967 295 points");
    py::array_t<int32_t> codes(n);
    int32_t* code = codes.mutable_data();
    std::vector<uint32_t> distinct;  // the names' keys, in order
    Fault fault;
    {
        py::gil_scoped_release unlocked;
        const NameOrder& order = NameOrderOf(Scale);
        std::vector<uint64_t> items;
        items.reserve(static_cast<size_t>(n));
        for (py::ssize_t i = 0; i < n; ++i) {
            sheetpick::LatLon p;
            if (!frame.ToSheets(la[i], lo[i], options.RaiseNan, i, p, fault)) {
                if (fault.What != Fault::None && !options.Refused)
                    break;
                if (fault.What != Fault::None) {
                    options.Refused->push_back(fault);
                    fault = {};
                }
                code[i] = -1;
                continue;
            }
            const SheetId sheet = SheetId::Containing(Scale, p.Lat, p.Lon);
            const uint32_t key = order.Key(sheet, options.SouthMark && sheet.Southern());
            items.push_back(uint64_t{key} << 32 | static_cast<uint64_t>(i));
        }
        if (fault.What == Fault::None) {
            std::vector<uint64_t> spare;
            sheetpick::SortKeys(items, spare, 32);  // (key << 32 | point) by key
            uint32_t last = NoKey;
            for (uint64_t item : items) {
                const auto key = static_cast<uint32_t>(item >> 32);
                if (key != last)
                    distinct.push_back(last = key);
                code[item & 0xFFFFFFFFu] = static_cast<int32_t>(distinct.size() - 1);
            }
        }
    }
    if (fault.What != Fault::None)
        Raise(fault, shape, frame.ArcSeconds());

    // The names, made str in chunks: each chunk written without the GIL.
    const NameOrder& order = NameOrderOf(Scale);
    const NameTable& names = TheNameTable();
    py::array categories(py::dtype("O"),
                         std::vector<py::ssize_t>{static_cast<py::ssize_t>(distinct.size())});
    auto** out = reinterpret_cast<PyObject**>(categories.mutable_data());
    constexpr size_t Chunk = 1 << 14;
    std::vector<char16_t> units(Chunk * NameSlot);
    std::vector<uint8_t> lengths(Chunk);
    std::vector<char16_t> widest(Chunk);
    bool sorted = true;
    std::u16string previous;
    for (size_t start = 0; start < distinct.size(); start += Chunk) {
        const size_t end = std::min(distinct.size(), start + Chunk);
        {
            py::gil_scoped_release unlocked;
            for (size_t k = start; k < end; ++k) {
                const uint32_t key = distinct[k];
                const uint32_t name = key / 2;
                char16_t* to = &units[(k - start) * NameSlot];
                size_t length =
                    names.WriteParts(Scale, order.MillionAt[name / order.Suffixes],
                                     order.SuffixAt[name % order.Suffixes], to, widest[k - start]);
                if (key & 1) {
                    std::memcpy(to + length, SouthMarkUnits(),
                                SouthMarkLength() * sizeof(char16_t));
                    length += SouthMarkLength();
                    widest[k - start] = std::max(
                        widest[k - start],
                        *std::max_element(SouthMarkUnits(), SouthMarkUnits() + SouthMarkLength()));
                }
                lengths[k - start] = static_cast<uint8_t>(length);
                const std::u16string_view text(to, length);
                if (k > 0 && !(std::u16string_view(previous) < text))
                    sorted = false;
                previous.assign(text);
            }
        }
        for (size_t k = start; k < end; ++k) {
            PyObject* str =
                NewStr(&units[(k - start) * NameSlot], lengths[k - start], widest[k - start]);
            PyObject* old = out[k];
            out[k] = str;
            Py_XDECREF(old);
        }
    }
    if (!sorted)
        throw std::logic_error("the sheet names' keys do not sort as the names do");
    return py::make_tuple(codes.reshape(shape), categories);
}

}  // namespace

py::tuple SheetCodes(const Doubles& lat, const Doubles& lon, Frame& frame,
                     const SheetOfOptions& options) {
    return WithScale(options.Scale,
                     [&](auto s) { return SheetCodesAt<s()>(lat, lon, frame, options); });
}

py::array SheetOfArray(const Doubles& lat, const Doubles& lon, Frame& frame,
                       const SheetOfOptions& options) {
    return NamingMemory(
        [&] {
            return "the sheet names of " + std::to_string(lat.size()) + " points at " +
                   ScaleTitles(1u << options.Scale);
        },
        [&] {
            return WithScale(options.Scale,
                             [&](auto s) { return SheetOfArrayAt<s()>(lat, lon, frame, options); });
        });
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

namespace {

// The scale index of a scale as Python gives it (text, or a denominator as
// an int), or -1. The text last read is kept (a reference held), as a loop
// passes the same str object each time.
int QuickScale(PyObject* scale) {
    if (PyLong_CheckExact(scale)) {
        int overflow = 0;
        const long denominator = PyLong_AsLongAndOverflow(scale, &overflow);
        for (int s = 0; s < SheetScaleCount && !overflow; ++s)
            if (denominator == sheetpick::Scales[s].Denominator)
                return s;
        return -1;
    }
    if (!PyUnicode_CheckExact(scale))
        return -1;
    thread_local PyObject* lastText = nullptr;
    thread_local int lastScale = -1;
    if (scale == lastText)
        return lastScale;
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(scale, &size);
    if (text == nullptr) {
        PyErr_Clear();
        return -1;
    }
    int index = -1;
    try {
        const unsigned mask = sheetpick::ReadScaleSet({text, static_cast<size_t>(size)}).Bits;
        if (mask != 0 && (mask & (mask - 1)) == 0)
            index = std::countr_zero(mask);
    } catch (const std::invalid_argument&) {
        return -1;  // the package says what is wrong with it
    }
    Py_INCREF(scale);
    Py_XDECREF(lastText);
    lastText = scale;
    lastScale = index;
    return index;
}

// A Python float or int as a double; false for anything else.
bool QuickNumber(PyObject* value, double& out) {
    if (PyFloat_Check(value)) {
        out = PyFloat_AS_DOUBLE(value);
        return true;
    }
    if (!PyLong_CheckExact(value))
        return false;
    out = PyLong_AsDouble(value);
    if (out == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    return true;
}

}  // namespace

py::object SheetOfQuick(py::handle lat, py::handle lon, py::handle scale, bool southMark) {
    static Frame plain(py::none(), py::none(), false);  // the sheets' own datum, degrees
    double la = 0, lo = 0;
    const int index = QuickScale(scale.ptr());
    if (index < 0 || !QuickNumber(lat.ptr(), la) || !QuickNumber(lon.ptr(), lo))
        return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    Fault fault;
    sheetpick::LatLon p;
    if (!plain.ToSheets(la, lo, false, 0, p, fault)) {
        if (fault.What != Fault::None)
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::none();
    }
    const SheetId sheet = SheetId::Containing(index, p.Lat, p.Lon);
    return StrFromCp1251(southMark ? sheet.MarkedName() : sheet.Name());
}

}  // namespace sheetpick_python
