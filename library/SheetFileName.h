#pragma once
// The sheet a scan's file name names. Collections of scans name their files
// after the sheet, in many spellings: "n37-004.tif", "N-37-004-А.jpg",
// "100k--n37-004.gif", "050k--h36-022-2.png" (the scale before "--"; a digit
// 1 to 4 for the quadrant letter of 1:50 000 and 1:25 000; numbers padded
// with zeros; no dash after the row letter). Each reading is handed to
// SheetId::Parse, which takes every spelling of a name it knows.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SheetId.h"

namespace sheetpick {

// Every distinct sheet the file name (a path: the folders and the extension
// are left out) can be read as, in the order found.
std::vector<SheetId> SheetsInFileName(std::string_view path);

// The one sheet the file name names. Throws std::invalid_argument naming the
// file when it names none, or naming every candidate when it can be read as
// several.
SheetId SheetFromFileName(std::string_view path);

}  // namespace sheetpick
