/*
 * Carries out the --georef command: lists missing sheets, finds frame corners, or places scans on
 * the ground and joins several into a mosaic. GeorefRun chooses among these once Parse has read
 * the options and replaced folders by their scans; OneScan settles sheet and corners for one scan
 * and has it placed. GeorefArgs is shared by the scans of a mosaic, and the first one placed fixes
 * CRS and pixel size for the rest, so their order matters. Results go to stdout, messages and
 * progress to stderr. A UsageProblem ends in status 2, a failed scan in 1.
 */
#include "GeorefRun.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FrameFinder.h"
#include "ScanGeoref.h"
#include "SheetFileName.h"

namespace cli {

namespace {

namespace geo = sheetpick::geo;

constexpr const char* Usage =
    "usage: sheetpick-cli --georef SCAN... [--sheet NAME] [--corners \"X,Y X,Y X,Y X,Y\" | "
    "--points FILE.points] --output-file OUT.tif|MOSAIC.vrt [--to CRS] [--resolution UNITS] "
    "[--resampling near|bilinear|cubic|lanczos] [--compress JPEG|DEFLATE|ZSTD|LZW|NONE] "
    "[--keep-collar] [--write-points] [--world-file] [--quiet]\n"
    "       sheetpick-cli --georef SCAN... --find-corners [--sheet NAME]\n"
    "       sheetpick-cli --georef FOLDER... --missing SHEETS.txt\n";

// The corner order promised here, clockwise from the north-west, is the one ParseCorners stores
// and FindOnly prints, so the three have to change together.
constexpr const char* Help =
    "sheetpick-cli --georef: a scanned sheet placed on the ground from its name\n"
    "\n"
    "  --georef SCAN       a scan (any raster GDAL reads), a folder of scans, or several\n"
    "                      (--georef A --georef B, or further scans after it)\n"
    "  --sheet NAME        the scan's sheet; by default read from its file name\n"
    "                      (n37-004.tif, N-37-004-А.jpg, 100k--n37-004.gif, ...)\n"
    "  --corners \"X,Y X,Y X,Y X,Y\"\n"
    "                      the inner frame's corners in the scan's pixels: north-west,\n"
    "                      north-east, south-east, south-west (x right, y down, from\n"
    "                      the image's top-left corner); by default found in the image\n"
    "  --points FILE       the corners from a QGIS Georeferencer .points file\n"
    "  --output-file OUT   the Cloud Optimized GeoTIFF (one scan), or the mosaic (a .vrt;\n"
    "                      each scan's GeoTIFF beside it, named after its sheet)\n"
    "  --to CRS            the output's CRS (EPSG code, WKT, PROJ string); by default the\n"
    "                      sheet's Gauss-Kruger zone of SK-42\n"
    "  --resolution UNITS  the output's pixel size; by default the scan's own, rounded\n"
    "  --resampling R      near, bilinear (default), cubic, lanczos\n"
    "  --compress C        JPEG (default, quality 90, collar masked), DEFLATE, ZSTD, LZW, NONE\n"
    "  --keep-collar       place the whole scan; nothing cut\n"
    "  --write-points      also OUT.tif.points for QGIS's Georeferencer\n"
    "  --world-file        also OUT.tfw\n"
    "  --missing LIST      only list what the scans lack of the sheets in LIST (names,\n"
    "                      one a line, as sheetpick-cli writes them for an area): each\n"
    "                      sheet missing, each sheet scanned twice, each file no sheet\n"
    "                      can be read from; nothing placed\n"
    "  --find-corners      only find the frame's corners and write them, with their\n"
    "                      confidence (0..1), one scan a line; nothing placed\n"
    "  --quiet             no progress\n"
    "\n"
    "A corner that cannot be found with confidence is named and the scan refused: give\n"
    "--corners (or --points) for it. Exit status: 0 done, 1 a scan failed, 2 bad usage.\n";

// Not derived from std::exception, so a handler for failed scans does not take it for one; it
// climbs to GeorefRun, which prints the usage after it.
struct UsageProblem {
    std::string Text;
};

// An empty string means the option was not given: the sheet is then read from the file name and
// the corners are looked for in the image. OneScan writes to Options during a mosaic, so it does
// not always hold what the user typed.
struct GeorefArgs {
    std::vector<std::string> Scans;
    std::string Sheet, Corners, Points, Output;
    geo::GeorefOptions Options;
    bool Quiet = false;
    bool Help = false;
    bool FindOnly = false;
    std::string Wanted;  // --missing: the file of the sheets wanted
};

// Moves i onto the value, so that the loop in Parse goes on with the word after it. The next word
// is taken whatever it begins with, a dash included.
std::string Value(int argc, const char* const* argv, int& i) {
    const std::string option = argv[i];
    if (i + 1 >= argc)
        throw UsageProblem{option + " needs a value"};
    return argv[++i];
}

// The files of a folder taken as scans: by the endings scans come with.
bool IsRasterName(std::string name) {
    // Lower case first, so that "N-37.TIF" matches ".tif". The unsigned char matters: tolower is
    // undefined for the negative values a plain char may have in non-Latin names.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* endings[] = {".tif", ".tiff", ".jpg", ".jpeg", ".png",
                                    ".gif", ".jp2",  ".bmp", ".webp", ".pdf"};
    return std::any_of(std::begin(endings), std::end(endings),
                       [&](const char* e) { return name.ends_with(e); });
}

// Reads the words first and checks how they fit together afterwards, so options may come in any
// order and a repeated one takes its last value. Words without a dash are further scans. Throws
// UsageProblem; the file system is touched only to open up folders.
GeorefArgs Parse(int argc, const char* const* argv) {
    GeorefArgs a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--georef")
            a.Scans.push_back(Value(argc, argv, i));
        else if (arg == "--sheet")
            a.Sheet = Value(argc, argv, i);
        else if (arg == "--corners")
            a.Corners = Value(argc, argv, i);
        else if (arg == "--points")
            a.Points = Value(argc, argv, i);
        else if (arg == "--output-file" || arg == "-o")
            a.Output = Value(argc, argv, i);
        else if (arg == "--to")
            a.Options.TargetCrs = Value(argc, argv, i);
        else if (arg == "--resolution") {
            const std::string text = Value(argc, argv, i);
            char* end = nullptr;
            a.Options.Resolution = std::strtod(text.c_str(), &end);
            // Refuses text with no number, text after the number ("10m"), zero, negatives and
            // infinity. Writing !(x > 0) instead of x <= 0 catches NaN too.
            if (end == text.c_str() || *end || !(a.Options.Resolution > 0) ||
                !std::isfinite(a.Options.Resolution))
                throw UsageProblem{"--resolution \"" + sheetpick::EscapeControls(text) +
                                   "\" is not a positive number"};
        } else if (arg == "--resampling") {
            a.Options.Resampling = Value(argc, argv, i);
            static const char* known[] = {"near",        "bilinear", "cubic",
                                          "cubicspline", "lanczos",  "average"};
            if (std::none_of(std::begin(known), std::end(known),
                             [&](const char* k) { return a.Options.Resampling == k; }))
                throw UsageProblem{
                    "--resampling \"" + sheetpick::EscapeControls(a.Options.Resampling) +
                    "\" is none of near, bilinear, cubic, cubicspline, lanczos, average"};
        } else if (arg == "--compress") {
            // Raised to upper case before the comparison, so "jpeg" is taken; --resampling is
            // compared as typed.
            std::string c = Value(argc, argv, i);
            std::transform(c.begin(), c.end(), c.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            static const char* known[] = {"JPEG", "DEFLATE", "ZSTD", "LZW", "NONE"};
            if (std::none_of(std::begin(known), std::end(known),
                             [&](const char* k) { return c == k; }))
                throw UsageProblem{"--compress \"" + sheetpick::EscapeControls(c) +
                                   "\" is none of JPEG, DEFLATE, ZSTD, LZW, NONE"};
            a.Options.Compression = c;
        } else if (arg == "--keep-collar")
            a.Options.KeepCollar = true;
        else if (arg == "--write-points")
            a.Options.PointsFile = true;
        else if (arg == "--world-file")
            a.Options.WorldFile = true;
        else if (arg == "--find-corners")
            a.FindOnly = true;
        else if (arg == "--missing")
            a.Wanted = Value(argc, argv, i);
        else if (arg == "--quiet" || arg == "-q")
            a.Quiet = true;
        else if (arg == "--help" || arg == "-h")
            a.Help = true;
        else if (!arg.empty() && arg[0] == '-')
            throw UsageProblem{"unknown option \"" + sheetpick::EscapeControls(arg) +
                               "\" with --georef"};
        else
            a.Scans.emplace_back(arg);
    }
    // Comes before the checks, so --help works without a scan or an output file.
    if (a.Help)
        return a;
    // A folder stands for the scans in it, in name order.
    std::vector<std::string> scans;
    for (const auto& s : a.Scans) {
        std::error_code error;
        // A path that does not exist is no directory here and stays in the list as a scan, so that
        // its failure is reported under its own name later.
        if (std::filesystem::is_directory(s, error)) {
            std::vector<std::string> inside;
            for (const auto& entry : std::filesystem::directory_iterator(s, error)) {
                const std::string name = entry.path().filename().string();
                // Only the folder itself is read, not the folders in it. Files whose names begin
                // with a dot are passed over even with a raster ending.
                if (entry.is_regular_file(error) && !name.starts_with(".") && IsRasterName(name))
                    inside.push_back(entry.path().string());
            }
            // A directory is listed in no fixed order. Sorting makes runs repeatable and settles
            // which scan comes first, and with it the mosaic's CRS and which of two scans of a
            // sheet is kept.
            std::sort(inside.begin(), inside.end());
            scans.insert(scans.end(), inside.begin(), inside.end());
        } else {
            scans.push_back(s);
        }
    }
    a.Scans = std::move(scans);
    // Tested after the folders are opened, so a folder without scans is refused here too.
    if (a.Scans.empty())
        throw UsageProblem{"--georef names no scan"};
    // Neither mode places anything, so the rules on output and on one sheet per run below do not
    // bind them.
    if (a.FindOnly || !a.Wanted.empty())
        return a;
    if (a.Output.empty())
        throw UsageProblem{"--georef needs --output-file"};
    // The count is of scans after folders are opened: a single folder holding two scans is refused
    // with --sheet as well.
    if (a.Scans.size() > 1 && (!a.Sheet.empty() || !a.Corners.empty() || !a.Points.empty()))
        throw UsageProblem{
            "--sheet, --corners and --points name one scan's sheet and corners: "
            "give one scan with them"};
    if (!a.Corners.empty() && !a.Points.empty())
        throw UsageProblem{"--corners and --points both give the corners: give one"};
    if (a.Scans.size() > 1 && !a.Output.ends_with(".vrt"))
        throw UsageProblem{"several scans make a mosaic: --output-file should end in .vrt"};
    return a;
}

// Reads eight numbers in the order x, y, corner by corner. GeorefRun calls it once just to check
// the text, OneScan again to use the corners.
geo::FrameCorners ParseCorners(const std::string& text) {
    geo::FrameCorners corners{};
    std::string spaced = text;
    // With commas made blanks, "10,20 30,40" and "10 20 30 40" read alike.
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::vector<double> numbers;
    const char* at = spaced.c_str();
    while (*at) {
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        // strtod skips blanks before a number by itself, so this is reached at a semicolon, at
        // blanks left after the last number, or at text that is no number. The first two are
        // stepped over one character at a time; the last is an error.
        if (end == at) {
            if (*at == ' ' || *at == '\t' || *at == ';') {
                ++at;
                continue;
            }
            throw UsageProblem{"--corners \"" + sheetpick::EscapeControls(text) +
                               "\" is not four pixel positions X,Y"};
        }
        // strtod also accepts "inf" and "nan" as numbers.
        if (!std::isfinite(v))
            throw UsageProblem{"--corners \"" + sheetpick::EscapeControls(text) +
                               "\" holds a number that is not finite"};
        numbers.push_back(v);
        at = end;
    }
    if (numbers.size() != 8)
        throw UsageProblem{"--corners \"" + sheetpick::EscapeControls(text) + "\" holds " +
                           std::to_string(numbers.size()) +
                           " numbers; it takes four corners X,Y: north-west, north-east, "
                           "south-east, south-west"};
    // Corner 2, the south-east one, takes numbers 4 and 5.
    for (int k = 0; k < 4; ++k)
        corners[k] = {numbers[2 * k], numbers[2 * k + 1]};
    return corners;
}

void Say(const std::string& text) {
    std::fputs(("sheetpick-cli: " + text + "\n").c_str(), stderr);
}

std::string Fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// One scan, start to end; false (and said why) when it failed.
bool OneScan(GeorefArgs& a, const std::string& scan, const std::string& output,
             std::vector<std::string>* placed) {
    // Given a value only so that it can be declared outside the try block; it is replaced there,
    // or the function returns.
    sheetpick::SheetId sheet = sheetpick::SheetId::At(0, 0, 0);
    try {
        sheet = a.Sheet.empty() ? sheetpick::SheetFromFileName(scan)
                                : sheetpick::SheetId::Parse(a.Sheet);
    } catch (const std::invalid_argument& e) {
        Say(sheetpick::EscapeControls(scan) + ": " + e.what());
        return false;
    }
    std::string name;
    sheet.AppendName(name, true);
    try {
        geo::FrameCorners corners;
        // Typed corners come first, then the points file, then the search. Parse lets neither of
        // the first two through with several scans, so each scan of a mosaic is searched.
        if (!a.Corners.empty()) {
            corners = ParseCorners(a.Corners);
        } else if (!a.Points.empty()) {
            corners = geo::ReadPointsFile(a.Points);
        } else {
            const geo::FrameSearch search = geo::FindFrameCorners(scan, sheet);
            // One corner not found is enough to refuse the scan. The reasons of all such corners
            // are gathered first, so the user learns of them in one run.
            if (!search.AllFound()) {
                std::string missing;
                for (int k = 0; k < 4; ++k)
                    if (!search.Corners[k].Found)
                        missing += std::string(missing.empty() ? "" : "; ") + geo::CornerNames[k] +
                                   " corner: " + search.Corners[k].Why;
                Say(sheetpick::EscapeControls(scan) + " (" + name +
                    "): the frame was not found with confidence (" + missing +
                    "); give the corners with --corners or --points");
                return false;
            }
            corners = search.At();
            std::string found;
            for (int k = 0; k < 4; ++k) {
                if (k)
                    found += ' ';
                found += Fixed(corners[k].X, 1);
                found += ',';
                found += Fixed(corners[k].Y, 1);
            }
            if (!a.Quiet)
                Say(sheetpick::EscapeControls(scan) + ": frame corners found at " + found);
        }
        // A copy, because the progress callback set below refers to local variables of this call
        // and must not stay behind in a.Options for the next scan.
        geo::GeorefOptions options = a.Options;
        // Progress rewrites its line with a carriage return, which would only clutter a log, so it
        // is shown just when stderr (descriptor 2) is a terminal.
        const bool shown = !a.Quiet && ::isatty(2);
        int lastShown = -1;
        const std::string what = "placing " + sheetpick::EscapeControls(scan) + " (" + name + ")";
        if (shown)
            options.Progress = [&](double share) {
                const int percent = static_cast<int>(share * 100);
                // Redraws only when the whole percent changes: 0.451 and 0.458 both give 45.
                // Starting lastShown at -1 lets 0% be drawn.
                if (percent != lastShown) {
                    lastShown = percent;
                    std::fprintf(stderr, "\rsheetpick-cli: %s %3d%%", what.c_str(), percent);
                    std::fflush(stderr);
                }
                return true;
            };
        const geo::GeorefResult result = geo::Georeference(scan, sheet, corners, output, options);
        // Goes back to the start of the line and erases the progress text, so that the result does
        // not run into it.
        if (shown)
            std::fputs("\r\033[K", stderr);
        // With no residuals the line reports 0.000.
        double worst = 0;
        for (double r : result.Residuals)
            worst = std::max(worst, r);
        std::printf("%s\t%s\t%s\t%s\tresolution %s\tlargest residual %s px\n", output.c_str(),
                    name.c_str(), scan.c_str(), result.TargetName.c_str(),
                    Fixed(result.Resolution, 3).c_str(), Fixed(worst, 3).c_str());
        // Null for a single scan, whose options then stay as given.
        if (placed) {
            // The mosaic's sheets on one grid: the first one's CRS and pixel size.
            placed->push_back(output);
            // This is why the arguments come in by non-const reference. If the first scan is in
            // zone 7 and the next in zone 8, the second is placed in zone 7's CRS too. When the
            // first scan fails, nothing is set, and the next that succeeds decides.
            a.Options.Resolution = result.Resolution;
            a.Options.TargetCrs = result.TargetCrs;
        }
        return true;
    } catch (const UsageProblem& e) {
        // Bad --corners text is a mistake in the command, not a failed scan, and has to reach
        // GeorefRun for status 2.
        throw;
    } catch (const std::exception& e) {
        // The failure ends here, so a mosaic goes on with its other scans.
        Say(sheetpick::EscapeControls(scan) + " (" + name + "): " + e.what());
        return false;
    }
}

// --find-corners: a line a scan, the four corners NW NE SE SW as X,Y and
// their confidence, "-" for a corner refused, then why.
int FindOnly(const GeorefArgs& a) {
    // One refused corner or one scan that throws is enough for status 1, but the remaining scans
    // are still searched.
    bool failed = false;
    for (const auto& scan : a.Scans) {
        try {
            // A sheet given with --sheet is used for every scan in the list here, since Parse
            // returns before its one-scan rule.
            const auto sheet = a.Sheet.empty() ? sheetpick::SheetFromFileName(scan)
                                               : sheetpick::SheetId::Parse(a.Sheet);
            std::string name;
            sheet.AppendName(name, true);
            const geo::FrameSearch search = geo::FindFrameCorners(scan, sheet);
            std::string line = scan + "\t" + name;
            std::string why;
            for (int k = 0; k < 4; ++k) {
                const auto& c = search.Corners[k];
                line += '\t';
                // A found corner reads like "812.25,640.50 0.93", a refused one "- 0.12": the
                // confidence is written in both cases, so the columns stay in place.
                line += c.Found ? Fixed(c.At.X, 2) + "," + Fixed(c.At.Y, 2) : std::string("-");
                line += ' ';
                line += Fixed(c.Confidence, 2);
                if (!c.Found)
                    why +=
                        std::string(why.empty() ? "" : "; ") + geo::CornerNames[k] + ": " + c.Why;
            }
            if (!why.empty()) {
                line += "\t" + why;
                failed = true;
            }
            std::puts(line.c_str());
        } catch (const std::exception& e) {
            // A scan that throws has a message on stderr and no line on stdout, so the lines can
            // be fewer than the scans.
            Say(sheetpick::EscapeControls(scan) + ": " + e.what());
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

// --missing: "missing NAME", "twice NAME FILE FILE", "unreadable FILE WHY",
// tab-separated, in the list's order, then the scans'.
int Missing(const GeorefArgs& a) {
    std::ifstream in(a.Wanted);
    if (!in)
        throw std::runtime_error("cannot read the list of sheets " + a.Wanted);
    std::vector<sheetpick::SheetId> wanted;
    std::string line;
    while (std::getline(in, line)) {
        // getline cuts at the line feed, so a list with Windows line ends leaves a carriage return
        // on the name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        try {  // scale headings ("1 : 100 000") and other text are no names
            const auto sheet = sheetpick::SheetId::Parse(line);
            // A name listed twice is kept once, at its first place, so that a missing sheet is
            // reported once.
            if (std::find(wanted.begin(), wanted.end(), sheet) == wanted.end())
                wanted.push_back(sheet);
        } catch (const std::invalid_argument&) {
        }
    }
    // Holds the first scan of each sheet. The sheet comes from the file name alone; --sheet is not
    // looked at here.
    std::vector<std::pair<sheetpick::SheetId, std::string>> have;
    std::string out;
    for (const auto& scan : a.Scans) {
        try {
            const auto sheet = sheetpick::SheetFromFileName(scan);
            const auto same = std::find_if(have.begin(), have.end(),
                                           [&](const auto& h) { return h.first == sheet; });
            // The later file is not added to the list, so every repeat is paired with the first:
            // files A, B and C of one sheet give "twice" with A and B, then with A and C.
            if (same != have.end()) {
                out += "twice\t";
                sheet.AppendName(out, true);
                out += '\t';
                out += sheetpick::EscapeControls(same->second);
                out += '\t';
                out += sheetpick::EscapeControls(scan);
                out += '\n';
                continue;
            }
            have.emplace_back(sheet, scan);
        } catch (const std::invalid_argument& e) {
            out += "unreadable\t" + sheetpick::EscapeControls(scan) + "\t" + e.what() + "\n";
        }
    }
    // Kept apart from out because these lines are printed first, although they can be worked out
    // only after all scans are known.
    std::string missing;
    for (const auto& sheet : wanted)
        if (std::none_of(have.begin(), have.end(),
                         [&](const auto& h) { return h.first == sheet; })) {
            missing += "missing\t";
            sheet.AppendName(missing, true);
            missing += '\n';
        }
    std::fputs((missing + out).c_str(), stdout);
    // stdout is buffered, so a full disk may show only at the flush, which then gives status 1.
    // Sheets missing or scanned twice do not change the status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// Returns the exit status and turns std::exception failures and usage problems into messages. The
// modes are tried in a fixed order: help, then --missing, then --find-corners, so --missing wins
// when both are given. Only then are scans placed, one by itself or several as a mosaic.
int GeorefRun(int argc, const char* const* argv) {
    GeorefArgs a;
    try {
        a = Parse(argc, argv);
        if (a.Help) {
            std::fputs(Help, stdout);
            return 0;
        }
        if (!a.Wanted.empty())
            return Missing(a);
        if (a.FindOnly)
            return FindOnly(a);
        // A folder that holds one scan comes this way too, and the output is then that scan's own
        // file.
        if (a.Scans.size() == 1) {
            if (!a.Corners.empty())
                ParseCorners(a.Corners);  // a usage error before any work
            return OneScan(a, a.Scans.front(), a.Output, nullptr) ? 0 : 1;
        }
        // A mosaic: each scan beside the VRT, named after its sheet.
        const std::filesystem::path vrt(a.Output);
        // For a bare "out.vrt" the parent path is empty, and the scans' files go to the current
        // folder.
        const std::filesystem::path folder = vrt.has_parent_path() ? vrt.parent_path() : ".";
        std::vector<std::string> placed;
        bool failed = false;
        // Output files are named after the sheet, so a second scan of the same sheet would write
        // over the first one's GeoTIFF. A sheet is noted before its scan is placed, so a repeat is
        // left out even when the first scan then fails.
        std::vector<std::pair<sheetpick::SheetId, std::string>> seen;
        for (const auto& scan : a.Scans) {
            std::string stem;
            try {
                // OneScan reads the name again and gets the same sheet, because Parse refuses
                // --sheet with several scans.
                const auto sheet = sheetpick::SheetFromFileName(scan);
                sheet.AppendName(stem, true);
                const auto same = std::find_if(seen.begin(), seen.end(),
                                               [&](const auto& s) { return s.first == sheet; });
                if (same != seen.end()) {
                    Say(sheetpick::EscapeControls(scan) + ": the same sheet as " +
                        sheetpick::EscapeControls(same->second) + " (" + stem +
                        "); left out of the mosaic");
                    failed = true;
                    continue;
                }
                seen.emplace_back(sheet, scan);
            } catch (const std::invalid_argument& e) {
                Say(sheetpick::EscapeControls(scan) + ": " + e.what());
                failed = true;
                continue;
            }
            // The |= does not skip its right side, so each scan is placed even after an earlier
            // failure, which stays remembered for the exit status.
            failed |= !OneScan(a, scan, (folder / (stem + ".tif")).string(), &placed);
        }
        if (placed.empty()) {
            Say("no scan placed: no mosaic written");
            return 1;
        }
        // placed lists only the scans that succeeded. With one of five failed the mosaic is
        // written from four, and the status is still 1.
        geo::BuildMosaic(placed, a.Output);
        std::printf("%s\tmosaic of %zu sheets\n", a.Output.c_str(), placed.size());
        return failed ? 1 : 0;
    } catch (const UsageProblem& e) {
        Say(e.Text);
        std::fputs(Usage, stderr);
        return 2;
    } catch (const std::exception& e) {
        Say(e.what());
        return 1;
    }
}

}  // namespace cli
