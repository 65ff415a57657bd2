// sheetpick-cli run as a program: arguments, standard input and files in,
// standard output, standard error, files and the exit status out.
#include "CliFixture.h"

namespace {

using namespace cli_test;

TEST_F(CliEndToEnd, PointGivesItsSheetOfEveryScale) {
    const Outcome run = Run({"55°45'20.25\"N", "37°37'10.5\"E"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              "1 : 1 000 000\nN-37\n\n1 : 500 000\nN-37-А\n\n1 : 200 000\nN-37-II\n\n"
              "1 : 100 000\nN-37-4\n\n1 : 50 000\nN-37-4-В\n\n1 : 25 000\nN-37-4-В-а\n\n"
              "1 : 10 000\nN-37-4-В-а-4\n");
}

TEST_F(CliEndToEnd, SegmentsGiveWhatTheTreeGivesInItsOrder) {
    const struct {
        const char* Line;                         // latitude first, arc-seconds
        std::vector<std::array<double, 4>> Legs;  // longitude first
        bool Sphere;
    } cases[] = {
        {"100 100 400 600", {{100, 100, 600, 400}}, false},
        {"216030 100 216030 36100", {{100, 216'030, 36'100, 216'030}}, true},
        {"1000 647900 1060 -647900", {{647'900, 1'000, -647'900, 1'060}}, false},
        // Across the equator: in two parts that meet where the line crosses it.
        {"-3600 100 3600 600", {{100, -3'600, 350, 0}, {350, 0, 600, 3'600}}, false},
        {"200720 135430 260000 160000", {{135'430, 200'720, 160'000, 260'000}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        std::vector<std::string> args{"--arcsec", "--format", "json", "--input-string", c.Line};
        if (c.Sphere)
            args.push_back("--sphere");
        const Outcome run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const auto result = json::Parse(run.Out);
        EXPECT_EQ(result["input"].Text, c.Line);
        const auto expected = Expected(c.Legs, c.Sphere);
        for (int scale = 0; scale < ScaleCount; ++scale)
            EXPECT_EQ(Strings(result[Keys[scale]]), expected[scale]) << Keys[scale];
    }
}

TEST_F(CliEndToEnd, RouteTracesEveryLegIntoOneChoice) {
    const Outcome run = Run({"--path", "--sphere", "--format", "json"},
                            "55.75 37.62\n56.1 38.3 # turn\n\n56.3 37.9\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto result = json::Parse(run.Out);
    EXPECT_EQ(result["path"].Num, 3);
    const auto expected = Expected(
        {{135'432, 200'700, 137'880, 201'960}, {137'880, 201'960, 136'440, 202'680}}, true);
    for (int scale = 0; scale < ScaleCount; ++scale)
        EXPECT_EQ(Strings(result[Keys[scale]]), expected[scale]) << Keys[scale];
}

TEST_F(CliEndToEnd, BadLineIsReportedInItsPlaceAndTheRunGoesOn) {
    const std::string input = "55.75 37.62\n55N 37N\n56.1 38.1\n";
    const Outcome text = Run({"--scale", "1M"}, input);
    EXPECT_EQ(text.Status, 1);
    EXPECT_EQ(text.Out,
              "N-37\nERROR: line 2: \"55N 37N\": two latitudes, \"55N\" and \"37N\"\nO-37\n");

    const Outcome json = Run({"--scale", "1M", "--format", "json"}, input);
    EXPECT_EQ(json.Status, 1);
    const auto lines = Lines(json.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Strings(json::Parse(lines[0])["1:1000000"]), std::vector<std::string>{"N-37"});
    const auto error = json::Parse(lines[1]);
    EXPECT_EQ(error["input"].Text, "55N 37N");
    EXPECT_EQ(error["line"].Num, 2);
    EXPECT_NE(error["error"].Text.find("two latitudes"), std::string::npos);
    EXPECT_EQ(Strings(json::Parse(lines[2])["1:1000000"]), std::vector<std::string>{"O-37"});

    // Out of the tracer's range, read as arc-seconds and refused by the tree.
    const Outcome range = Run({"--arcsec", "--scale", "1M"}, "1 1\n400000 0\n");
    EXPECT_EQ(range.Status, 1);
    EXPECT_NE(range.Out.find("ERROR: line 2: \"400000 0\": latitude 400000"), std::string::npos)
        << range.Out;

    // A line too long to be a request.
    const Outcome longLine =
        Run({"--scale", "1M"}, "55.75 37.62\n" + std::string(100'000, '5') + "\n56.1 38.1\n");
    EXPECT_EQ(longLine.Status, 1);
    const auto longLines = Lines(longLine.Out);
    ASSERT_EQ(longLines.size(), 3u);
    EXPECT_EQ(longLines[0], "N-37");
    EXPECT_NE(longLines[1].find("longer than 65536 bytes"), std::string::npos);
    EXPECT_EQ(longLines[2], "O-37");
}

TEST_F(CliEndToEnd, BadOptionsStopWithStatusTwoAndTheSynopsis) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--scale", "20k", "55", "37"},
        {"--format", "xml"},
        {"--encoding", "koi8-r"},
        {"--union", "--path"},
        {"--no-titles", "55", "37"},
        {"--input-file"},
        {"--bounds", "--export", "list.txt"},
        {"55", "37", "--input-string", "56 38"},
        {"--help=yes"},
        {"--encoding", "cp1251", "--format", "json", "55", "37"},
        {"--format", "geojson", "--encoding", "cp1251", "55", "37"},
        {"--echo", "--format", "csv", "55", "37"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Run(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("usage: sheetpick-cli"), std::string::npos) << run.Err;
    }
}

TEST_F(CliEndToEnd, NoInputAtAllGivesTheSynopsis) {
    const int probe = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0)
        GTEST_SKIP() << "no terminals to be had here";
    ::close(probe);
    const Outcome run = Run({}, "", 0, true);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("usage: sheetpick-cli", 0), 0u);
    // Standard input that is not a terminal is read, even when empty.
    const Outcome empty = Run({});
    EXPECT_EQ(empty.Status, 0);
    EXPECT_EQ(empty.Out, "");
}

TEST_F(CliEndToEnd, HelpSynopsisAndVersion) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Examples"), std::string::npos);
    EXPECT_NE(help.Out.find("--export"), std::string::npos);
    const Outcome synopsis = Run({"-h"});
    EXPECT_EQ(synopsis.Status, 0);
    EXPECT_EQ(synopsis.Out.rfind("usage: sheetpick-cli", 0), 0u);
    EXPECT_LT(synopsis.Out.size(), help.Out.size());
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("sheetpick-cli ", 0), 0u);
}

TEST_F(CliEndToEnd, ExportWritesTheComposedListAsTheDesktopProgramDoes) {
    const std::string list = "list.txt";
    const std::string b = Cp1251("N-37-4-В-а-4"), a = Cp1251("N-37-4-В-а-2");
    // Two points of one 1:25 000 sheet, one request each: the list holds both.
    const std::string input = "55°45'20\"N 37°37'10\"E\n55°47'40\"N 37°37'10\"E\n";
    Outcome run = Run({"--scale", "1M,10k", "--export", list}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(Dir / list), "\r\n1 : 1 000 000\r\n\r\nN-37\r\n\r\n1 : 10 000\r\n\r\n" + b +
                                        "\r\n" + a + "\r\n\r\nend\r\n");

    run = Run({"--union", "--scale", "1M,10k", "--export", list, "--no-titles"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(Dir / list), "N-37\r\n" + b + "\r\n" + a + "\r\n");

    // Nothing chosen: seven title blocks and the closing line, 23 lines.
    run = Run({"--union", "--export", list}, "");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string empty = ReadFile(Dir / list);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 23);
    EXPECT_TRUE(empty.ends_with("\r\n1 : 10 000\r\n\r\n\r\nend\r\n"));

    // A file that cannot be made: the status says so, and the output is still there.
    run = Run({"--scale", "1M", "--export", "no/such/folder/list.txt"}, input);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "N-37\nN-37\n");
    EXPECT_NE(run.Err.find("no/such/folder/list.txt"), std::string::npos);
}

TEST_F(CliEndToEnd, OutputFileReplacesAnEarlierOneOnlyWhenDone) {
    WriteFile(Dir / "out.txt", "earlier");
    Outcome run = Run({"--scale", "1M", "--output-file", "out.txt", "55", "37"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadFile(Dir / "out.txt"), "N-37\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 4);
}

TEST_F(CliEndToEnd, FailedWriteLeavesTheEarlierFileAsItWas) {
    WriteFile(Dir / "out.txt", "earlier");
    WriteFile(Dir / "list.txt", "earlier list");
    std::string input;
    for (int i = 0; i < 2000; ++i)
        input += std::to_string(40 + i % 20) + ".5 " + std::to_string(30 + i / 20) + ".5\n";
    const Outcome run = Run({"--output-file", "out.txt", "--export", "list.txt"}, input, 64 * 1024);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("cannot write out.txt"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("cannot write list.txt"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(Dir / "out.txt"), "earlier");
    EXPECT_EQ(ReadFile(Dir / "list.txt"), "earlier list");
    // No temporary file is left behind: stdin, stdout, stderr and the two files.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 5);
}

TEST_F(CliEndToEnd, BoundsOfASheetOfEachScale) {
    const struct {
        const char* Name;  // as typed
        const char* Printed;
        const char* Scale;
        double South, West, North, East;
    } cases[] = {
        {"N-37", "N-37", "1:1000000", 52, 36, 56, 42},
        {"N-37-A", "N-37-А", "1:500000", 54, 36, 56, 39},
        {"N-37-II", "N-37-II", "1:200000", 55.33333333, 37, 56, 38},
        {"N-37-4", "N-37-4", "1:100000", 55.66666667, 37.5, 56, 38},
        {"n-37-4-в", "N-37-4-В", "1:50000", 55.66666667, 37.5, 55.83333333, 37.75},
        {"N-37-4-В-а", "N-37-4-В-а", "1:25000", 55.75, 37.5, 55.83333333, 37.625},
        {"N-37-4-\xC2-\xE0-4", "N-37-4-В-а-4", "1:10000", 55.75, 37.5625, 55.79166667, 37.625},
    };
    std::vector<std::string> args{"--bounds", "--format", "json"};
    for (const auto& c : cases)
        args.push_back(c.Name);
    const Outcome run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].Printed);
        const auto sheet = json::Parse(lines[i]);
        EXPECT_EQ(sheet["name"].Text, cases[i].Printed);
        EXPECT_EQ(sheet["scale"].Text, cases[i].Scale);
        EXPECT_EQ(sheet["south"].Num, cases[i].South);
        EXPECT_EQ(sheet["west"].Num, cases[i].West);
        EXPECT_EQ(sheet["north"].Num, cases[i].North);
        EXPECT_EQ(sheet["east"].Num, cases[i].East);
    }

    const Outcome text = Run({"--bounds"}, "F-23-46-Б-в-1\nN-37-XL\n");
    EXPECT_EQ(text.Status, 1);
    EXPECT_EQ(text.Out,
              "F-23-46-Б-в-1  1 : 10 000\n"
              "south  22°52'30\"N    22.875\n"
              "west   43°15'00\"W    -43.25\n"
              "north  22°55'00\"N    22.91666667\n"
              "east   43°11'15\"W    -43.1875\n"
              "\nERROR: line 2: \"N-37-XL\": \"XL\" after N-37 is none of А Б В Г, I to XXXVI, "
              "1 to 144\n");
}

// GeoJSON as a GIS reads it: a FeatureCollection of Features with geometry.
void CheckFeatureCollection(const json::Value& document) {
    ASSERT_EQ(document["type"].Text, "FeatureCollection");
    for (const auto& feature : document["features"].Items) {
        ASSERT_EQ(feature["type"].Text, "Feature");
        const auto& geometry = feature["geometry"];
        if (geometry["type"].Text != "Polygon")
            continue;
        const auto& ring = geometry["coordinates"][0];
        ASSERT_EQ(ring.Size(), 5u);
        EXPECT_EQ(ring[0][0].Num, ring[4][0].Num);
        EXPECT_EQ(ring[0][1].Num, ring[4][1].Num);
        // Counterclockwise: the signed area is positive.
        double area = 0;
        for (size_t i = 0; i < 4; ++i)
            area += ring[i][0].Num * ring[i + 1][1].Num - ring[i + 1][0].Num * ring[i][1].Num;
        EXPECT_GT(area, 0);
    }
}

// Sheets laid on WGS 84 (--sheet-crs EPSG:4326), so that positions are
// those of the grid itself.
TEST_F(CliEndToEnd, GeoJsonParsesAndDrawsSheetsWhereTheInputLies) {
    const std::string onWgs84[] = {"--sheet-crs", "EPSG:4326"};
    const auto Run = [this, &onWgs84](std::vector<std::string> args, std::string_view input = "") {
        args.insert(args.begin(), std::begin(onWgs84), std::end(onWgs84));
        return CliEndToEnd::Run(args, input);
    };
    const Outcome run = Run({"--format", "geojson", "--scale", "1M,10k"},
                            "55°45'20\"N 37°37'10\"E\n-22.9 -43.2\nbad line\n");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("ERROR: line 3: \"bad line\""), std::string::npos);
    const auto document = json::Parse(run.Out);
    CheckFeatureCollection(document);
    const auto& features = document["features"].Items;
    ASSERT_EQ(features.size(), 6u);  // per point: the point and two sheets
    EXPECT_EQ(features[0]["geometry"]["type"].Text, "Point");
    EXPECT_EQ(features[0]["properties"]["input"].Text, "55°45'20\"N 37°37'10\"E");
    EXPECT_EQ(features[2]["properties"]["name"].Text, "N-37-4-В-а-4");
    EXPECT_EQ(features[2]["properties"]["scale"].Text, "1:10000");
    // The southern point's sheets are drawn in the south.
    EXPECT_EQ(features[4]["properties"]["name"].Text, "F-23");
    const auto& ring = features[4]["geometry"]["coordinates"][0];
    EXPECT_EQ(ring[0][1].Num, -24);
    EXPECT_EQ(ring[2][1].Num, -20);

    const Outcome bounds = Run({"--format", "geojson", "--bounds", "W-31-В", "N-37-4-В-a-4"});
    ASSERT_EQ(bounds.Status, 0) << bounds.Err;
    const auto sheets = json::Parse(bounds.Out);
    CheckFeatureCollection(sheets);
    EXPECT_EQ(sheets["features"].Size(), 2u);

    const Outcome route = Run({"--format", "geojson", "--path"}, "55 37\n56 38\n");
    ASSERT_EQ(route.Status, 0) << route.Err;
    const auto drawn = json::Parse(route.Out);
    CheckFeatureCollection(drawn);
    EXPECT_EQ(drawn["features"][0]["geometry"]["type"].Text, "LineString");

    // A segment across the 180th meridian is drawn in two parts that meet there.
    const Outcome across = Run({"--format", "geojson", "--scale", "1M", "10 179 20 -179"});
    ASSERT_EQ(across.Status, 0) << across.Err;
    const auto cut = json::Parse(across.Out);
    CheckFeatureCollection(cut);
    const auto& line = cut["features"][0]["geometry"];
    ASSERT_EQ(line["type"].Text, "MultiLineString");
    ASSERT_EQ(line["coordinates"].Size(), 2u);
    EXPECT_EQ(line["coordinates"][0][1][0].Num, 180);
    EXPECT_EQ(line["coordinates"][1][0][0].Num, -180);
    EXPECT_EQ(line["coordinates"][0][1][1].Num, 15);
    EXPECT_EQ(cut["features"].Size(), 6u);  // the line; C-60, D-1, D-60, E-1, F-1
}

TEST_F(CliEndToEnd, CsvHasAHeaderAndARowPerSheet) {
    const Outcome run = Run({"--format", "csv", "--scale", "100k,10k", "55.755", "37.61"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "scale,name,south,west,north,east,line,input\n"
              "1:100000,N-37-4,55.66666667,37.5,56,38,1,55.755 37.61\n"
              "1:10000,N-37-4-В-а-4,55.75,37.5625,55.79166667,37.625,1,55.755 37.61\n");
}

TEST_F(CliEndToEnd, ReadsAndWritesTheOldCodePage) {
    // "55°45'20" с.ш. 37°37'10" в.д." in code page 1251.
    const Outcome run = Run({"--encoding", "cp1251", "--scale", "10k"},
                            "55\xB0"
                            "45'20\" \xF1.\xF8. 37\xB0"
                            "37'10\" \xE2.\xE4.\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, Cp1251("N-37-4-В-а-4") + "\n");
}

}  // namespace
