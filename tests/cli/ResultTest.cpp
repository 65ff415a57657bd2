// What sheetpick-cli answers: segments cut at the equator, every result
// traceable to its input line, the pole's sheet left out of drawings, and a
// union that keeps only the scales it shows with the tree's very names.
#include <algorithm>
#include <cmath>
#include <random>

#include "CliFixture.h"

namespace {

using namespace cli_test;

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CliEndToEnd, SegmentAcrossTheEquatorPassesThroughBothHemispheres) {
    // From 3°S 30°E to 3°N 31°E: the straight line (and, by symmetry, the
    // great circle) crosses the equator at 30.5°E. South of it the line runs
    // through A-36-В (0..2°, 30..33°E, the south-west quarter of A-36, whose
    // name the south shares) and A-36-А (2..4°); north of it the same two; the
    // end on the meridian of 30°E also touches A-35-Б west of it.
    for (const bool sphere : {false, true}) {
        SCOPED_TRACE(sphere);
        std::vector<std::string> args{"--scale", "500k", "--format", "json", "-3 30 3 31"};
        if (sphere)
            args.push_back("--sphere");
        const Outcome run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Sorted(Strings(json::Parse(run.Out)["1:500000"])),
                  (std::vector<std::string>{"A-35-Б", "A-36-А", "A-36-В"}));
    }
}

TEST_F(CliEndToEnd, SegmentIsCutWhereItsLineCrossesTheEquator) {
    // A leg across the equator meets the southern sheets with its southern
    // part and the northern with the rest, cut where its straight line (the
    // plane) or its great circle (the sphere) crosses the equator; the
    // reference works in signed latitudes and needs no cut of its own.
    const struct {
        const char* Line;  // arc-seconds, latitude first
        bool Sphere;
        double Lon1, Lat1, Lon2, Lat2;  // arc-seconds
    } cases[] = {
        {"-36000 3600 180000 216000", false, 3'600, -36'000, 216'000, 180'000},
        {"-36000 3600 180000 216000", true, 3'600, -36'000, 216'000, 180'000},
        {"-72000 36000 144000 360000", true, 36'000, -72'000, 360'000, 144'000},
        // The short way across the 180th meridian: 170°E to 170°W.
        {"36000 612000 -108000 -612000", true, 612'000, 36'000, -612'000, -108'000},
        {"-1800 134280 144000 136440", false, 134'280, -1'800, 136'440, 144'000},
        {"-1800 134280 144000 136440", true, 134'280, -1'800, 136'440, 144'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Line) + (c.Sphere ? " sphere" : " plane"));
        const auto expected = Expected({{c.Lon1, c.Lat1, c.Lon2, c.Lat2}}, c.Sphere);
        std::vector<std::string> args{"--arcsec", "--format", "json", c.Line};
        if (c.Sphere)
            args.push_back("--sphere");
        Outcome run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        auto result = json::Parse(run.Out);
        for (int scale = 0; scale < ScaleCount; ++scale)
            EXPECT_EQ(Strings(result[Keys[scale]]), expected[scale]) << Keys[scale];

        // A leg of a route is cut the same way.
        args = {"--arcsec", "--format", "json", "--path"};
        if (c.Sphere)
            args.push_back("--sphere");
        const std::string line = c.Line;
        const size_t second = line.find(' ', line.find(' ') + 1);
        run = Run(args, line.substr(0, second) + "\n" + line.substr(second + 1) + "\n");
        ASSERT_EQ(run.Status, 0) << run.Err;
        result = json::Parse(run.Out);
        for (int scale = 0; scale < ScaleCount; ++scale)
            EXPECT_EQ(Strings(result[Keys[scale]]), expected[scale]) << Keys[scale];
    }
}

TEST_F(CliEndToEnd, EveryResultNamesItsInputLine) {
    const std::string input = "# sites\n55.75 37.62\n\nbad\n56.5, 38 # with a comma\n";
    Outcome run = Run({"--scale", "1M", "--format", "csv"}, input);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out,
              "scale,name,south,west,north,east,line,input\n"
              "1:1000000,N-37,52,36,56,42,2,55.75 37.62\n"
              "1:1000000,O-37,56,36,60,42,5,\"56.5, 38\"\n");
    EXPECT_NE(run.Err.find("ERROR: line 4: \"bad\""), std::string::npos) << run.Err;

    run = Run({"--scale", "1M", "--format", "json"}, input);
    auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    const double numbers[] = {2, 4, 5};
    const char* inputs[] = {"55.75 37.62", "bad", "56.5, 38"};
    for (size_t i = 0; i < 3; ++i) {
        const auto object = json::Parse(lines[i]);
        EXPECT_EQ(object["line"].Num, numbers[i]);
        EXPECT_EQ(object["input"].Text, inputs[i]);
    }
    run = Run({"--scale", "1M", "--format", "json", "--union"}, input);
    lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 2u);  // the bad line, then the union with the last line read
    EXPECT_EQ(json::Parse(lines[0])["line"].Num, 4);
    EXPECT_EQ(json::Parse(lines[1])["line"].Num, 5);

    run = Run({"--scale", "1M", "--format", "geojson"}, input);
    const auto document = json::Parse(run.Out);
    const auto& features = document["features"].Items;
    ASSERT_EQ(features.size(), 4u);  // per point: the point and its sheet
    for (size_t i = 0; i < 4; ++i) {
        const auto& properties = features[i]["properties"];
        EXPECT_EQ(properties["line"].Num, i < 2 ? 2 : 5);
        EXPECT_EQ(properties["input"].Text, i < 2 ? "55.75 37.62" : "56.5, 38");
    }
    EXPECT_EQ(features[3]["properties"]["name"].Text, "O-37");

    // Text: with --echo each result follows its line, and results are parted.
    run = Run({"--scale", "1M", "--echo"}, input);
    lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 7u) << run.Out;
    EXPECT_EQ(lines[0], "# line 2: 55.75 37.62");
    EXPECT_EQ(lines[1], "N-37");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].rfind("ERROR: line 4: \"bad\"", 0), 0u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "# line 5: 56.5, 38");
    EXPECT_EQ(lines[6], "O-37");
    run = Run({"--scale", "1M", "--echo", "--union"}, "55 37\n56.5 38\n");
    EXPECT_EQ(run.Out, "# union of 2 lines\nN-37\nO-37\n");

    // Bounds name their line too.
    run = Run({"--bounds", "--format", "json"}, "N-37 O-37\nM-38\n");
    lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::Parse(lines[1])["line"].Num, 1);
    EXPECT_EQ(json::Parse(lines[1])["input"].Text, "O-37");
    EXPECT_EQ(json::Parse(lines[2])["line"].Num, 2);
}

TEST_F(CliEndToEnd, PoleSheetIsListedButNotDrawn) {
    // At exactly 90°N the tracer also names the 1:500 000 and finer sheets of
    // row W that begin at the pole; drawn, they would have no height.
    Outcome run = Run({"--format", "json", "90 37"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto listed = json::Parse(run.Out);
    size_t names = 0, atPole = 0;
    for (const char* key : Keys)
        names += listed[key].Size();
    for (const auto& name : Strings(listed["1:500000"]))
        atPole += name == "W-37-А" || name == "W-37-Б";
    EXPECT_GT(atPole, 0u);

    run = Run({"--format", "csv", "90 37"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto rows = Lines(run.Out);
    EXPECT_LT(rows.size() - 1, names);
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        std::vector<double> edges;
        std::istringstream fields(rows[i]);
        std::string field;
        for (int f = 0; std::getline(fields, field, ','); ++f)
            if (f >= 2 && f < 6)
                edges.push_back(std::stod(field));
        ASSERT_EQ(edges.size(), 4u);
        EXPECT_LT(edges[0], edges[2]);
        EXPECT_EQ(edges[2], 90);
    }

    run = Run({"--format", "geojson", "--sheet-crs", "EPSG:4326", "90 37"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto document = json::Parse(run.Out);
    EXPECT_EQ(document["features"].Size(), rows.size());  // the point and the rows' sheets
    for (const auto& feature : document["features"].Items) {
        if (feature["geometry"]["type"].Text == "Polygon") {
            EXPECT_LT(feature["geometry"]["coordinates"][0][0][1].Num,
                      feature["geometry"]["coordinates"][0][2][1].Num);
        }
    }
}

TEST_F(CliEndToEnd, UnionOfCoarseScalesNamesWhatTheTreeNames) {
    // Seeded points and segments, with edges, corners, the 180th meridian and
    // the pole among them; each kept on one side of the equator so that the
    // tree alone is the reference.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> lat(0, 80 * 3600.0), lon(-180 * 3600.0, 180 * 3600.0),
        step(-2 * 3600.0, 2 * 3600.0);
    std::vector<std::array<double, 4>> legs;
    std::string input;
    // Whole arc-seconds: read back exactly, and often on an edge.
    const auto add = [&](double lon1, double lat1, double lon2, double lat2) {
        const long long a = std::llround(lon1), b = std::llround(lat1), c = std::llround(lon2),
                        d = std::llround(lat2);
        legs.push_back({double(a), double(b), double(c), double(d)});
        input += std::to_string(b) + " " + std::to_string(a) + " " + std::to_string(d) + " " +
                 std::to_string(c) + "\n";
    };
    for (int i = 0; i < 300; ++i) {
        const double sign = i % 3 == 0 ? -1 : 1;  // a third in the south
        const double a = lat(random), b = lon(random);
        if (i % 2 == 0)
            add(b, sign * a, b, sign * a);
        else
            add(b, sign * a, b + step(random), sign * std::max(0.0, a + step(random)));
    }
    add(129'600, 187'200, 129'600, 187'200);  // a corner of N-37
    add(648'000, 3'600, -647'000, 7'200);     // across 180°
    add(10'000, 324'000, 10'000, 324'000);    // the pole
    add(-20'000, 320'000, 50'000, 324'000);   // up to it
    for (const bool sphere : {false, true}) {
        const auto expected = Expected(legs, sphere);
        for (const char* scales : {"1M", "500k,100k", "1M,50k", "25k"}) {
            SCOPED_TRACE(std::string(scales) + (sphere ? " sphere" : " plane"));
            std::vector<std::string> args{"--arcsec", "--union", "--format", "json",
                                          "--scale",  scales,    "--export", "list.txt"};
            if (sphere)
                args.push_back("--sphere");
            const Outcome run = Run(args, input);
            ASSERT_EQ(run.Status, 0) << run.Err;
            const auto result = json::Parse(run.Out);
            std::string list;
            for (int scale = 0; scale < ScaleCount; ++scale) {
                if (!result.Has(Keys[scale]))
                    continue;
                EXPECT_EQ(Strings(result[Keys[scale]]), expected[scale]) << Keys[scale];
                list += "\r\n" + std::string(Scales[scale].Title) + "\r\n\r\n";
                for (const auto& name : expected[scale])
                    list += Cp1251(name) + "\r\n";
            }
            EXPECT_EQ(ReadFile(Dir / "list.txt"), list + "\r\nend\r\n");
        }
    }
}

}  // namespace
