#pragma once
// Text leaving the core for Python: sheet names (code page 1251) as str, and
// every message as UTF-8. The one place where the module converts the core's
// code page; the hot loops use a table of the 256 UTF-16 units it gives.

#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "NameTable.h"

namespace sheetpick_python {

namespace py = pybind11;

// Code page 1251 byte -> UTF-16 unit, filled from the core's converter when
// the module is loaded (FillCp1251Table), read-only after.
const Cp1251Units& Cp1251Table();
void FillCp1251Table();

// Room for any single name, marked or not: the longest, "N-37-144-(256-и)",
// has 16 characters, and the southern mark " (Ю.П.)" 7 more.
constexpr size_t NameSlot = NameTable::MaxName;

// The southern mark as UTF-16 units, and its length.
const char16_t* SouthMarkUnits();
size_t SouthMarkLength();

// Writes `cp1251` (at most NameSlot bytes) as UTF-16 into `out`; its length,
// and in `widest` its greatest unit.
size_t ToUtf16(std::string_view cp1251, char16_t* out, char16_t& widest);

// A new str of `length` UTF-16 units, none above `widest`, in the narrowest
// form Python keeps strings in; a new reference.
PyObject* NewStr(const char16_t* units, size_t length, char16_t widest);
// Writes `length` units, none above `widest`, into `str`, just made by
// PyUnicode_New(length, widest) and not yet seen by other code: touches only
// its own memory, so it runs without the GIL.
void FillStr(PyObject* str, const char16_t* units, size_t length);

// A name, or any text, in code page 1251 as str.
py::str StrFromCp1251(std::string_view cp1251);

// Names in code page 1251 as a list of str: converted without the GIL, only
// the str objects made with it (the GIL must be held when calling).
py::list StrList(const std::vector<std::string>& cp1251);

// A message of the core, or of geo/, as UTF-8: the core writes UTF-8, but
// quotes sheet names in code page 1251 (SheetId::Parse), so text that is not
// valid UTF-8 is read as 1251, as the core itself reads text of either kind.
std::string Utf8Message(std::string_view text);

// The core ran out of memory doing what a call asked; the message says what
// that was. Raised in Python as MemoryError.
struct OutOfMemory : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs `work`; std::bad_alloc from it becomes OutOfMemory saying "not enough
// memory for <asked()>", with advice.
template <class Work, class Asked>
decltype(auto) NamingMemory(Asked&& asked, Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("not enough memory for " + asked() +
                          ": ask for coarser scales or less at a time");
    }
}

// The scales of a bit mask as the grid titles them: "1 : 2 000, 1 : 10 000".
std::string ScaleTitles(unsigned mask);

// Turns the core's and geo/'s exceptions into Python's ValueError, their
// messages in UTF-8, and OutOfMemory into MemoryError (registered once, when
// the module is loaded).
void RegisterExceptionTranslator();

}  // namespace sheetpick_python
