/*
 * Converts between single sheets and the joined sheets they are printed as, in both directions,
 * and writes and reads the joined names. The grouping rests on one step, IssuedSheetOf, which
 * rounds a sheet's column down to a multiple of the group size for its row. Joining a list uses it
 * to find each group, and parsing uses it to check that the sheets named form one whole group.
 * Names are compared and cut at their dashes in code page 1251, and converted where UTF-8 is
 * wanted.
 */
#include "IssuedSheets.h"

#include <set>
#include <stdexcept>

#include "CodePage.h"

namespace sheetpick {

namespace {

// Rows count from 0 at the equator, 4 degrees each: 60 / 4 = 15 and 76 / 4 = 19.
constexpr int32_t FirstPairRow = 15;  // P, 60 degrees
constexpr int32_t FirstFourRow = 19;  // T, 76 degrees
constexpr int TwoHundredThousandScale = 2;

// The parts are views into `name`, so the string behind it must outlive them. Empty parts are
// kept, and there is at least one part even for an empty name.
std::vector<std::string_view> SplitParts(std::string_view name) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = name.find('-', start);
        parts.push_back(name.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// How many parts a piece of a name has: one more than its dashes, a hyphen,
// or in UTF-8 a dash U+2010..U+2015 or the minus sign U+2212, or in code page
// 1251 the dashes 96 and 97.
size_t PartsOf(std::string_view piece) {
    size_t parts = 1;
    for (size_t i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        if (c == '-' || c == 0x96 || c == 0x97) {
            // 0xE2 is also a letter in code page 1251, so it counts as the start of a dash only
            // when both bytes after it fit.
            ++parts;
        } else if (c == 0xE2 && i + 2 < piece.size()) {
            const auto b = static_cast<unsigned char>(piece[i + 1]),
                       d = static_cast<unsigned char>(piece[i + 2]);
            if ((b == 0x80 && d >= 0x90 && d <= 0x95) || (b == 0x88 && d == 0x92)) {
                ++parts;
                i += 2;
            }
        }
    }
    return parts;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

// Put together in code page 1251, as names are held; thrown in UTF-8.
[[noreturn]] void Reject(const std::string& why) {
    // `why` must be wholly in code page 1251: text already in UTF-8 would be converted a second
    // time and garbled.
    throw std::invalid_argument(Utf8FromCp1251(why));
}

}  // namespace

// Scales from ScaleCount on, the finer ones, stay single before the row is looked at. Row 16 gives
// 2 and row 20 gives 4, or 3 at 1:200 000.
int IssuedGroupSize(int scale, int32_t millionRow) {
    if (scale >= ScaleCount || millionRow < FirstPairRow)
        return 1;
    if (millionRow < FirstFourRow)
        return 2;
    return scale == TwoHundredThousandScale ? 3 : 4;
}

// `i` is not checked here; a value outside the group gives a neighbour that does not belong to it.
SheetId IssuedSheet::Sheet(int i) const {
    return SheetId::At(First.Scale(), First.Column() + i, First.Row(), First.Southern());
}

std::string IssuedSheet::Name() const {
    if (Count == 1)
        return First.Name();
    std::string name = First.Name();
    std::string previous = name;
    for (int i = 1; i < Count; ++i) {
        const std::string next = Sheet(i).Name();
        const auto was = SplitParts(previous), is = SplitParts(next);
        size_t k = 0;
        // Stops before the last part, so at least one part is written for each sheet. Both names
        // are of one scale and have equally many parts, which keeps was[k] in range. Comparing
        // P-47 with P-48 stops at k = 1 and adds "48".
        while (k + 1 < is.size() && was[k] == is[k])
            ++k;
        name += ", ";
        for (size_t j = k; j < is.size(); ++j) {
            if (j > k)
                name += '-';
            name += is[j];
        }
        // Last in the loop, because the parts in `was` point into `previous`.
        previous = next;
    }
    return name;
}

void IssuedSheet::AppendName(std::string& out, bool utf8) const {
    if (Count == 1)
        return First.AppendName(out, utf8);
    if (utf8)
        AppendUtf8FromCp1251(out, Name());
    else
        out += Name();
}

std::string IssuedSheet::MarkedName() const {
    std::string name = Name();
    if (First.Southern())
        name += SouthMark;
    return name;
}

SheetEdges IssuedSheet::Bounds() const {
    SheetEdges edges = First.Bounds();
    if (Count == 1)
        return edges;
    // The sheets share one row, so only the east edge differs from the first sheet's.
    edges.East = Sheet(Count - 1).Bounds().East;
    return edges;
}

IssuedSheet IssuedSheetOf(const SheetId& sheet) {
    // The row of the 1:1 000 000 sheet above decides the size, whatever the scale of `sheet`.
    const int size = IssuedGroupSize(sheet.Scale(), sheet.Parent(0).Row());
    // Columns count from 0, so zone 48 in row P is column 47, and 47 - 47 % 2 = 46 is zone 47, the
    // first of its pair.
    return {SheetId::At(sheet.Scale(), sheet.Column() - sheet.Column() % size, sheet.Row(),
                        sheet.Southern()),
            size};
}

IssuedSheet ParseIssued(std::string_view written) {
    // Pieces are put together in the code page the name came in, so that the
    // name reader takes every spelling it takes in a single name.
    const bool utf8 = IsValidUtf8(written);
    const std::string quoted = Cp1251FromEither(written);  // for messages
    // Each piece after a comma stands for the last parts of the name before it.
    std::vector<SheetId> sheets;
    for (size_t start = 0;;) {
        const size_t comma = written.find(',', start);
        const std::string_view piece =
            Trim(written.substr(start, comma == std::string_view::npos ? comma : comma - start));
        // Also catches a comma at the end, which leads to one more round with nothing left to
        // read.
        if (piece.empty())
            Reject("an empty part in " + Quoted(quoted));
        std::string full;
        if (!sheets.empty()) {
            const std::string previous = sheets.back().Name();
            const auto was = SplitParts(previous);
            const size_t parts = PartsOf(piece);
            if (parts > was.size())
                Reject(Quoted(Cp1251FromEither(piece)) + " in " + Quoted(quoted) +
                       " has more parts than the name before it");
            // Borrows from the previous name as many leading parts as the piece lacks. After
            // T-45-Б the piece "46-А" has 2 of 3 parts, so "T-" is put before it.
            for (size_t j = 0; j + parts < was.size(); ++j)
                (full += was[j]) += '-';
            if (utf8)
                full = Utf8FromCp1251(full);
        }
        full += piece;
        const SheetId sheet = SheetId::Parse(full);
        // Tested when a further piece follows, so the mark is accepted on the last piece alone.
        if (!sheets.empty() && sheets.back().Southern())
            Reject("the southern mark in " + Quoted(quoted) + " belongs at the end");
        sheets.push_back(sheet);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (sheets.size() == 1)
        return {sheets[0], 1};

    // A joined name: the same sheets, the southern mark of the last for all.
    const bool southern = sheets.back().Southern();
    // The earlier sheets were read without the mark and count as northern until rebuilt here;
    // otherwise a southern group would not match below.
    for (SheetId& sheet : sheets)
        sheet = SheetId::At(sheet.Scale(), sheet.Column(), sheet.Row(), southern);
    // The group is worked out from the first sheet and compared in order, so "P-48, 47" is
    // refused, as is "P-48, 49", whose first sheet ends a pair.
    const IssuedSheet issued = IssuedSheetOf(sheets[0]);
    bool whole = issued.Count == static_cast<int>(sheets.size());
    for (size_t i = 0; whole && i < sheets.size(); ++i)
        whole = sheets[i] == issued.Sheet(static_cast<int>(i));
    if (!whole)
        Reject(Quoted(quoted) + " is not a sheet as issued: " + sheets[0].Name() +
               (issued.Count == 1 ? " is issued alone" : " is issued as " + Quoted(issued.Name())));
    return issued;
}

std::vector<IssuedSheet> JoinIssued(std::span<const SheetId> singles) {
    std::vector<IssuedSheet> issued;
    std::set<SheetId> listed;
    for (const SheetId& sheet : singles) {
        const IssuedSheet group = IssuedSheetOf(sheet);
        // Singles of one group share the same First, so the set lets the group in once. A group is
        // listed whole even if just one of its sheets is in `singles`.
        if (listed.insert(group.First).second)
            issued.push_back(group);
    }
    return issued;
}

std::vector<IssuedSheet> Singles(std::span<const SheetId> sheets) {
    std::vector<IssuedSheet> list;
    list.reserve(sheets.size());
    for (const SheetId& sheet : sheets)
        list.push_back({sheet, 1});
    return list;
}

}  // namespace sheetpick
