#include "Printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "CodePage.h"
#include "Drawing.h"
#include "Formatting.h"
#include "IssuedSheets.h"
#include "ListFile.h"
#include "SheetGrid.h"
#include "Text.h"

namespace cli {

using sheetpick::AppendCp1251FromUtf8;
using sheetpick::AppendDegrees;
using sheetpick::AppendUtf8FromCp1251;
using sheetpick::ArcSecondsPerDegree;
using sheetpick::Dms;
using sheetpick::ScaleKey;
using sheetpick::Utf8FromCp1251;
using sheetpick::WriteUtf8FromCp1251;

namespace {

// Titles and keys of the scales, measured once: they go out with every result.
struct ScaleTexts {
    std::array<std::string, SheetScaleCount> Title, Key;
    ScaleTexts() {
        for (int scale = 0; scale < SheetScaleCount; ++scale) {
            Title[scale] = Scales[scale].Title;
            Key[scale] = ScaleKey(scale);
        }
    }
};
const ScaleTexts Texts;

// South, west, north and east edges of a sheet as drawn, cut at the pole, a
// southern sheet in the south. Half arc-seconds (the 1:5 000 and 1:2 000 edges).
std::array<double, 4> Edges(const sheetpick::IssuedSheet& sheet) {
    const SheetEdges e = sheet.Bounds();
    if (sheet.First.Southern())  // drawn from its northern namesake
        return sheetpick::DrawnEdges(-e.North, e.West, -e.South, e.East, true);
    return sheetpick::DrawnEdges(e.South, e.West, e.North, e.East, false);
}

// Sheets of row W that start at the pole (chosen by a point exactly at 90
// degrees) have no height where they are drawn.
bool HasHeight(const sheetpick::IssuedSheet& sheet) {
    const auto [south, west, north, east] = Edges(sheet);
    return south < north;
}

// A CSV field: quoted where it holds a comma, a quote, a line end or blanks
// at its ends (RFC 4180).
void AppendCsvField(std::string& out, std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendWhole(std::string& out, size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// The four edges apart by commas, in one piece.
void AppendEdges(std::string& out, const std::array<double, 4>& edges) {
    char text[4 * (sheetpick::DegreesRoom + 1)];
    char* at = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            *at++ = ',';
        at = sheetpick::WriteDegrees(at, edges[i]);
    }
    out.append(text, at);
}

// A position "[x,y]" of a GeoJSON geometry, in one piece.
void AppendPosition(std::string& out, const std::array<double, 2>& point) {
    char text[2 * sheetpick::DegreesRoom + 3];
    char* at = text;
    *at++ = '[';
    at = sheetpick::WriteDegrees(at, point[0]);
    *at++ = ',';
    at = sheetpick::WriteDegrees(at, point[1]);
    *at++ = ']';
    out.append(text, at);
}

}  // namespace

std::string Printer::ErrorText(size_t line, std::string_view input, std::string_view why,
                               std::string_view file) {
    // Nothing from the input reaches a terminal raw.
    if (line == 0)  // a feature or a box: `why` names it
        return "ERROR: " + sheetpick::EscapeControls(why);
    std::string text = "ERROR: ";
    if (!file.empty()) {
        text += sheetpick::EscapeControls(file);
        text += ", ";
    }
    text += "line " + std::to_string(line) + ": \"";
    text += sheetpick::EscapeControls(input);
    text += "\": ";
    text += sheetpick::EscapeControls(why);
    return text;
}

void Printer::Name(std::string_view cp1251) {
    if (Opts.TextEncoding == Encoding::Cp1251)
        Out.Text.append(cp1251);
    else
        AppendUtf8FromCp1251(Out.Text, cp1251);
}

std::string Printer::Encoded(std::string_view cp1251) const {
    if (Opts.TextEncoding == Encoding::Cp1251)
        return std::string(cp1251);
    std::string utf8;
    AppendUtf8FromCp1251(utf8, cp1251);
    return utf8;
}

std::string Printer::FromUtf8(std::string utf8) const {
    if (Opts.TextEncoding == Encoding::Utf8)
        return utf8;
    std::string cp1251;
    AppendCp1251FromUtf8(cp1251, utf8);
    return cp1251;
}

void Printer::JsonText(std::string_view utf8) {
    if (Opts.TextEncoding == Encoding::Utf8) {
        AppendJsonString(Out.Text, utf8);
        return;
    }
    // Escape first: every byte that needs it is ASCII in both code pages.
    std::string literal;
    AppendJsonString(literal, utf8);
    AppendCp1251FromUtf8(Out.Text, literal);
}

void Printer::Separate() {
    if (!First && Parted)
        Out.Text += '\n';
    First = false;
}

void Printer::FeatureStart() {
    Out.Text += First ? "\n" : ",\n";
    First = false;
}

void Printer::Begin() {
    if (Opts.Format == OutputFormat::Csv)
        Out.Text += Files ? "scale,name,south,west,north,east,line,input,file\n"
                          : "scale,name,south,west,north,east,line,input\n";
    else if (Opts.Format == OutputFormat::GeoJson)
        Out.Text += "{\"type\":\"FeatureCollection\",\"features\":[";
}

void Printer::End() {
    if (Opts.Format == OutputFormat::GeoJson)
        Out.Text += "\n]}\n";
}

void Printer::Error(size_t line, std::string_view input, std::string_view why,
                    std::string_view file) {
    if (!Files)
        file = {};
    if (Opts.Format == OutputFormat::Json) {
        Out.Text += '{';
        if (!file.empty()) {
            Out.Text += "\"file\":";
            JsonText(file);
            Out.Text += ',';
        }
        Out.Text += "\"input\":";
        JsonText(input);
        Out.Text += ",\"line\":" + std::to_string(line) + ",\"error\":";
        JsonText(why);
        Out.Text += "}\n";
    } else {
        std::string text = FromUtf8(ErrorText(line, input, why, file));
        if (Opts.Format == OutputFormat::Text) {
            Separate();
            Out.Text += text;
            Out.Text += '\n';
        } else {
            // A CSV table or a GeoJSON document must stay whole.
            text += '\n';
            Out.PutAside(text);
        }
    }
    Out.Written();
}

void Printer::Result(const ResultHeader& header, const ChosenSheets& sheets) {
    BeginResult(header);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!Opts.Scales.Has(scale))
            continue;
        BeginScale(scale);
        Sheets(scale, sheets.Lists[scale]);
        EndScale();
    }
    EndResult();
}

void Printer::BeginResult(const ResultHeader& header) {
    Header = header;
    if (!Files)
        Header.File = {};
    FirstScale = true;
    std::string& out = Out.Text;
    switch (Opts.Format) {
        case OutputFormat::Text:
            if (!First && Parted)
                out += '\n';
            First = false;
            if (Opts.Echo || header.Feature)
                Echo(Header);
            break;
        case OutputFormat::Json:
            out += '{';
            if (!Header.File.empty()) {
                out += "\"file\":";
                JsonText(Header.File);
                out += ',';
            }
            if (header.Feature) {
                out += "\"layer\":";
                JsonText(header.Layer);
                out += ",\"id\":";
                JsonText(header.Id);
            } else if (header.CountKey != nullptr) {
                out += '"';
                out += header.CountKey;
                out += "\":" + std::to_string(header.Count);
            } else {
                out += "\"input\":";
                JsonText(header.Input);
            }
            if (!header.Feature)
                out += ",\"line\":" + std::to_string(header.Line);
            break;
        case OutputFormat::Csv:
            break;
        case OutputFormat::GeoJson:
            if (header.Shapes != nullptr)
                for (const auto& shape : *header.Shapes)
                    ShapeFeature(shape, header.CountKey, header.Count);
            break;
    }
}

void Printer::BeginScale(int scale) {
    std::string& out = Out.Text;
    FirstName = true;
    if (Opts.Format == OutputFormat::Text && Titles) {
        if (!FirstScale)
            out += '\n';
        out += Texts.Title[scale];
        out += '\n';
    } else if (Opts.Format == OutputFormat::Json) {
        out += ",\"";
        out += Texts.Key[scale];
        out += "\":[";
    }
    FirstScale = false;
}

void Printer::Sheets(int scale, std::span<const sheetpick::IssuedSheet> sheets) {
    std::string& out = Out.Text;
    switch (Opts.Format) {
        case OutputFormat::Text:
            sheetpick::ForEachWrittenSheet(sheets, Opts.SouthMark, [&](const auto& sheet) {
                AppendWrittenName(out, sheet, Opts.SouthMark, Utf8());
                out += '\n';
                Out.Written();
            });
            break;
        case OutputFormat::Json:
            // Names hold letters, digits, hyphens, parentheses, full stops,
            // commas and blanks only: nothing to escape.
            sheetpick::ForEachWrittenSheet(sheets, Opts.SouthMark, [&](const auto& sheet) {
                out += FirstName ? "\"" : ",\"";
                FirstName = false;
                AppendWrittenName(out, sheet, Opts.SouthMark, Utf8());
                out += '"';
                Out.Written();
            });
            break;
        case OutputFormat::Csv:
        case OutputFormat::GeoJson:
            // Each sheet drawn where it lies, southern sheets in the south.
            for (const sheetpick::IssuedSheet& sheet : sheets) {
                const std::array<double, 4> edges = Edges(sheet);
                if (edges[0] < edges[2]) {  // has height (see HasHeight)
                    RowName.clear();
                    AppendWrittenName(RowName, sheet, Opts.SouthMark, Utf8());
                    SheetRow(RowName, scale, edges, Header.Line, Header.Input);
                }
                Out.Written();
            }
            break;
    }
}

void Printer::EndScale() {
    if (Opts.Format == OutputFormat::Json)
        Out.Text += ']';
}

void Printer::EndResult() {
    if (Opts.Format == OutputFormat::Json)
        Out.Text += "}\n";
    Out.Written();
}

void Printer::Echo(const ResultHeader& header) {
    std::string& out = Out.Text;
    // Nothing from the input (file, layer and feature names, lines) reaches
    // a terminal raw: control characters and escape sequences are escaped.
    const auto shown = [this](std::string_view text) {
        return FromUtf8(sheetpick::EscapeControls(text));
    };
    if (!header.File.empty()) {
        out += "# ";
        out += shown(header.File);
        out += '\n';
    }
    if (header.Feature) {
        out += "# ";
        out += shown(header.Layer);
        out += ": ";
        out += shown(header.Id);
    } else if (header.CountKey == nullptr) {
        out += "# line " + std::to_string(header.Line) + ": ";
        out += shown(header.Input);
    } else if (std::string_view(header.CountKey) == "path") {
        out += "# path of " + std::to_string(header.Count) + " vertices";
    } else {
        out += "# union of " + std::to_string(header.Count) + " lines";
    }
    out += '\n';
}

void Printer::SheetRow(std::string_view name, int scale, const std::array<double, 4>& edges,
                       size_t line, std::string_view input) {
    std::string& out = Out.Text;
    if (Opts.Format == OutputFormat::Csv) {
        out += Texts.Key[scale];
        out += ',';
        if (name.find(',') == std::string_view::npos)  // a name needs no quotes
            out += name;
        else
            AppendCsvField(out, name);  // unless it is joined
        out += ',';
        AppendEdges(out, edges);
        out += ',';
        AppendWhole(out, line);
        out += ',';
        if (input != CsvInput.first) {  // the rows of one result share it
            CsvInput.first.assign(input);
            CsvInput.second.clear();
            AppendCsvField(CsvInput.second, FromUtf8(std::string(input)));
        }
        out += CsvInput.second;
        if (Files) {
            out += ',';
            AppendCsvField(out, FromUtf8(std::string(Header.File)));
        }
        out += '\n';
        return;
    }
    const auto [s, w, n, e] = edges;
    // The outer ring counterclockwise: south-west, south-east, north-east,
    // north-west; in WGS 84 geo::Outline's vertices (at least every minute).
    const std::array<double, 2> corners[] = {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}};
    std::span<const std::array<double, 2>> ring = corners;
    std::vector<std::array<double, 2>> drawn;
    if (Drawn) {
        try {
            for (const auto& [lon, lat] : Drawn->Outline(s, w, n, e))
                drawn.push_back({lon * ArcSecondsPerDegree, lat * ArcSecondsPerDegree});
        } catch (const sheetpick::geo::GeoError& error) {
            DrawFailed(Utf8() ? std::string(name) : Utf8FromCp1251(name), error);
            return;
        }
        ring = drawn;
    }
    FeatureStart();
    out += "{\"type\":\"Feature\",\"properties\":{\"name\":";
    AppendJsonString(out, name);
    out += ",\"scale\":\"";
    out += Texts.Key[scale];
    out += "\",\"line\":";
    AppendWhole(out, line);
    out += ",\"input\":";
    JsonText(input);
    if (!Header.File.empty()) {
        out += ",\"file\":";
        JsonText(Header.File);
    }
    out += "},";
    out += "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendPosition(out, ring[i]);
    }
    out += "]]}}";
}

void Printer::DrawFailed(std::string_view what, const sheetpick::geo::GeoError& e) {
    Failed = true;
    std::string text = "sheetpick-cli: ";
    text += FromUtf8(std::string(what));
    text += " cannot be drawn in WGS 84: ";
    text += FromUtf8(WithWayOut(e.what()));
    text += '\n';
    Out.Flush();
    [[maybe_unused]] auto ignored = ::fwrite(text.data(), 1, text.size(), stderr);
}

void Printer::ShapeFeature(const InputShape& shape, const char* key, size_t count) {
    std::string& out = Out.Text;
    // Longitudes drawn in -180..180; a leg across the 180th meridian, which
    // the tracer follows the short way, is cut in two there.
    auto parts = sheetpick::CutAt180(shape.LonLat);
    if (Drawn) {
        try {
            for (auto& part : parts)
                for (auto& [lon, lat] : part) {
                    const auto [x, y] =
                        Drawn->Forward(lon / ArcSecondsPerDegree, lat / ArcSecondsPerDegree);
                    lon = x * ArcSecondsPerDegree;
                    lat = y * ArcSecondsPerDegree;
                }
        } catch (const sheetpick::geo::GeoError& error) {
            DrawFailed(shape.Text.empty() ? std::string(key ? key : "the input") : shape.Text,
                       error);
            return;
        }
    }
    FeatureStart();
    out += "{\"type\":\"Feature\",\"properties\":{";
    if (key != nullptr && shape.Text.empty()) {
        out += '"';
        out += key;
        out += "\":" + std::to_string(count);
    } else {
        out += "\"input\":";
        JsonText(shape.Text);
    }
    out += ",\"line\":" + std::to_string(shape.Line);
    if (!Header.File.empty()) {
        out += ",\"file\":";
        JsonText(Header.File);
    }
    out += "},\"geometry\":";
    const auto position = [&out](const std::array<double, 2>& point) {
        AppendPosition(out, point);
    };
    const auto line = [&](const std::vector<std::array<double, 2>>& points) {
        out += '[';
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                out += ',';
            position(points[i]);
        }
        out += ']';
    };
    if (shape.LonLat.size() == 1) {
        out += "{\"type\":\"Point\",\"coordinates\":";
        position(parts[0][0]);
    } else if (parts.size() == 1) {
        out += "{\"type\":\"LineString\",\"coordinates\":";
        line(parts[0]);
    } else {
        out += "{\"type\":\"MultiLineString\",\"coordinates\":[";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                out += ',';
            line(parts[i]);
        }
        out += ']';
    }
    out += "}}";
}

void Printer::Bounds(const sheetpick::IssuedSheet& sheet, size_t line, std::string_view input) {
    std::string& out = Out.Text;
    // As asked: a southern sheet with its mark.
    const std::string name = sheet.MarkedName();
    const auto [south, west, north, east] = Edges(sheet);
    const int scale = sheet.First.Scale();
    switch (Opts.Format) {
        case OutputFormat::Text: {
            if (!First)
                out += '\n';
            First = false;
            Name(name);
            out += "  ";
            out += Scales[scale].Title;
            out += '\n';
            const struct {
                const char* Label;
                double Value;
                bool Latitude;
            } edges[] = {{"south", south, true},
                         {"west ", west, false},
                         {"north", north, true},
                         {"east ", east, false}};
            for (const auto& edge : edges) {
                std::string dms = FromUtf8(Dms(edge.Value, edge.Latitude));
                out += edge.Label;
                out += "  ";
                // Pad the DMS text to one width, counting characters, not bytes.
                const size_t width =
                    Opts.TextEncoding == Encoding::Cp1251 ? dms.size() : dms.size() - 1;
                out += dms;
                out.append(width < 14 ? 14 - width : 1, ' ');
                AppendDegrees(out, edge.Value);
                out += '\n';
            }
            break;
        }
        case OutputFormat::Json: {
            out += "{\"name\":";
            AppendJsonString(out, Encoded(name));
            out += ",\"scale\":\"" + ScaleKey(scale) + "\",\"line\":" + std::to_string(line) +
                   ",\"input\":";
            JsonText(input);
            const double edges[] = {south, west, north, east};
            const char* labels[] = {",\"south\":", ",\"west\":", ",\"north\":", ",\"east\":"};
            for (int i = 0; i < 4; ++i) {
                out += labels[i];
                AppendDegrees(out, edges[i]);
            }
            out += "}\n";
            break;
        }
        case OutputFormat::Csv:
        case OutputFormat::GeoJson:
            if (HasHeight(sheet)) {
                SheetRow(Encoded(name), scale, Edges(sheet), line, input);
            } else if (!Opts.Quiet) {
                std::string note = "sheetpick-cli: line " + std::to_string(line) + ": ";
                note += FromUtf8(Utf8FromCp1251(name));
                note += " lies north of the pole, where it has no height: not drawn\n";
                Out.Flush();
                [[maybe_unused]] auto ignored = ::fwrite(note.data(), 1, note.size(), stderr);
            }
            break;
    }
    Out.Written();
}

std::vector<std::string> ComposedList(const ChosenSheets& sheets, const Options& options) {
    return sheetpick::ComposedList(options.Scales, options.ExportTitles, [&](int scale) {
        return sheetpick::WrittenNames(sheets.Lists[scale], options.SouthMark);
    });
}

bool WriteComposedList(OutputFile& file, const std::vector<std::string>& lines,
                       std::string& error) {
    file.Text += sheetpick::ListFileText(lines);
    file.Written();
    if (!file.Commit()) {
        error = file.Error;
        return false;
    }
    return true;
}

}  // namespace cli
