#pragma once
// The four output formats, for chosen sheets and for the bounds of named
// sheets, and the composed list file.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Chosen.h"
#include "Crs.h"
#include "GisSide.h"
#include "IssuedSheets.h"
#include "Options.h"
#include "SheetId.h"
#include "Streams.h"

namespace cli {

// What went into a result, as drawn in GeoJSON: a point, a segment or a route.
struct InputShape {
    std::string Text;                           // the request as written (UTF-8); empty for a route
    size_t Line = 0;                            // its line number; for a route the last one
    std::vector<std::array<double, 2>> LonLat;  // arc-seconds
};

struct ResultHeader {
    std::string_view Input;          // the request line (UTF-8)
    size_t Line = 0;                 // its number; for --union and --path the last line read
    const char* CountKey = nullptr;  // "union" or "path": a result of many lines
    size_t Count = 0;                // how many lines it took
    const std::vector<InputShape>* Shapes = nullptr;
    bool Feature = false;        // a feature of a GIS file, or a --bbox
    std::string_view Layer, Id;  // its layer and id (UTF-8)
    std::string_view File;       // its input file, when several are read (UTF-8)
};

class Printer {
public:
    Printer(const Options& options, OutputFile& out)
        : Opts(options),
          Out(out),
          Files(options.InputFiles.size() > 1),
          Titles(options.Scales.Count() > 1),
          Parted(Titles || options.Echo) {}

    void Begin();
    void Result(const ResultHeader& header, const ChosenSheets& sheets);
    // The same piece by piece, for a result too large to hold: BeginResult,
    // then for each scale shown BeginScale, Sheets as often as they come (in
    // the listing order) and EndScale, then EndResult. The header's texts
    // must last until EndResult.
    void BeginResult(const ResultHeader& header);
    void BeginScale(int scale);
    void Sheets(int scale, std::span<const sheetpick::IssuedSheet> sheets);
    void EndScale();
    void EndResult();
    // The edges of a named sheet (single or as issued), asked for on input
    // line `line` as `input` (UTF-8).
    void Bounds(const sheetpick::IssuedSheet& sheet, size_t line, std::string_view input);
    // A line that failed; `why` is UTF-8; `file` names the input file when
    // several are read.
    void Error(size_t line, std::string_view input, std::string_view why,
               std::string_view file = {});
    void End();

    // GeoJSON drawn through `transform` (the sheets' datum to WGS 84, for a
    // file named .geojson); null: in the sheets' datum, as computed.
    void DrawIn(Drawing* drawing) { Drawn = drawing; }
    // Set once a sheet or an input could not be drawn (its error said).
    bool Failed = false;

    // What a result begins with after another in this run's output, where a
    // printer that has written nothing yet leaves it out: written between the
    // texts of printers that each write a part of one output.
    static std::string_view Joint(const Options& options) {
        if (options.Format == OutputFormat::Text)
            return options.Scales.Count() > 1 || options.Echo ? "\n" : "";
        return options.Format == OutputFormat::GeoJson ? "," : "";
    }

    // "ERROR: line N: "input": why", or "ERROR: FILE, line N: ...", as printed
    // in text and on standard error.
    static std::string ErrorText(size_t line, std::string_view input, std::string_view why,
                                 std::string_view file = {});

private:
    void Name(std::string_view cp1251);
    bool Utf8() const { return Opts.TextEncoding == Encoding::Utf8; }
    // A name (held in code page 1251), and a UTF-8 text, in the chosen code page.
    std::string Encoded(std::string_view cp1251) const;
    std::string FromUtf8(std::string utf8) const;
    // A JSON string of UTF-8 text, in the chosen code page.
    void JsonText(std::string_view utf8);
    void Separate();
    void Echo(const ResultHeader& header);
    // `name` in code page 1251; edges south, west, north, east in arc-seconds.
    // `name` as written, in the output's code page.
    // A CSV row or a GeoJSON feature of a sheet, `name` as written in the
    // output's code page.
    void SheetRow(std::string_view name, int scale, const std::array<double, 4>& edges, size_t line,
                  std::string_view input);
    void ShapeFeature(const InputShape& shape, const char* key, size_t count);
    void FeatureStart();

    // A position in arc-seconds, as drawn: degrees, through Drawn if set.
    void Position(double lonSeconds, double latSeconds);
    void DrawFailed(std::string_view what, const sheetpick::geo::GeoError& e);

    const Options& Opts;
    OutputFile& Out;
    Drawing* Drawn = nullptr;
    const bool Files;   // several input files: each result names its own
    const bool Titles;  // text with more than one scale: titles and blank lines
    const bool Parted;  // text: a blank line between results
    bool First = true;
    ResultHeader Header;     // of the result being written
    bool FirstScale = true;  // of the result
    bool FirstName = true;   // of the scale
    // The last input written to CSV, and its field.
    std::pair<std::string, std::string> CsvInput;
    std::string RowName;  // the name of the sheet of the row being written
};

// The composed list of the desktop program: for each scale shown, with
// titles (--export-titles) a blank line, the title and a blank line, then its
// names; with titles a blank line and "end" at the close. Code page 1251 lines.
std::vector<std::string> ComposedList(const ChosenSheets& sheets, const Options& options);

// Writes the lines, each ended by CR LF, to `file` (opened, see OutputFile)
// and commits it; false with `error` set if it fails, leaving any earlier file.
bool WriteComposedList(OutputFile& file, const std::vector<std::string>& lines, std::string& error);

}  // namespace cli
