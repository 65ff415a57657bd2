#include "Options.h"

#include <charconv>

#include <algorithm>
#include <string_view>

#include "GisModule.h"
#include "Messages.h"

namespace cli {

const char* const SynopsisText = Marked(
    R"(usage: sheetpick-cli [options] [LAT LON [LAT LON]]
       sheetpick-cli [options] --bounds [NAME...]
       sheetpick-cli [options] --neighbours NAME | --parent NAME | --children NAME
Names the topographic map sheets, 1:1 000 000 to 1:2 000, that hold a point
(two coordinates) or that a segment (four) passes through; one request a line
from the arguments, --input-string, --input-file or standard input.
sheetpick-cli --help tells more.
)");

const char* const HelpText =
    R"help(usage: sheetpick-cli [options] [LAT LON [LAT LON]]
       sheetpick-cli [options] --bounds [NAME...]
       sheetpick-cli [options] --neighbours NAME | --parent NAME | --children NAME

Names the topographic map sheets at seven scales, 1:1 000 000, 1:500 000,
1:200 000, 1:100 000, 1:50 000, 1:25 000 and 1:10 000, that hold a point or
that a segment passes through, such as N-37, N-37-А, N-37-II, N-37-4,
N-37-4-В, N-37-4-В-а and N-37-4-В-а-4, and on request at 1:5 000 and 1:2 000,
such as N-37-4-(256) and N-37-4-(256-и); or, with --bounds, the edges of a
sheet. Sheet names carry no hemisphere: a point south of the equator gets the
names of its mirror image in the north, unless --south-mark is given.
Datums: typed coordinates are in the sheets' datum (SK-42; --sheet-crs) unless
--from names theirs; GIS files are read in their own CRS and moved by PROJ.

Input
  One request a line: two coordinates make a point, four a segment, latitude
  first, separated by blanks or by commas. Blank lines and text after "#" are
  ignored. Requests come from the arguments (joined by blanks), from
  --input-string, from --input-file, or else from standard input.
  A coordinate is written in degrees, minutes and seconds as people write it:
    55°45'30.25"N  55d45'30.25"  55d45'30s  55:45:30.25  55°45.5'  55.758403
    -43.2  N55.75  55°45′30″ с.ш.  37°37' в.д.  43°12'W  55° 45' 30" N
  A hemisphere letter (N S E W, or с.ш. ю.ш. в.д. з.д., also as "с. ш.")
  before or after the number says which coordinate it is, in either order;
  S and W are negative. Letters and degree signs hold the parts of one
  coordinate together: "N55 45.123 E037 37.456", "51 30 N 0 30 W". Bare
  numbers are each a coordinate in degrees (2 a point, 4 a segment: "55 45 37
  37" is a segment, and one longer than 5 degrees is said on standard error
  with how minutes are written: 55°45' 37°37'); a line that could be read two
  ways, such as "55 N 37"
  or "55 45 30 37 37 10", is refused with both readings named. A small s
  right after seconds marks them (55d45'30s). ISO 6709 is read too:
  +55.75+037.62/ or +554500+0373700/. Minutes and seconds must be below 60,
  and only the last part may have decimals. Latitudes run from -90 to 90
  degrees, longitudes from -360 to 360 (west negative, or 0 to 360 east).
  Write decimals with a point: "55,75 37,62" is refused. Files may be UTF-8,
  code page 1251 or UTF-16 with a byte-order mark, with any line ends.

  --input-string "A;B"  requests separated by ";" (may be given again)
  --input-file F        requests from file F, one a line; "-" is standard input.
                        May be given again. A file that GDAL knows as a vector
                        dataset (GPX, KML/KMZ, GeoJSON, Shapefile, GeoPackage,
                        FlatGeobuf, CSV with lat/lon, y/x or WKT columns...) is
                        read as features: each feature a result of its own,
                        with its layer and id. Points are points, each line
                        string a route traced leg by leg, polygons areas.
                        A local .zip or .kmz is read through GDAL's zip
                        support, up to 1 GiB unpacked; a file that is neither
                        GIS nor text, or that GDAL knows but cannot read, is
                        refused in one line. With several files each result
                        names its file (json "file", a csv column, a layer
                        field, a line "# FILE" before echoed text)
  -w                    longitude first, then latitude
  --arcsec              plain numbers of arc-seconds (1 degree = 3600),
                        handed to the sheet index unchanged
  --layer NAME          read only this layer of GIS files (may be given again)
  --id-field NAME       the attribute that names a feature (default: "name"
                        where a layer has it, else the feature id)
  --bbox BOX            an area: BOX is four values, its SOUTH WEST NORTH EAST
                        edges, as four arguments, one quoted argument or a
                        comma list (55,37,56,38), never taking an option that
                        follows (may be given again); an east edge west of
                        the west one runs across 180 degrees. Areas (boxes and
                        polygons) choose every sheet whose inside has a common
                        part of positive area with theirs: holes are honoured,
                        and a sheet that only touches the area along an edge
                        or at a corner is not chosen. Their edges are straight
                        in longitude and latitude
  --gk                  Gauss-Kruger coordinates of SK-42 in metres: x (the
                        northing) then y (the easting with the zone number in
                        its millions, as surveyors write it: 6181234.50
                        7412345.60 lies in zone 7), two numbers for a point,
                        four for a segment; zone n is EPSG:28400+n, zones 2 to
                        32. A zone is taken past its edges wherever its
                        projection converts (surveys keep whole regions in one
                        zone); a point more than 30' of longitude past the
                        zone's edge is noted once on standard error

Datums (through PROJ, which picks the best transformation on this machine)
  --sheet-crs CRS       the sheets' datum, a geographic CRS (default EPSG:4284)
  --from CRS            the CRS of typed coordinates and --bbox, and of GIS
                        layers that state none: EPSG:4326 or WGS84, EPSG:7683,
                        WKT, a PROJ string, a .prj file, or a projected CRS
                        such as EPSG:28407, whose lines then hold two (or
                        four) plain numbers in its own axis order. Typed
                        degrees are latitude first whatever the CRS's own
                        axis order
  --to CRS              the CRS of written layers (default: the sheets' datum)
  --verbose             say on standard error, once, which operation PROJ
                        uses and its accuracy
  -q, --quiet           say nothing on standard error but errors: no notes,
                        no hints, no progress bar
  A CRS that cannot be used is a bad option (status 2). A coordinate outside
  the area of use of every transformation that shifts the datum is an error;
  on one datum (SK-42 and its Gauss-Kruger zones) no area of use applies, and
  a point past a zone's edge by more than its overlap of 30' is noted once.
  A transformation PROJ can only guess (no datum shift known: a "ballpark"
  one, off by up to hundreds of metres) is noted once on standard error, as
  is a GIS layer that states no CRS (taken as the sheets' datum; --from names
  the right one).

Modes
  (default)             every line is a request of its own, with a result of
                        its own; reads and writes as it goes, in constant memory
  --union               all lines make one choice, listed once at the end
  --path                the lines are the vertices of one route, one point a
                        line; every leg between consecutive vertices is traced
  --bounds [NAME...]    the scale and the south, west, north and east edges of
                        each sheet named in the arguments or on the input (one
                        or more names a line, apart by blanks or commas);
                        A and a may stand for А and а, lowercase is read
                        (n-37-4-в-a-4, N-37-ii), a Cyrillic look-alike of the
                        row letter too (М-38), and any dash or minus sign
                        between the parts. A Latin B is refused: it is В by
                        its look but Б as transliterated.
                        The edges are those north of the equator; the sheet of
                        the same name in the south has them mirrored, and a
                        name with the southern mark (see below) gets those.
                        Joined names of sheets as issued are read too: a part
                        after a comma that begins no name of its own (a row
                        letter and a dash) goes on with the name before it
  --sphere              trace segments along the great circle
  --plane               trace them as straight lines in longitude and latitude
                        (the default)
  A segment or a leg of a route that crosses the equator is split there and
  each part traced in its own hemisphere: in the plane where the straight line
  in longitude and latitude crosses it, on the sphere where the great circle
  does. A point exactly at 90 degrees also gets the sheet of row W north of the
  pole, which has no height there: it is listed, but not drawn by csv or
  geojson.
  --scale LIST          only these scales, e.g. 1:100000,1:10000 or 100k,10k
                        (1M 500k 200k 100k 50k 25k 10k 5k 2k); lists keep
                        their order. 5k and 2k are shown only when asked for.
                        A 1:100 000 sheet holds 16 x 16 sheets of 1:5 000,
                        numbered (1) to (256) from the north-west; each of
                        those 3 x 3 of 1:2 000, lettered а to и. A segment's
                        sheets at these scales are those it meets inside the
                        1:10 000 sheets chosen for it, edges and corners
                        included
  --neighbours NAME     the eight sheets around the sheet NAME, in the order
                        north-west, north, north-east, west, east, south-west,
                        south, south-east, across every edge: of its parent,
                        of its 1:1 000 000 sheet, of zones 60 and 1 at the
                        180th meridian, of the equator into the southern
                        sheets; none beyond the pole, so fewer there
  --parent NAME         the sheet that holds NAME, at the next coarser scale
                        or at each scale of --scale
  --children NAME       the sheets inside NAME at each scale of --scale (which
                        it needs), in the order of the lists
  These three read no requests and answer in every format, edges and drawing
  included; NAME may carry the southern mark. --issued joins the parents and
  children as they are printed; it does not go with --neighbours.

Sheets as issued and the southern mark
  --issued              name sheets as they are printed: from 60 to 76
                        degrees (north and south) two sheets joined along the
                        parallel, from 76 degrees to the pole four (1:200 000
                        three): "P-47, 48", "T-45-А, Б, 46-А, Б",
                        "T-47-I, II, III", "T-47-12-А-а-1, 2, б-1, 2". A group
                        starts at an odd zone, at zone 4k+1 for fours, at the
                        first sheet of a row of its parent (fours: of two
                        neighbouring parents that form a pair), 1:200 000
                        threes at I or IV, 1:100 000 fours at the 1st, 5th or
                        9th sheet of a row. Each issued sheet is listed once,
                        where its first single sheet would be. No published
                        rule covers 84 to 88 degrees: the fours go on to the
                        pole. Nor does one join 1:5 000 and 1:2 000 sheets:
                        they stay single
  --south-mark          a sheet south of the equator carries " (Ю.П.)" after
                        its name in every output, so that a northern and a
                        southern sheet of one name stay apart in one list (the
                        southern right after the northern); csv and geojson
                        draw each in its own hemisphere. Without it the tool
                        writes names as the desktop program and the sheets'
                        own margins do (I-56-75); the Python module, the QGIS
                        plugin, the web page and the database mark southern
                        sheets by default (I-56-75 (Ю.П.)), as their lists
                        hold both hemispheres
  --bounds reads joined names, with or without the spaces, and gives the
  joined sheet's edges; and it reads the southern mark, also written "(ЮП)"
  or "(ю.п.)", with or without a space before it, and gives the southern
  sheet's edges.

Output
  --format text         (default) for each scale its title, such as
                        "1 : 10 000", then its names, one a line, with a blank
                        line between scales and between results; with a single
                        scale the names alone, one a line
  --echo                with --format text: each result begins with the
                        line "# line N: REQUEST" (N counts the input lines
                        from 1), and results are parted by a blank line even
                        with a single scale; for --union and --path the line
                        is "# union of K lines" or "# path of K vertices"
  --format json         one JSON object a line per result: "input", "line"
                        (its line number) and the lists "1:1000000" ...
                        "1:10000" ("union" or "path": the number of lines
                        taken, for those modes, with "line" the last line read)
  --format csv          scale,name,south,west,north,east,line,input: edges in
                        decimal degrees, then the number and the text of the
                        input line the row answers (for --union and --path the
                        last line read and an empty text); a header line first;
                        edges in the input's hemisphere, as for geojson
  --format geojson      a FeatureCollection: a Polygon per sheet (name, scale,
                        line, input as for csv), and the input point or line
                        (input, line), in WGS 84 longitude-latitude degrees; sheets
                        are drawn in the input's hemisphere (the input line
                        itself is drawn straight, also with --sphere)
  --output-file F       write to F instead of standard output; "-" is
                        standard output. A GIS extension (gpkg, shp, kml,
                        kmz, geojson, fgb, csv, gml, sqlite, tab, dxf, gpx,
                        xlsx, ods, gdb) writes layers through GDAL/OGR:
                        "sheets" (a polygon per sheet with name, scale
                        "1:10000", denominator, southern, south, west, north,
                        east in degrees of the sheets' datum, file, layer, id,
                        line; a shapefile's denominator is "denom") and
                        "input"; a format of one layer a file puts the input
                        beside it (F_input). Each format is shaped as it can
                        take the layers: shapefiles declare UTF-8 (or, with
                        --encoding cp1251, CP1251) in a .cpg; MapInfo tables
                        are code page 1251; formats without 64-bit integers
                        get line as Real; GPX holds the sheets as routes, the
                        input as waypoints and tracks; DXF the sheets'
                        outlines named by text labels; a .gdb a layer per
                        geometry kind; XLSX and ODS the attributes alone.
                        GeoJSON, GPX and KML are always WGS 84, and so is
                        --format geojson, to a file or to standard output
                        (RFC 7946). A sheet's outline stays within 0.1 m of
                        its true edges in the CRS written, and in longitude
                        and latitude has a vertex every minute, so that it
                        can be reprojected by its vertices alone. Edges of
                        input in a projected CRS are straight in that CRS,
                        those in longitude and latitude straight there
  --append              add the layers to a GeoPackage that is there (a
                        copy is written and put in place once whole), to the
                        layers of the same name if it has them; the
                        GeoPackage is locked meanwhile, so that another
                        --append to it waits and adds to the result
  --output-layer NAME   the sheets' layer name (the input's is NAME_input),
                        as ogr2ogr's -nln
  Any other --format value is the name of a GDAL vector driver (GPKG,
  "ESRI Shapefile", LIBKML, FlatGeobuf...) that writes the layers of
  --output-file. Layers are written as the sheets come; a symbolic link is
  followed, a device or FIFO gets a one-file format (GPKG, KML, GPX...)
  copied in once whole, and an output file that is one of the input files is
  refused (status 2).
  --force               write a result of more than 10 000 000 sheets
  --georef SCAN         place scanned sheets on the ground from their names:
                        a Cloud Optimized GeoTIFF cut along the sheet's frame,
                        or a mosaic of several (sheetpick-cli --georef SCAN
                        --help tells how)
  --jobs N              name the lines of a file on N threads (default: every
                        core for a file of 32 MB or more, one below); the
                        output is the same, byte for byte, in input order
  -j N                  the same as --jobs N
  Large areas: before the work an area of 100 000 sheets or more is counted
  exactly and the count said on standard error ("bbox/41 19 82 180: 91 252
  224 sheets to write"); a result past 10 000 000 sheets is refused, with the
  count, unless --force is given. A large area in a result of its own (not
  --union, not --export) is written as it is swept, a row of four
  1:1 000 000 zones at a time, in constant memory, with a progress bar on
  standard error when that is a terminal the answers do not go to.
  --encoding cp1251     sheet names in code page 1251 (default utf-8), for
                        text and csv, shapefiles (declared in their .cpg) and
                        the --export list; refused with json, geojson and
                        layer formats that are UTF-8 by definition
  --export F            also write the composed list of every sheet chosen in
                        the run to F, as the desktop program's file command
                        does: code page 1251, lines ended by CR LF, a title
                        block per scale and a closing "end"
  --no-titles           with --export: the names only
  Both files are checked before the first line is read: one that cannot be
  made is reported at once, naming the option and the path. A regular file is
  written under a temporary name in its own folder (symbolic links followed)
  and renamed over the earlier one at the end, keeping its mode and, where
  allowed, its owner and group; a failed or interrupted run (SIGINT, SIGTERM,
  SIGHUP, SIGPIPE) leaves the earlier file as it was and no temporary file. A
  device, a FIFO or the file standard output goes to (/dev/stdout) is written
  in place. Answers are written out whenever the input has nothing more ready,
  so a pipe or a terminal sees each one at once. Edges of the top row W, which
  runs from 88 degrees past the pole, are shown at most 90 degrees north.

Errors
  A line that cannot be read or traced gives "ERROR: line N: "input": why" in
  place of its result, and a feature that cannot be taken (a layer that does
  not exist, an empty or self-crossing geometry, more than 10 000 000
  vertices, a place outside the transformation's area) "ERROR: why", naming
  the file, layer and feature (in JSON an object with "error"; with csv,
  geojson and layers through OGR on standard error), and the run goes on. An
  --export file that cannot be made is reported before the first line and the
  run goes on without it; an --output-file that cannot be made ends the run at
  once. Layers through OGR are written beside the file and renamed over it
  once whole: a failed write leaves an earlier file as it was. An input file
  that cannot be read at all (one GDAL refuses, an empty GIS file, neither GIS
  nor text) writes no file: the earlier --output-file and --export are kept.
  An output that is an input, or a file read with it (a shapefile's .dbf,
  its .shx or .prj, a file of a folder input, or one the output's layers
  would write beside it), and --export naming the --output-file are refused
  as bad options.
  Exit status: 0 all went well, 1 some line failed or a file could not be read
  or written, 2 a bad option (the synopsis goes to standard error); ended by a
  signal, the status of that signal.

Other
  --name=value is the same as --name value; after "--" every argument is a
  request (or a name), even one that starts with "-".
  -h                    the synopsis
  --help                this text
  --version             the version

Examples
  sheetpick-cli "55°45'N 37°37'E"
  sheetpick-cli --scale 10k --input-string "55.75 37.62;55.76 37.64"
  sheetpick-cli --format json < points.txt > sheets.jsonl
  sheetpick-cli --path --sphere --scale 100k --input-file route.txt
  sheetpick-cli --union --export list.txt --input-file sites.txt
  sheetpick-cli --bounds N-37-4-В-а-4 M-38-XII
  sheetpick-cli --scale 10k,5k,2k "55°45'20\"N 37°37'10\"E"
  sheetpick-cli --issued --scale 1M,100k "70.5 100.2"
  sheetpick-cli --bounds "T-45-А, Б, 46-А, Б" "N-37-4-(256-и) (Ю.П.)"
  sheetpick-cli --format geojson --neighbours A-37-133 --south-mark
  sheetpick-cli --children N-37-4-В --scale 10k
  sheetpick-cli --format geojson --bounds N-37-4-В-а-4 > sheet.geojson
  sheetpick-cli --scale 10k --input-file walk.gpx --output-file sheets.gpkg
  sheetpick-cli --scale 25k --input-file field.kml
  sheetpick-cli --from EPSG:28407 --scale 10k --input-file marks.txt
  sheetpick-cli --scale 10k --input-file plots.shp --append --output-layer plots \
                --output-file project.gpkg
)help";

namespace {

bool IsNumberLike(std::string_view arg) {
    return arg.size() >= 2 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    int modes = 0;
    bool formatGiven = false;
    bool noTitles = false;
    bool onlyArguments = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (onlyArguments || arg.empty() || arg[0] != '-' || arg == "-" || IsNumberLike(arg)) {
            options.Arguments.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyArguments = true;
            continue;
        }
        // --name=value and --name value
        std::string_view name = arg, inlineValue;
        bool hasInline = false;
        if (const size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
        }
        const auto value = [&]() -> std::string {
            if (hasInline)
                return std::string(inlineValue);
            if (i + 1 >= argc)
                throw UsageError(std::string(name) + " needs a value");
            return argv[++i];
        };
        const auto flag = [&] {
            if (hasInline)
                throw UsageError(std::string(name) + " takes no value");
        };

        if (name == "-h") {
            options.Synopsis = true;
        } else if (name == "--help") {
            flag();
            options.Help = true;
        } else if (name == "--version") {
            flag();
            options.Version = true;
        } else if (name == "-w") {
            options.Reader.LongitudeFirst = true;
        } else if (name == "--arcsec") {
            flag();
            options.Reader.ArcSeconds = true;
        } else if (name == "--neighbours" || name == "--parent" || name == "--children") {
            ++modes;
            options.Mode = name == "--neighbours" ? RunMode::Neighbours
                           : name == "--parent"   ? RunMode::Parent
                                                  : RunMode::Children;
            options.SheetName = value();
        } else if (name == "--gk") {
            flag();
            options.GaussKruger = true;
        } else if (name == "--issued") {
            flag();
            options.Issued = true;
        } else if (name == "--south-mark") {
            flag();
            options.SouthMark = true;
        } else if (name == "--union" || name == "--path" || name == "--bounds") {
            flag();
            ++modes;
            options.Mode = name == "--union"  ? RunMode::Union
                           : name == "--path" ? RunMode::Path
                                              : RunMode::Bounds;
        } else if (name == "--sphere" || name == "--plane") {
            flag();
            options.Sphere = name == "--sphere";
        } else if (name == "--scale") {
            try {
                options.Scales = sheetpick::ReadScaleSet(value());
                options.ScalesGiven = true;
            } catch (const std::invalid_argument& e) {
                throw UsageError(std::string("--scale: ") + e.what());
            }
        } else if (name == "--format") {
            const std::string format = value();
            formatGiven = true;
            options.LayerDriver.clear();
            if (format == "text")
                options.Format = OutputFormat::Text;
            else if (format == "json")
                options.Format = OutputFormat::Json;
            else if (format == "csv")
                options.Format = OutputFormat::Csv;
            else if (format == "geojson")
                options.Format = OutputFormat::GeoJson;
            else if (!format.empty() && IsLayerFormat(format))
                options.LayerDriver = format;
            else
                throw UsageError("--format " + format +
                                 ": use text, json, csv, geojson or the name of a GDAL vector "
                                 "driver that writes files, such as GPKG or \"ESRI Shapefile\"");
        } else if (name == "--encoding") {
            const std::string encoding = value();
            if (encoding == "utf-8" || encoding == "utf8" || encoding == "UTF-8")
                options.TextEncoding = Encoding::Utf8;
            else if (encoding == "cp1251" || encoding == "windows-1251" || encoding == "CP1251")
                options.TextEncoding = Encoding::Cp1251;
            else
                throw UsageError("--encoding " + encoding + ": use utf-8 or cp1251");
        } else if (name == "--input-string") {
            options.InputStrings.push_back(value());
        } else if (name == "--input-file") {
            options.InputFiles.push_back(value());
            if (options.InputFiles.back().empty())
                throw UsageError("--input-file needs a file name");
            options.HasInputFile = true;
        } else if (name == "--layer") {
            options.Layers.push_back(value());
        } else if (name == "--id-field") {
            options.IdField = value();
        } else if (name == "--bbox") {
            // Four arguments, one argument of four values apart by blanks, or
            // a comma list; the arguments that follow are taken up to four
            // values, and never one that is an option.
            std::vector<std::string> edges;
            const auto take = [&edges](std::string_view text) {
                std::vector<std::string> parts;
                const bool commas = text.find(',') != std::string_view::npos;
                std::string part;
                for (const char c : std::string(text) + (commas ? "," : " ")) {
                    if (c == ',' || (!commas && (c == ' ' || c == '\t'))) {
                        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
                            part.pop_back();
                        if (!part.empty())
                            parts.push_back(part);
                        part.clear();
                    } else if (!part.empty() || (c != ' ' && c != '\t')) {
                        part += c;
                    }
                }
                if (commas || parts.size() == 4)
                    edges.insert(edges.end(), parts.begin(), parts.end());
                else
                    edges.emplace_back(text);  // one edge, "55° 45'" say
            };
            if (hasInline)
                take(inlineValue);
            while (!hasInline && edges.size() < 4 && i + 1 < argc) {
                const std::string_view next = argv[i + 1];
                if (next.starts_with('-') && !IsNumberLike(next))
                    break;
                take(argv[++i]);
            }
            if (edges.size() != 4)
                throw UsageError(
                    "--bbox takes four values, SOUTH WEST NORTH EAST: four "
                    "arguments, one quoted argument or a comma list (--bbox "
                    "55,37,56,38); " +
                    std::to_string(edges.size()) + " given before the next option");
            options.Boxes.push_back({edges[0], edges[1], edges[2], edges[3]});
        } else if (name == "--from" || name == "--sheet-crs" || name == "--to") {
            std::string crs = value();
            if (crs.empty())
                throw UsageError(std::string(name) + " needs a CRS, such as EPSG:4326");
            (name == "--from" ? options.FromCrs
             : name == "--to" ? options.ToCrs
                              : options.SheetCrs) = std::move(crs);
        } else if (name == "--verbose") {
            flag();
            options.Verbose = true;
        } else if (name == "-q" || name == "--quiet") {
            flag();
            options.Quiet = true;
        } else if (name == "--output-file") {
            options.OutputFile = value();
            if (options.OutputFile.empty())
                throw UsageError("--output-file needs a file name");
        } else if (name == "--export") {
            options.ExportFile = value();
            if (options.ExportFile.empty())
                throw UsageError("--export needs a file name");
        } else if (name == "--append") {
            flag();
            options.Append = true;
        } else if (name == "--output-layer") {
            options.OutputLayer = value();
            if (options.OutputLayer.empty())
                throw UsageError("--output-layer needs a layer name");
        } else if (name == "--force") {
            flag();
            options.Force = true;
        } else if (name == "-j" || name == "--jobs" || name.starts_with("-j")) {
            const std::string count =
                name.size() > 2 && name[1] == 'j' ? std::string(name.substr(2)) : value();
            unsigned jobs = 0;
            const auto [end, error] =
                std::from_chars(count.data(), count.data() + count.size(), jobs);
            if (error != std::errc() || end != count.data() + count.size() || jobs == 0 ||
                jobs > 1024)
                throw UsageError(
                    std::string(name.substr(0, 2) == "-j" && name.size() > 2 ? "-j" : name) +
                    " takes a number of threads, 1 to 1024; \"" + count + "\" is none");
            options.Jobs = jobs;
        } else if (name == "--echo") {
            flag();
            options.Echo = true;
        } else if (name == "--no-titles") {
            flag();
            noTitles = true;
        } else {
            throw UsageError("unknown option " + std::string(arg));
        }
    }

    if (options.Quiet && options.Verbose)
        throw UsageError(Tr("--quiet and --verbose do not go together"));
    if (modes > 1)
        throw UsageError(
            "choose one of --union, --path, --bounds, --neighbours, --parent and --children");
    if (options.GaussKruger && (!options.FromCrs.empty() || !options.Boxes.empty()))
        throw UsageError(
            "--gk names its own zone system for each line; it does not go with "
            "--from or --bbox");
    if (options.GaussKruger && (options.Reader.ArcSeconds || options.Reader.LongitudeFirst))
        throw UsageError("--gk reads x and y in metres; it does not go with --arcsec or -w");
    const bool aboutOneSheet = options.Mode == RunMode::Neighbours ||
                               options.Mode == RunMode::Parent || options.Mode == RunMode::Children;
    if (options.GaussKruger && (aboutOneSheet || options.Mode == RunMode::Bounds))
        throw UsageError(
            "--gk reads requests; it does not go with --bounds, --neighbours, "
            "--parent or --children");
    if (aboutOneSheet) {
        if (!options.Arguments.empty() || !options.InputStrings.empty() || options.HasInputFile)
            throw UsageError(
                "--neighbours, --parent and --children take the sheet as their "
                "value and read no requests");
        if (!options.ExportFile.empty())
            throw UsageError(
                "--export lists chosen sheets; it does not go with --neighbours, "
                "--parent or --children");
        if (options.Mode == RunMode::Neighbours && options.ScalesGiven)
            throw UsageError(
                "--neighbours gives sheets of the sheet's own scale; --scale does "
                "not go with it");
        if (options.Mode == RunMode::Neighbours && options.Issued)
            throw UsageError(
                "--neighbours names the single sheets around a single sheet; "
                "--issued does not go with it");
        if (!options.Boxes.empty())
            throw UsageError(
                "--neighbours, --parent and --children answer about the named "
                "sheet alone; --bbox does not go with them");
        if (options.Mode == RunMode::Children && !options.ScalesGiven)
            throw UsageError("--children needs --scale: the scale of the sheets wanted");
    }
    if (!formatGiven && !options.OutputFile.empty() && options.OutputFile != "-")
        options.LayerDriver = LayerDriverFor(options.OutputFile);
    if (!options.LayerDriver.empty()) {
        if (options.OutputFile.empty() || options.OutputFile == "-")
            throw UsageError("--format " + options.LayerDriver +
                             " writes layers to a file: give --output-file");
        if (options.Echo)
            throw UsageError("--echo goes with --format text");
    } else if (options.Append || !options.OutputLayer.empty()) {
        throw UsageError(
            "--append and --output-layer go with layers through OGR: an "
            "--output-file such as sheets.gpkg");
    }
    if (!options.Boxes.empty() &&
        (options.Mode == RunMode::Bounds || options.Mode == RunMode::Path))
        throw UsageError("--bbox does not go with --bounds or --path");
    const int sources = (options.Arguments.empty() ? 0 : 1) +
                        (options.InputStrings.empty() ? 0 : 1) + (options.HasInputFile ? 1 : 0);
    if (std::count(options.InputFiles.begin(), options.InputFiles.end(), "-") > 1)
        throw UsageError("standard input (-) can be read once");
    if (sources > 1)
        throw UsageError("take requests from one place: arguments, --input-string or --input-file");
    if (noTitles && options.ExportFile.empty())
        throw UsageError("--no-titles goes with --export");
    options.ExportTitles = !noTitles;
    if (options.TextEncoding == Encoding::Cp1251 &&
        (options.Format == OutputFormat::Json || options.Format == OutputFormat::GeoJson))
        throw UsageError(
            "--encoding cp1251 does not go with --format json or geojson: JSON is "
            "UTF-8 by definition");
    if (options.Echo && options.Format != OutputFormat::Text)
        throw UsageError(
            "--echo goes with --format text; the other formats carry the line "
            "and the input in every result");
    if (options.Mode == RunMode::Bounds && !options.ExportFile.empty())
        throw UsageError("--export lists chosen sheets; it does not go with --bounds");
    return options;
}

}  // namespace cli
