// sheetpick-cli at the edges of GIS work: Gauss-Kruger zones past their
// edges, CRSs in every form, layers of every writable driver, special and
// linked output files, signals, huge areas, typing traps and zipped inputs.
// Fixtures are made here by GDAL's own tools (ogr2ogr), mknod, mkfifo and
// signals; answers are checked against PROJ's cs2cs, GDAL's gdaltransform,
// sheets worked out by hand and layers read back by GDAL.
#include <sys/sysmacros.h>

#include <thread>

#include "../geo/GdalFixtures.h"
#include "CliFixture.h"
#include "SheetId.h"

namespace cli_test {
namespace {

class CliGisEdge : public CliEndToEnd {
protected:
    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // Runs a shell command in Dir (ogr2ogr, cs2cs...); its status.
    int Shell(const std::string& command) const {
        return std::system(("cd '" + Dir.string() + "' && " + command).c_str());
    }

    // The sheet of `scale` holding a point given in degrees.
    static std::string SheetAt(int scale, double lat, double lon) {
        return Utf8FromCp1251(SheetId::Containing(scale, lat * 3600, lon * 3600).Name());
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

// Zones are used past their edges: parcels at Mozhaisk (35.9..36.1 degrees
// east) kept in zone 7, and points just past 42 degrees east, are taken
// without a word; a point past the zone's overlap of 30' is taken with one
// notice a run.
TEST_F(CliGisEdge, TakesGaussKrugerZonesPastTheirEdges) {
    WriteFile(
        Dir / "parcels.csv",
        "name,wkt\nfield,\"POLYGON ((35.9 55.5,36.1 55.5,36.1 55.6,35.9 55.6,35.9 55.5))\"\n");
    ASSERT_EQ(Shell("ogr2ogr -s_srs EPSG:4284 -t_srs EPSG:28407 -oo GEOM_POSSIBLE_NAMES=wkt "
                    "parcels.shp parcels.csv"),
              0);
    const Outcome parcels = Run({"--scale", "1M,100k", "--input-file", "parcels.shp"});
    ASSERT_EQ(parcels.Status, 0) << parcels.Out << parcels.Err;
    EXPECT_EQ(parcels.Err, "");
    EXPECT_EQ(parcels.Out, "# parcels: field\n1 : 1 000 000\nN-36\nN-37\n\n1 : 100 000\n" +
                               SheetAt(3, 55.55, 35.95) + "\n" + SheetAt(3, 55.55, 36.05) + "\n");

    // 42.01 and 42.4 degrees east in zone 7 (inside the overlap), then 43.51
    // and 44.01 (past it), by cs2cs's metres.
    std::string lines;
    for (const double lon : {42.01, 42.4, 43.51, 44.01}) {
        const auto metres = fixtures::RunForNumbers("echo '55.77 " + std::to_string(lon) +
                                                    "' | cs2cs -d 4 EPSG:4284 EPSG:28407");
        ASSERT_GE(metres.size(), 2u);
        char line[64];
        std::snprintf(line, sizeof line, "%.4f %.4f\n", metres[0], metres[1]);
        lines += line;
    }
    for (const char* option : {"--from", "--gk"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{"--scale", "10k"};
        if (std::string(option) == "--from")
            args.insert(args.end(), {"--from", "EPSG:28407"});
        else
            args.push_back("--gk");
        const Outcome run = Run(args, lines);
        ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
        EXPECT_EQ(run.Out, SheetAt(6, 55.77, 42.01) + "\n" + SheetAt(6, 55.77, 42.4) + "\n" +
                               SheetAt(6, 55.77, 43.51) + "\n" + SheetAt(6, 55.77, 44.01) + "\n");
        EXPECT_EQ(Count(run.Err, "past its overlap of 30'"), 1u) << run.Err;
        EXPECT_NE(run.Err.find("longitude 43.51°E lies 1.51° east of the zone of Pulkovo 1942 / "
                               "Gauss-Kruger zone 7 (36°E to 42°E)"),
                  std::string::npos)
            << run.Err;
    }

    // A decimal comma, read as a separator, gets a word about it.
    const Outcome comma = Run({"--gk", "6183913,5 7413757,6"});
    EXPECT_EQ(comma.Status, 1);
    EXPECT_NE(comma.Out.find("names zone 0"), std::string::npos) << comma.Out;
    EXPECT_NE(comma.Out.find("decimals are written with a point"), std::string::npos) << comma.Out;
}

// Typed coordinates are latitude first in every form of a geographic CRS:
// an EPSG code, WKT, a PROJ string with +towgs84 (a bound CRS) and a .prj
// file; the answers agree with PROJ's and GDAL's own tools. A CRS that cannot
// be used is a usage error.
TEST_F(CliGisEdge, ReadsTypedLatitudeFirstInEveryFormOfACrs) {
    const std::string towgs84 =
        "+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +no_defs";
    ASSERT_EQ(Shell("projinfo -q -o WKT1_GDAL EPSG:4326 | tr -d '\\n' > wgs84.wkt"), 0);
    WriteFile(Dir / "one.csv", "name,wkt\np,POINT (37 55)\n");
    ASSERT_EQ(Shell("ogr2ogr -a_srs EPSG:4326 -oo GEOM_POSSIBLE_NAMES=wkt one.shp one.csv"), 0);
    const auto byCs2cs =
        fixtures::RunForNumbers("echo '55.77 37.624' | cs2cs -d 10 EPSG:4326 EPSG:4284");
    const auto byGdal = fixtures::RunForNumbers("echo '37.624 55.77' | gdaltransform -s_srs '" +
                                                towgs84 + "' -t_srs EPSG:4284 -output_xy");
    ASSERT_GE(byCs2cs.size(), 2u);
    ASSERT_GE(byGdal.size(), 2u);
    const std::string wgs = SheetAt(6, byCs2cs[0], byCs2cs[1]);
    const struct {
        std::string Crs, Sheet;
    } cases[] = {
        {"EPSG:4326", wgs}, {ReadFile(Dir / "wgs84.wkt"), wgs},          {"wgs84.wkt", wgs},
        {"one.prj", wgs},   {towgs84, SheetAt(6, byGdal[1], byGdal[0])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Crs);
        const Outcome run = Run({"--scale", "10k", "--from", c.Crs, "55.77 37.624"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Sheet + "\n");
    }
    EXPECT_EQ(SheetAt(6, byGdal[1], byGdal[0]), "N-37-4-В-а-4");

    for (const char* bad : {"EPSG:999999", "no-such.prj", "+proj=nonsense"}) {
        SCOPED_TRACE(bad);
        const Outcome run = Run({"--from", bad, "55 37"});
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("unknown CRS"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("usage:"), std::string::npos) << run.Err;
    }
}

// Every usual writable format takes the sheets as ogr2ogr would take them
// (64-bit fields as Real for MapInfo, DXF outlines named by labels, GPX
// routes, spreadsheets of attributes, a layer per geometry kind in a .gdb),
// and every one gives the Cyrillic names back as written; shapefiles declare
// their code page in a .cpg, UTF-8 or, on request, 1251.
TEST_F(CliGisEdge, WritesEveryUsualFormatWithItsCyrillicNames) {
    const std::vector<std::string> names = {SheetAt(6, 55.77, 37.624), SheetAt(6, 55.69, 37.45)};
    ASSERT_EQ(names[0], "N-37-4-В-а-4");
    const struct {
        const char* Driver;
        const char* File;
        const char* Layer;  // where the sheets are read back; "": the first
    } cases[] = {
        {"MapInfo File", "s.tab", ""},   {"DXF", "s.dxf", ""},
        {"XLSX", "s.xlsx", "sheets"},    {"OpenFileGDB", "s.gdb", "sheets"},
        {"GPX", "s.gpx", "routes"},      {"KML", "s.kml", "sheets"},
        {"FlatGeobuf", "s.fgb", ""},     {"GPKG", "s.gpkg", "sheets"},
        {"ESRI Shapefile", "s.shp", ""}, {"CSV", "s.csv", ""},
        {"GeoJSON", "s.geojson", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Driver);
        const Outcome run = Run({"--format", c.Driver, "--scale", "10k", "--output-file", c.File,
                                 "--input-string", "55.77 37.624;55.69 37.45"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        auto ds = fixtures::Open(Path(c.File));
        ASSERT_TRUE(ds);
        OGRLayer* layer = *c.Layer ? ds->GetLayerByName(c.Layer) : ds->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        const bool dxf = std::string(c.Driver) == "DXF";
        std::vector<std::string> read;
        for (auto& f : *layer)  // DXF: the sheets' labels
            if (!dxf || (f->GetGeometryRef()->getGeometryType() == wkbPoint &&
                         std::string(f->GetFieldAsString("Layer")) == "sheets"))
                read.push_back(f->GetFieldAsString(dxf ? "Text" : "name"));
        EXPECT_EQ(read, names);
    }
    // Nothing of the writing is left beside the files: no scratch folder and
    // no driver's scratch copy.
    for (const auto& entry : std::filesystem::directory_iterator(Dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with('.') || name.ends_with(".tmp")) << name;
    }
    EXPECT_EQ(ReadFile(Dir / "s.cpg"), "UTF-8");
    // Every attribute kept, a shapefile's under the short names of the record.
    auto shp = fixtures::Open(Path("s.shp"));
    for (auto& f : *shp->GetLayer(0))
        EXPECT_EQ(f->GetFieldAsInteger("denom"), 10000);
    EXPECT_NE(ReadFile(Dir / "s.tab").find("WindowsCyrillic"), std::string::npos);
    auto gdb = fixtures::Open(Path("s.gdb"));
    const OGRFeatureDefn* gdbSheets = gdb->GetLayerByName("sheets")->GetLayerDefn();
    EXPECT_EQ(gdbSheets->GetFieldDefn(gdbSheets->GetFieldIndex("line"))->GetType(), OFTReal);
    EXPECT_EQ(gdb->GetLayerByName("input")->GetFeatureCount(), 2);

    const Outcome cp1251 =
        Run({"--encoding", "cp1251", "--scale", "10k", "--output-file", "w.shp", "55.77 37.624"});
    ASSERT_EQ(cp1251.Status, 0) << cp1251.Err;
    EXPECT_EQ(ReadFile(Dir / "w.cpg"), "CP1251");
    EXPECT_NE(ReadFile(Dir / "w.dbf").find("N-37-4-\xC2-\xE0-4"), std::string::npos);
    auto cyrillic = fixtures::Open(Path("w.shp"));
    std::unique_ptr<OGRFeature> first(cyrillic->GetLayer(0)->GetFeature(0));
    EXPECT_EQ(first->GetFieldAsString("name"), names[0]);
    // An input's Cyrillic name, in its attributes, comes back the same way.
    WriteFile(Dir / "plots.geojson",
              R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
              R"("properties":{"name":"Участок №1 Ёлки"},)"
              R"("geometry":{"type":"Point","coordinates":[37.624,55.77]}}]})");
    const Outcome plots = Run({"--encoding", "cp1251", "--scale", "10k", "--input-file",
                               "plots.geojson", "--output-file", "plots.shp"});
    ASSERT_EQ(plots.Status, 0) << plots.Err;
    auto plotsRead = fixtures::Open(Path("plots.shp"));
    std::unique_ptr<OGRFeature> plot(plotsRead->GetLayer(0)->GetFeature(0));
    EXPECT_EQ(plot->GetFieldAsString("id"), std::string("Участок №1 Ёлки"));
    EXPECT_NE(ReadFile(Dir / "plots.dbf")
                  .find("\xD3\xF7\xE0\xF1\xF2\xEE\xEA \xB9"
                        "1 \xA8\xEB\xEA\xE8"),
              std::string::npos);
    const Outcome utf8Only =
        Run({"--encoding", "cp1251", "--output-file", "w.gpkg", "55.77 37.624"});
    EXPECT_EQ(utf8Only.Status, 2);  // options that do not go together
    EXPECT_NE(utf8Only.Err.find("GPKG holds its text in UTF-8"), std::string::npos) << utf8Only.Err;
    EXPECT_FALSE(fs::exists(Dir / "w.gpkg"));
}

// Layers have the guarantees of text: a device or FIFO written in place (a
// one-file format copied in once whole, others refused), symbolic links
// followed, no folder left by a signal, an input never written over, and an
// explicit --append to a GeoPackage's layers.
TEST_F(CliGisEdge, WritesLayersWhereTheOutputFileReallyIs) {
    const fs::path device = Dir / "null.gpkg";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        const Outcome run = Run({"--scale", "1M", "--output-file", "null.gpkg", "55 37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        struct stat st;
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        fs::remove(device);
    }

    const fs::path fifo = Dir / "fifo.gpkg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string got;
    std::thread read([&] { ReadUntil(reader, got, [] { return false; }); });
    const Outcome toFifo = Run({"--scale", "1M", "--output-file", "fifo.gpkg", "55 37"});
    read.join();
    ::close(reader);
    EXPECT_EQ(toFifo.Status, 0) << toFifo.Err;
    WriteFile(Dir / "copy.gpkg", got);
    auto copy = fixtures::Open(Path("copy.gpkg"));
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->GetLayerByName("sheets")->GetFeature(1)->GetFieldAsString("name"), "N-37");
    const Outcome shapes =
        Run({"--scale", "1M", "--format", "ESRI Shapefile", "--output-file", "fifo.gpkg", "55 37"});
    EXPECT_EQ(shapes.Status, 1);
    EXPECT_NE(shapes.Err.find("writes more than one file"), std::string::npos) << shapes.Err;
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(fifo);

    fs::create_directory(Dir / "real");
    fs::create_symlink("real/a.gpkg", Dir / "la.gpkg");
    ASSERT_EQ(Run({"--scale", "1M", "--output-file", "la.gpkg", "55 37"}).Status, 0);
    EXPECT_TRUE(fs::is_symlink(Dir / "la.gpkg"));
    ASSERT_TRUE(fixtures::Open(Path("real/a.gpkg")));

    // Ended by a signal while the layers wait for input: nothing is left.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::vector<std::string> before = Files();
        Child child = Spawn({"--scale", "1M", "--output-file", "real/a.gpkg"});
        Send(child, "55 37\n");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fs::directory_entry(Dir / "real").exists() &&
               std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()) < 2 &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(10'000);
        ::kill(child.Pid, signal);
        EXPECT_EQ(Wait(child), 128 + signal);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(Dir / "real"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"a.gpkg"});
        EXPECT_EQ(Files(), before);
    }

    // The output is the input: refused, the input as it was.
    const std::string input = ReadFile(Dir / "real/a.gpkg");
    const Outcome same = Run({"--input-file", "la.gpkg", "--output-file", "real/a.gpkg"});
    EXPECT_EQ(same.Status, 2);
    EXPECT_NE(same.Err.find("is the input file la.gpkg"), std::string::npos) << same.Err;
    EXPECT_EQ(ReadFile(Dir / "real/a.gpkg"), input);

    // --append: the sheets of two runs in a layer named by --output-layer.
    for (const char* point : {"55 37", "57 38"})
        ASSERT_EQ(Run({"--scale", "1M", "--append", "--output-layer", "more", "--output-file",
                       "la.gpkg", point})
                      .Status,
                  0);
    auto appended = fixtures::Open(Path("real/a.gpkg"));
    std::vector<std::string> more;
    for (auto& f : *appended->GetLayerByName("more"))
        more.push_back(f->GetFieldAsString("name"));
    EXPECT_EQ(more, (std::vector<std::string>{"N-37", "O-37"}));
    EXPECT_EQ(appended->GetLayerByName("more_input")->GetFeatureCount(), 2);
    EXPECT_EQ(appended->GetLayerByName("sheets")->GetFeatureCount(), 1);  // the earlier layers
    EXPECT_EQ(Run({"--append", "--output-file", "x.shp", "55 37"}).Status, 2);
}

// --children, --neighbours, --parent, --bounds and --path write their sheets
// as layers too (sheets worked out by hand).
TEST_F(CliGisEdge, WritesTheSheetsOfEveryModeAsLayers) {
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Names;
        int64_t Inputs;
    } cases[] = {
        {{"--children", "N-37-4-В", "--scale", "25k"},
         {"N-37-4-В-в", "N-37-4-В-а", "N-37-4-В-г", "N-37-4-В-б"},  // the tree's order
         0},
        {{"--parent", "N-37-4-В-а-4", "--scale", "1M,100k"}, {"N-37", "N-37-4"}, 0},
        {{"--neighbours", "N-37-4"},
         {"O-37-135", "O-37-136", "O-37-137", "N-37-3", "N-37-5", "N-37-15", "N-37-16", "N-37-17"},
         0},
        {{"--bounds", "N-37-4-В-а-4", "n-37-4-в"}, {"N-37-4-В-а-4", "N-37-4-В"}, 0},
        {{"--path", "--scale", "1M", "--input-string", "55 37;55 41;51 43"},
         {"M-38", "N-37", "N-38"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        std::vector<std::string> args = c.Args;
        fs::remove(Dir / "m.gpkg");
        args.insert(args.end(), {"--output-file", "m.gpkg"});
        const Outcome run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        auto ds = fixtures::Open(Path("m.gpkg"));
        ASSERT_TRUE(ds);
        std::vector<std::string> names;
        for (auto& f : *ds->GetLayerByName("sheets"))
            names.push_back(f->GetFieldAsString("name"));
        EXPECT_EQ(names, c.Names);
        OGRLayer* input = ds->GetLayerByName("input");
        EXPECT_EQ(input ? input->GetFeatureCount() : 0, c.Inputs);
    }
}

// GeoJSON is WGS 84 (RFC 7946), --format geojson or a file named .geojson,
// on standard output as in a file: positions and sheet corners as cs2cs
// moves them.
TEST_F(CliGisEdge, WritesGeoJsonFilesInWgs84) {
    const Outcome run = Run(
        {"--format", "geojson", "--scale", "10k", "--output-file", "x.geojson", "55.77 37.624"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json::Value doc = json::Parse(ReadFile(Dir / "x.geojson"));
    const auto point =
        fixtures::RunForNumbers("echo '55.77 37.624' | cs2cs -d 10 EPSG:4284 EPSG:4326");
    const auto corner =
        fixtures::RunForNumbers("echo '55.75 37.5625' | cs2cs -d 10 EPSG:4284 EPSG:4326");
    const json::Value& at = doc["features"][0]["geometry"]["coordinates"];
    EXPECT_NEAR(at[0].Num, point[1], 1e-7);
    EXPECT_NEAR(at[1].Num, point[0], 1e-7);
    const json::Value& ring = doc["features"][1]["geometry"]["coordinates"][0];
    EXPECT_EQ(doc["features"][1]["properties"]["name"].Text, "N-37-4-В-а-4");
    EXPECT_NEAR(ring[0][0].Num, corner[1], 1e-7);
    EXPECT_NEAR(ring[0][1].Num, corner[0], 1e-7);
    ASSERT_TRUE(fixtures::Open(Path("x.geojson")));

    const Outcome out = Run({"--format", "geojson", "--scale", "10k", "55.77 37.624"});
    ASSERT_EQ(out.Status, 0) << out.Err;
    EXPECT_EQ(out.Out, ReadFile(Dir / "x.geojson"));
    const Outcome bounds = Run({"--format", "geojson", "--bounds", "N-37-4-В-а-4"});
    const json::Value sheet = json::Parse(bounds.Out);
    const json::Value& edge = sheet["features"][0]["geometry"]["coordinates"][0][0];
    EXPECT_NEAR(edge[0].Num, corner[1], 1e-7);
    EXPECT_NEAR(edge[1].Num, corner[0], 1e-7);
}

// A huge area: its exact count said before the work, refused past the limit
// without --force (the count in the message), written as the sweep gives
// it with memory flat, and a progress bar only on a terminal.
TEST_F(CliGisEdge, CountsStreamsAndLimitsHugeAreas) {
    // 1:2 000 sheets are 25" by 37.5": 41 degrees by 161 degrees.
    const uint64_t huge = (41 * 3600 / 25) * (161 * 3600 * 2 / 75);
    const Outcome refused = Run({"--scale", "2k", "--bbox", "41", "19", "82", "180"});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(huge, 91'252'224u);
    EXPECT_NE(refused.Out.find("the request chooses 91 252 224 sheets, more than the limit of "
                               "10 000 000 (1:2000 alone: 91 252 224): ask for scales coarser "
                               "than 1:2000 or cut the input into parts, or give --force"),
              std::string::npos)
        << refused.Out;

    // 3 degrees by 3 degrees: 432 rows by 288 columns, in the listing order.
    const Outcome big = Run({"--format", "json", "--scale", "2k", "--bbox", "55 37 58 40",
                             "--output-file", "big.jsonl"});
    ASSERT_EQ(big.Status, 0) << big.Err;
    EXPECT_EQ(big.Err, "sheetpick-cli: bbox/55 37 58 40: 124 416 sheets to write\n");
    const std::vector<std::string> names =
        Strings(json::Parse(ReadFile(Dir / "big.jsonl"))["1:2000"]);
    ASSERT_EQ(names.size(), 124'416u);
    for (size_t i = 1; i < names.size(); i += 997)
        EXPECT_TRUE(SheetId::Parse(names[i - 1]).ListedBefore(SheetId::Parse(names[i])))
            << names[i - 1] << " " << names[i];

    // 2 764 800 sheets written as they come: far less memory than they take.
    const Outcome flat = Run({"--format", "json", "--scale", "2k", "--bbox", "50,30,60,50",
                              "--output-file", "/dev/null"});
    ASSERT_EQ(flat.Status, 0) << flat.Err;
    rusage used{};
    ::getrusage(RUSAGE_CHILDREN, &used);
    EXPECT_LT(used.ru_maxrss, 250 * 1024) << "kB";

    // The bar: on a terminal, not in a file.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        const int out = ::open((Dir / "bar.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(terminal, 2);
        std::vector<std::string> args{"--format", "json", "--scale", "2k", "--bbox", "55 37 58 40"};
        Exec(args);
    }
    std::string bar;
    ReadUntil(master, bar,
              [&] { return bar.find("124 416 of 124 416 sheets") != std::string::npos; });
    ::waitpid(child, nullptr, 0);
    ::close(master);
    EXPECT_NE(bar.find("[##############################] 100% 124 416 of 124 416 sheets"),
              std::string::npos)
        << bar;
    EXPECT_EQ(big.Err.find('\r'), std::string::npos);
}

// Typing traps: four bare numbers over 5 degrees are a segment with a word on
// minutes; a Latin B in a name is refused, saying why; --bbox in one argument
// or a comma list, never taking an option; a layer with no CRS, or a .prj PROJ
// can only guess from, said without --verbose.
TEST_F(CliGisEdge, WarnsAboutTypingTraps) {
    const Outcome minutes = Run({"--scale", "1M", "55 45.5 37 37.5"});
    EXPECT_EQ(minutes.Status, 0);
    EXPECT_NE(minutes.Err.find("line 1: \"55 45.5 37 37.5\" is read as a segment of four "
                               "coordinates in degrees, more than 5° long; degrees and minutes are "
                               "written 55°45.5' 37°37.5'"),
              std::string::npos)
        << minutes.Err;
    EXPECT_EQ(Run({"--scale", "1M", "55 37 56 38"}).Err, "");
    EXPECT_EQ(Run({"--scale", "1M", "55 37 60.5 37"}).Err, "");  // cannot be minutes
    EXPECT_EQ(Run({"--scale", "1M", "55 37 49 75"}).Err, "");
    EXPECT_EQ(Run({"--scale", "1M", "55°45.5' 37°37.5'"}).Err, "");

    const Outcome latin = Run({"--bounds", "N-37-b"});
    EXPECT_EQ(latin.Status, 1);
    EXPECT_NE(latin.Out.find("a Latin B is В by its look but Б as transliterated"),
              std::string::npos)
        << latin.Out;

    for (const std::vector<std::string>& box : {std::vector<std::string>{"--bbox", "55 37 56 38"},
                                                {"--bbox", "55,37,56,38"},
                                                {"--bbox=55, 37, 56, 38"},
                                                {"--bbox", "55", "37", "56", "38"}}) {
        std::vector<std::string> args{"--scale", "1M"};
        args.insert(args.end(), box.begin(), box.end());
        EXPECT_EQ(Run(args).Out, "# bbox: 55 37 56 38\nN-37\n") << box[0];
    }
    const Outcome swallowed = Run({"--bbox", "55", "37", "--scale", "1M"});
    EXPECT_EQ(swallowed.Status, 2);
    EXPECT_NE(swallowed.Err.find("2 given before the next option"), std::string::npos);

    WriteFile(Dir / "marks.csv", "name,lat,lon\nm1,55.77,37.624\n");
    const Outcome noCrs = Run({"--scale", "1M", "--input-file", "marks.csv"});
    EXPECT_EQ(noCrs.Status, 0);
    EXPECT_NE(noCrs.Err.find("marks.csv, layer marks states no CRS: taken as EPSG:4284; give "
                             "--from"),
              std::string::npos)
        << noCrs.Err;
    EXPECT_EQ(Run({"--scale", "1M", "--from", "EPSG:4284", "--input-file", "marks.csv"}).Err, "");

    const std::string local =
        "GEOGCS[\"Local\",DATUM[\"Local\",SPHEROID[\"Krassowsky 1940\",6378245,298.3]],"
        "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    WriteFile(Dir / "local.prj", local);
    ASSERT_EQ(Shell("ogr2ogr -a_srs local.prj -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat "
                    "local.shp marks.csv"),
              0);
    const Outcome ballpark = Run({"--scale", "1M", "--input-file", "local.shp"});
    EXPECT_EQ(ballpark.Status, 0);
    EXPECT_EQ(Count(ballpark.Err, "ballpark transformation"), 1u) << ballpark.Err;
}

// Results name their file when several are read; zipped files are read
// through GDAL's zip support; a binary file that is no GIS file is refused
// in one line.
TEST_F(CliGisEdge, NamesFilesReadsZipsAndRefusesBinaries) {
    WriteFile(Dir / "a.txt", "55 37\n");
    WriteFile(Dir / "b.csv", "name,lat,lon\nm1,57,39\n");
    const Outcome json = Run({"--format", "json", "--scale", "1M", "--from", "EPSG:4284",
                              "--input-file", "a.txt", "--input-file", "b.csv"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const auto lines = Lines(json.Out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::Parse(lines[0])["file"].Text, "a.txt");
    EXPECT_EQ(json::Parse(lines[1])["file"].Text, "b.csv");
    const Outcome csv = Run({"--format", "csv", "--scale", "1M", "--from", "EPSG:4284",
                             "--input-file", "a.txt", "--input-file", "b.csv"});
    EXPECT_EQ(Lines(csv.Out)[0], "scale,name,south,west,north,east,line,input,file");
    EXPECT_EQ(Lines(csv.Out)[2], "1:1000000,O-37,56,36,60,42,0,b/m1,b.csv");
    ASSERT_EQ(Run({"--scale", "1M", "--from", "EPSG:4284", "--input-file", "a.txt", "--input-file",
                   "b.csv", "--output-file", "ab.gpkg"})
                  .Status,
              0);
    std::vector<std::string> files;
    auto ab = fixtures::Open(Path("ab.gpkg"));
    for (auto& f : *ab->GetLayerByName("sheets"))
        files.push_back(f->GetFieldAsString("file"));
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.csv"}));

    ASSERT_EQ(Shell("ogr2ogr -a_srs EPSG:4284 p.shp b.csv -oo X_POSSIBLE_NAMES=lon "
                    "-oo Y_POSSIBLE_NAMES=lat && zip -q shapes.zip p.shp p.shx p.dbf p.prj && "
                    "ogr2ogr -f LIBKML p.kmz p.shp"),
              0);
    for (const char* zipped : {"shapes.zip", "p.kmz"}) {
        SCOPED_TRACE(zipped);
        const Outcome run = Run({"--scale", "1M", "--input-file", zipped});
        EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
        EXPECT_NE(run.Out.find("O-37\n"), std::string::npos) << run.Out;
    }

    fs::copy_file("/bin/true", Dir / "program");
    const Outcome binary = Run({"--input-file", "program"});
    EXPECT_EQ(binary.Status, 1);
    EXPECT_EQ(binary.Out, "");
    EXPECT_EQ(binary.Err,
              "sheetpick-cli: program is neither a GIS file GDAL reads nor text: "
              "not read\n");
}

}  // namespace
}  // namespace cli_test
