#pragma once
// GoogleTest prints a sheet by its name (code page 1251, marked if southern).
#include <ostream>

#include "SheetId.h"

namespace sheetpick {
inline void PrintTo(const SheetId& sheet, std::ostream* out) {
    *out << sheet.MarkedName();
}
}  // namespace sheetpick
