#pragma once
// The command line of sheetpick-cli.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoordinateReader.h"
#include "Crs.h"
#include "ScaleList.h"
#include "SheetId.h"
#include "Text.h"

namespace cli {

using sheetpick::FullTurn;
using sheetpick::HalfTurn;
using sheetpick::QuarterTurn;
using sheetpick::ScaleCount;
using sheetpick::Scales;
using sheetpick::SheetEdges;
using sheetpick::SheetId;
using sheetpick::SheetScaleCount;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Neighbours, Parent and Children answer about one named sheet, read no input.
enum class RunMode { Each, Union, Path, Bounds, Neighbours, Parent, Children };
enum class OutputFormat { Text, Json, Csv, GeoJson };

struct Options {
    RunMode Mode = RunMode::Each;
    OutputFormat Format = OutputFormat::Text;
    Encoding TextEncoding = Encoding::Utf8;
    sheetpick::ReaderOptions Reader;
    bool Sphere = false;
    sheetpick::ScaleSet Scales;
    bool ScalesGiven = false;  // --scale was given
    bool Issued = false;       // joined names north of 60 degrees and south of -60
    bool SouthMark = false;    // " (Ю.П.)" after southern sheets
    bool GaussKruger = false;  // --gk: lines of x and y in SK-42's Gauss-Kruger zones
    std::string SheetName;     // the sheet of --neighbours, --parent, --children (UTF-8)
    bool Help = false, Synopsis = false, Version = false;

    // Requests (or names) from the arguments, from --input-string, or from
    // a file ("-" is standard input); standard input when none is given.
    std::vector<std::string> Arguments;
    std::vector<std::string> InputStrings;
    // Files of requests, or GIS files (read through GDAL when it knows them);
    // "-" is standard input.
    std::vector<std::string> InputFiles;
    bool HasInputFile = false;

    bool Echo = false;       // text: each result after "# line N: request"
    std::string OutputFile;  // empty: standard output; "-" too
    std::string ExportFile;  // empty: no composed list
    bool ExportTitles = true;

    // GIS files and datums (through geo/).
    std::vector<std::string> Layers;                         // --layer: layers to read; empty: all
    std::string IdField;                                     // --id-field; empty: `name` or the FID
    std::vector<std::array<std::string, 4>> Boxes;           // --bbox SOUTH WEST NORTH EAST
    std::string FromCrs;                                     // --from: CRS of typed coordinates
    std::string SheetCrs = sheetpick::geo::DefaultSheetCrs;  // --sheet-crs: the sheets' datum
    std::string ToCrs;                                       // --to: CRS of written layers
    bool Verbose = false;                                    // --verbose: PROJ's operation
    bool Quiet = false;  // -q, --quiet: nothing on standard error but errors
    // The OGR driver that writes the layers of --output-file: --format DRIVER,
    // or the output file's GIS extension; empty: the formats above.
    std::string LayerDriver;
    bool Append = false;      // --append: add to the layers of a GeoPackage
    std::string OutputLayer;  // --output-layer: the sheets' layer name (the input's NAME_input)
    bool Force = false;       // --force: write a result past the limit of sheets
    // -j/--jobs: threads that name a file of lines; 0: every core for a large file.
    unsigned Jobs = 0;
};

// Throws UsageError for an unknown option, a missing or bad value, or
// options that do not go together.
Options ParseOptions(int argc, const char* const* argv);

extern const char* const SynopsisText;
extern const char* const HelpText;

}  // namespace cli
