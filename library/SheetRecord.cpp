/*
 * Turns a sheet, single or as issued, and the input that chose it into a plain record, then
 * renders that record's fields as text. Both public factories go through one helper, so name,
 * edges and source are filled the same way. From then on the record needs no sheet: its accessors
 * work from the stored values.
 */
#include "SheetRecord.h"

#include "Choice.h"
#include "CodePage.h"
#include "Formatting.h"
#include "ScaleList.h"
#include "SheetOutline.h"

namespace sheetpick {

namespace {

SheetRecord Record(const IssuedSheet& sheet, bool southMark, InputSource source) {
    SheetRecord r;
    AppendWrittenName(r.Name, sheet, southMark, /*utf8=*/true);
    r.Scale = sheet.First.Scale();
    r.Southern = sheet.Southern();
    // The edges arrive in arc-seconds, already cut at the poles: a north edge of 331200 (92
    // degrees) comes back as 324000 and is stored as 90.
    const SheetEdges e = DrawnBounds(sheet);
    r.South = e.South / ArcSecondsPerDegree;
    r.West = e.West / ArcSecondsPerDegree;
    r.North = e.North / ArcSecondsPerDegree;
    r.East = e.East / ArcSecondsPerDegree;
    r.Source = std::move(source);
    return r;
}

std::string Shortest(double value) {
    return PlainNumber(value);
}

}  // namespace

std::string SheetRecord::ScaleText() const {
    return ScaleKey(Scale);
}

std::string SheetRecord::NameCp1251() const {
    // Name itself stays UTF-8, and Text(NameField) returns it so; a writer that wants code page
    // 1251 has to call this instead.
    return Cp1251FromUtf8(Name);
}

std::string SheetRecord::Text(int field) const {
    switch (field) {
        case NameField:
            return Name;
        case ScaleField:
            return ScaleText();
        case DenominatorField:
            return std::to_string(Denominator());
        case SouthernField:
            return Southern ? "true" : "false";
        case SouthField:
            return Shortest(South);
        case WestField:
            return Shortest(West);
        case NorthField:
            return Shortest(North);
        case EastField:
            return Shortest(East);
        case FileField:
            return Source.File;
        case LayerField:
            return Source.Layer;
        case IdField:
            return Source.Id;
        case LineField:
            return std::to_string(Source.Line);
        // SheetFieldCount and numbers outside the enum end here and give an empty text, not an
        // error.
        default:
            return {};
    }
}

SheetRecord RecordOf(const SheetId& sheet, bool southMark, InputSource source) {
    return Record(IssuedSheet{sheet, 1}, southMark, std::move(source));
}

SheetRecord RecordOf(const IssuedSheet& sheet, bool southMark, InputSource source) {
    return Record(sheet, southMark, std::move(source));
}

}  // namespace sheetpick
