#include "Text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "CodePage.h"
#include "Crs.h"
#include "SheetId.h"

namespace sheetpick_python {

namespace {

Cp1251Units Table{};
char16_t Mark[NameSlot];
size_t MarkLength = 0;

}  // namespace

const Cp1251Units& Cp1251Table() {
    return Table;
}

void FillCp1251Table() {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const py::str decoded(sheetpick::Utf8FromCp1251(all));
    const std::u16string units = decoded.cast<std::u16string>();
    if (units.size() != 256)
        throw std::runtime_error("the cp1251 codec does not map one byte to one character");
    for (int b = 0; b < 256; ++b)
        Table[b] = units[b];
    char16_t widest;
    MarkLength = ToUtf16(sheetpick::SouthMark, Mark, widest);
}

const char16_t* SouthMarkUnits() {
    return Mark;
}

size_t SouthMarkLength() {
    return MarkLength;
}

size_t ToUtf16(std::string_view cp1251, char16_t* out, char16_t& widest) {
    if (cp1251.size() > NameSlot)
        throw std::logic_error("a sheet name longer than " + std::to_string(NameSlot));
    widest = 0;
    for (size_t i = 0; i < cp1251.size(); ++i) {
        out[i] = Table[static_cast<unsigned char>(cp1251[i])];
        widest = std::max(widest, out[i]);
    }
    return cp1251.size();
}

PyObject* NewStr(const char16_t* units, size_t length, char16_t widest) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(length), widest);
    if (s == nullptr)
        throw py::error_already_set();
    FillStr(s, units, length);
    return s;
}

void FillStr(PyObject* s, const char16_t* units, size_t length) {
    if (PyUnicode_KIND(s) == PyUnicode_1BYTE_KIND) {
        auto* to = PyUnicode_1BYTE_DATA(s);
        for (size_t i = 0; i < length; ++i)
            to[i] = static_cast<Py_UCS1>(units[i]);
    } else {
        std::memcpy(PyUnicode_2BYTE_DATA(s), units, length * sizeof(char16_t));
    }
}

py::str StrFromCp1251(std::string_view cp1251) {
    return py::str(sheetpick::Utf8FromCp1251(cp1251));
}

py::list StrList(const std::vector<std::string>& cp1251) {
    std::vector<std::string> utf8(cp1251.size());
    {
        py::gil_scoped_release unlocked;
        for (size_t i = 0; i < cp1251.size(); ++i)
            utf8[i] = sheetpick::Utf8FromCp1251(cp1251[i]);
    }
    py::list list(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i)
        list[i] = py::str(utf8[i]);
    return list;
}

std::string Utf8Message(std::string_view text) {
    return sheetpick::IsValidUtf8(text) ? std::string(text) : sheetpick::Utf8FromCp1251(text);
}

std::string ScaleTitles(unsigned mask) {
    std::string titles;
    for (int s = 0; s < sheetpick::SheetScaleCount; ++s)
        if ((mask >> s) & 1u)
            titles += (titles.empty() ? "" : ", ") + std::string(sheetpick::Scales[s].Title);
    return titles;
}

void RegisterExceptionTranslator() {
    py::register_exception_translator([](std::exception_ptr thrown) {
        const auto raise = [](const std::exception& e) {
            PyErr_SetString(PyExc_ValueError, Utf8Message(e.what()).c_str());
        };
        try {
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const OutOfMemory& e) {
            PyErr_SetString(PyExc_MemoryError, e.what());
        } catch (const std::invalid_argument& e) {
            raise(e);
        } catch (const std::out_of_range& e) {
            raise(e);
        } catch (const sheetpick::geo::GeoError& e) {
            raise(e);
        }
    });
}

}  // namespace sheetpick_python
