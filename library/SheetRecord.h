#pragma once
// One record of a listed sheet, the same for every writer: CSV and JSON
// rows, GeoJSON properties, the fields of a GIS layer, the page's downloads,
// data frames and database rows all hold these fields, spelt so, in this
// order (those a writer cannot hold are left out, never renamed):
//
//   name         the name as listed, UTF-8: joined ("P-47, 48") when sheets are
//                listed as issued, with the southern mark where it is asked for
//   scale        "1:100000"
//   denominator  100000
//   southern     whether the sheet lies south of the equator
//   south west north east   edges in degrees of the sheets' datum, latitudes
//                signed, cut at the poles (SheetOutline.h)
//   file layer id line      what chose it: the input's file, layer, feature
//                id and line (empty, or 0 for the line, where there is none)
//
// Formats whose field names are short (a shapefile's ten characters) use
// ShortName, chosen here, so that no driver cuts a name on its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "IssuedSheets.h"
#include "SheetId.h"

namespace sheetpick {

enum class FieldKind : uint8_t { Text, Integer, Boolean, Degrees };

struct RecordField {
    std::string_view Name;
    std::string_view ShortName;  // at most 10 characters
    FieldKind Kind;
};

enum SheetField : int {
    NameField,
    ScaleField,
    DenominatorField,
    SouthernField,
    SouthField,
    WestField,
    NorthField,
    EastField,
    FileField,
    LayerField,
    IdField,
    LineField,
    SheetFieldCount
};

inline constexpr std::array<RecordField, SheetFieldCount> SheetFields{{
    {"name", "name", FieldKind::Text},
    {"scale", "scale", FieldKind::Text},
    {"denominator", "denom", FieldKind::Integer},
    {"southern", "southern", FieldKind::Boolean},
    {"south", "south", FieldKind::Degrees},
    {"west", "west", FieldKind::Degrees},
    {"north", "north", FieldKind::Degrees},
    {"east", "east", FieldKind::Degrees},
    {"file", "file", FieldKind::Text},
    {"layer", "layer", FieldKind::Text},
    {"id", "id", FieldKind::Text},
    {"line", "line", FieldKind::Integer},
}};

// What chose a sheet; the same four fields describe an input.
struct InputSource {
    std::string File;   // the file it was read from; empty: typed
    std::string Layer;  // of a GIS file
    std::string Id;     // the feature's id
    int64_t Line = 0;   // of a typed or text input; 0: none
};
inline constexpr int InputFieldCount = 4;  // file, layer, id, line: SheetFields from FileField

struct SheetRecord {
    std::string Name;  // UTF-8
    int Scale = 0;     // index into Scales
    bool Southern = false;
    double South = 0, West = 0, North = 0, East = 0;  // degrees
    InputSource Source;

    int Denominator() const { return Scales[Scale].Denominator; }
    std::string ScaleText() const;  // "1:100000"
    // The name in code page 1251, for a writer asked for it.
    std::string NameCp1251() const;
    // A field's value as text: degrees and numbers in the shortest form that
    // reads back to the same double, "true"/"false", texts as they are.
    std::string Text(int field) const;
};

SheetRecord RecordOf(const SheetId& sheet, bool southMark, InputSource source = {});
SheetRecord RecordOf(const IssuedSheet& sheet, bool southMark, InputSource source = {});

}  // namespace sheetpick
