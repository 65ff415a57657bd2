#pragma once
// Sheets as they are printed. North of 60 degrees (and south of -60) sheets
// are issued joined along the parallel, so that a map library holds
// "P-47, 48" rather than P-47 and P-48:
//   60..76 degrees   (rows P Q R S)   pairs
//   76..84 degrees   (rows T U)       fours, but 1:200 000 in threes
//   84 degrees to the pole (V W)      fours, 1:200 000 in threes: no published
//                                     rule covers these rows; the rule of 76..84
//                                     is carried on to the pole
// 1:5 000 and 1:2 000 sheets stay single everywhere (no published rule).
//
// A group is a run of neighbouring sheets of one grid row whose first column
// (counted from 180 degrees west) is a whole multiple of the group's size.
// That one rule gives every start the practice fixes: pairs of 1:1 000 000 at
// odd zones, fours at zones 4k + 1; pairs inside one parent (А Б or В Г,
// а б or в г, 1 2 or 3 4, an odd number and the next); fours along a row of
// two neighbouring parents that form a pair; 1:200 000 threes I-III or IV-VI;
// 1:100 000 fours from the 1st, 5th or 9th sheet of a row. No group crosses
// the 180th meridian: zones 57-60 and 1-4 are two fours.
//
// The joined name is the full name of the western sheet and then, after a
// comma and a space, each further sheet's name from the first part in which
// it differs from the sheet before it:
//   T-45-А, Б, 46-А, Б        T-45-А T-45-Б T-46-А T-46-Б
//   T-47-12-А-а-1, 2, б-1, 2  T-47-12-А-а-1 T-47-12-А-а-2 T-47-12-А-б-1 T-47-12-А-б-2

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SheetId.h"

namespace sheetpick {

// How many single sheets of `scale` make one issued sheet in the
// 1:1 000 000 row `millionRow` (0 = A, from the equator): 1, 2, 3 or 4.
int IssuedGroupSize(int scale, int32_t millionRow);

// One sheet as issued: `Count` single sheets of one row, from `First` eastward.
struct IssuedSheet {
    SheetId First;
    int Count;

    // The i-th single sheet from the west, 0 <= i < Count.
    SheetId Sheet(int i) const;
    bool Southern() const { return First.Southern(); }
    // The joined name in code page 1251, "P-47, 48"; a single sheet's own name.
    std::string Name() const;
    // The same, followed by the southern mark for a southern sheet.
    std::string MarkedName() const;
    // Appends the joined name to `out`, in code page 1251 or in UTF-8.
    void AppendName(std::string& out, bool utf8) const;
    // The joined edges: the west edge of the first sheet, the east edge of the last.
    SheetEdges Bounds() const;

    friend bool operator==(const IssuedSheet&, const IssuedSheet&) = default;
};

// The issued sheet that holds `sheet`.
IssuedSheet IssuedSheetOf(const SheetId& sheet);

// Reads a joined name ("P-47, 48", "T-45-А,Б,46-А,Б", with the southern mark
// at the end if southern) or a single name, in code page 1251 or UTF-8. A
// single name gives that single sheet even where sheets are issued joined;
// a joined name must be a whole issued sheet. Throws std::invalid_argument
// saying what is wrong.
IssuedSheet ParseIssued(std::string_view name);

// The issued sheets of a list of single sheets of one scale, each once, at
// the place of its first single sheet in the list.
std::vector<IssuedSheet> JoinIssued(std::span<const SheetId> singles);

// The same sheets each as an issued sheet of its own (Count 1), for a caller
// that lists single and issued sheets alike.
std::vector<IssuedSheet> Singles(std::span<const SheetId> sheets);

}  // namespace sheetpick
