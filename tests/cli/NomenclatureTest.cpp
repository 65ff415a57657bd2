// The tool's whole nomenclature: 1:5 000 and 1:2 000 on request, sheets as
// issued, the southern mark, joined and marked names read back, and the
// sheets around, above and below a named sheet in every format. Expected
// names and edges worked by hand from the numbering.
#include "CliFixture.h"

namespace {

using namespace cli_test;

TEST_F(CliEndToEnd, FinerScalesOnlyWhenAskedFor) {
    const std::string point = "55°45'20\"N 37°37'10\"E";
    const Outcome plain = Run({point});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_EQ(plain.Out.find(": 5 000"), std::string::npos);
    EXPECT_EQ(plain.Out.find(": 2 000"), std::string::npos);

    // 200 720" N, 135 430" E: in N-37-4 (from 200 400", 135 000") 320" north
    // and 430" east: 1:5 000 row 4 from the south, column 3 -> 11 * 16 + 4 =
    // (180); inside it 20" north, 92.5" east -> row 0, column 2 -> и.
    const Outcome json = Run({"--scale", "10k,5k,2k", "--format", "json", point});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const json::Value result = json::Parse(json.Out);
    EXPECT_EQ(Strings(result["1:10000"]), (std::vector<std::string>{"N-37-4-В-а-4"}));
    EXPECT_EQ(Strings(result["1:5000"]), (std::vector<std::string>{"N-37-4-(180)"}));
    EXPECT_EQ(Strings(result["1:2000"]), (std::vector<std::string>{"N-37-4-(180-и)"}));

    const Outcome csv = Run({"--scale", "2k", "--format", "csv", "--arcsec", "200720 135430"});
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_EQ(Lines(csv.Out)[1],
              "1:2000,N-37-4-(180-и),55.75,37.61458333,55.75694444,37.625,1,200720 135430");

    const Outcome text = Run({"--scale", "5k", point});
    EXPECT_EQ(text.Out, "N-37-4-(180)\n");
}

TEST_F(CliEndToEnd, IssuedSheetsAreJoinedOnce) {
    // 70.5°N 100.2°E lies in R-47 (68..72°, 96..102°E), zone 47 pairs with 48;
    // in R-47 2.5° north and 4.2° east of its corner: 1:100 000 row 7 from the
    // south, column 8 -> 4 * 12 + 9 = 57, paired with 58; 1:200 000 row 3,
    // column 4 -> 2 * 6 + 5 = XVII, paired with XVIII. 78.1°N is in row T:
    // fours from zone 45; 1:100 000 row 6, column 8 -> 69, the 9th of its row;
    // 1:200 000 row 3, column 4 -> XVII, in the three XVI..XVIII.
    const Outcome run = Run({"--issued", "--union", "--scale", "1M,200k,100k", "--format", "json",
                             "--input-string", "70.5 100.2;70.6 100.3;78.1 100.2"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json::Value result = json::Parse(run.Out);
    EXPECT_EQ(Strings(result["1:1000000"]),
              (std::vector<std::string>{"R-47, 48", "T-45, 46, 47, 48"}));
    EXPECT_EQ(Strings(result["1:100000"]),
              (std::vector<std::string>{"R-47-57, 58", "T-47-69, 70, 71, 72"}));
    EXPECT_EQ(Strings(result["1:200000"]),
              (std::vector<std::string>{"R-47-XVII, XVIII", "T-47-XVI, XVII, XVIII"}));

    // CSV quotes the joined names and gives the joined edges.
    const Outcome csv = Run({"--issued", "--scale", "1M", "--format", "csv", "70.5 100.2"});
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_EQ(Lines(csv.Out)[1], "1:1000000,\"R-47, 48\",68,96,72,108,1,70.5 100.2");
}

TEST_F(CliEndToEnd, SouthernMarkKeepsTheHemispheresApart) {
    const std::vector<std::string> union_{"--union", "--scale", "1M", "--input-string",
                                          "-10 31;10 31"};
    std::vector<std::string> args = union_;
    args.insert(args.end(), {"--format", "json"});
    const Outcome folded = Run(args);
    ASSERT_EQ(folded.Status, 0) << folded.Err;
    EXPECT_EQ(Strings(json::Parse(folded.Out)["1:1000000"]), (std::vector<std::string>{"C-36"}));

    args.push_back("--south-mark");
    const Outcome marked = Run(args);
    ASSERT_EQ(marked.Status, 0) << marked.Err;
    EXPECT_EQ(Strings(json::Parse(marked.Out)["1:1000000"]),
              (std::vector<std::string>{"C-36", "C-36 (Ю.П.)"}));

    args = union_;
    args.insert(args.end(), {"--format", "csv", "--south-mark"});
    const Outcome csv = Run(args);
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    const auto rows = Lines(csv.Out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "1:1000000,C-36,8,30,12,36,2,");
    EXPECT_EQ(rows[2], "1:1000000,C-36 (Ю.П.),-12,30,-8,36,2,");

    // A segment across the equator: each part in its own hemisphere.
    const Outcome across =
        Run({"--south-mark", "--scale", "1M", "--format", "json", "-1 31 1 31.5"});
    ASSERT_EQ(across.Status, 0) << across.Err;
    EXPECT_EQ(Strings(json::Parse(across.Out)["1:1000000"]),
              (std::vector<std::string>{"A-36", "A-36 (Ю.П.)"}));
}

TEST_F(CliEndToEnd, BoundsReadJoinedAndMarkedNames) {
    const Outcome run = Run({"--bounds", "--format", "json"},
                            "T-45-А, Б, 46-А, Б\nT-45-А,Б,46-А,Б (ю.п.)\nN-37-4-(256-и)(ЮП)\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    const struct {
        const char* Name;
        double South, West, North, East;
    } expected[] = {
        {"T-45-А, Б, 46-А, Б", 78, 84, 80, 96},
        {"T-45-А, Б, 46-А, Б (Ю.П.)", -80, 84, -78, 96},
        // N-37-4-(256) is 55°40'..55°41'15", 37°58'07.5"..38°; и its south-east ninth.
        {"N-37-4-(256-и) (Ю.П.)", -(55 + 40.0 / 60 + 25.0 / 3600), 37 + 59.0 / 60 + 22.5 / 3600,
         -(55 + 40.0 / 60), 38},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const json::Value sheet = json::Parse(lines[i]);
        EXPECT_EQ(sheet["name"].Text, expected[i].Name);
        EXPECT_NEAR(sheet["south"].Num, expected[i].South, 1e-8);
        EXPECT_NEAR(sheet["west"].Num, expected[i].West, 1e-8);
        EXPECT_NEAR(sheet["north"].Num, expected[i].North, 1e-8);
        EXPECT_NEAR(sheet["east"].Num, expected[i].East, 1e-8);
    }

    const Outcome bad = Run({"--bounds", "P-48, 49", "N-37"});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Out.find("is not a sheet as issued: P-48 is issued as \"P-47, 48\""),
              std::string::npos)
        << bad.Out;
    EXPECT_NE(bad.Out.find("N-37  1 : 1 000 000"), std::string::npos) << bad.Out;
}

TEST_F(CliEndToEnd, NeighboursInEveryFormat) {
    // A-37-133 lies on the equator: its three southern neighbours are the
    // mirrored sheets, marked when the mark is asked for.
    const std::vector<std::string> around{"A-36-132",        "A-37-121",       "A-37-122",
                                          "A-36-144",        "A-37-134",       "A-36-144 (Ю.П.)",
                                          "A-37-133 (Ю.П.)", "A-37-134 (Ю.П.)"};
    const Outcome text = Run({"--neighbours", "A-37-133", "--south-mark"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(Lines(text.Out), around);

    const Outcome json = Run({"--neighbours", "A-37-133", "--south-mark", "--format", "json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const json::Value result = json::Parse(json.Out);
    EXPECT_EQ(result["input"].Text, "A-37-133");
    EXPECT_EQ(Strings(result["1:100000"]), around);

    // Without the mark the names are plain, and the drawing still puts the
    // southern ones south of the equator.
    const Outcome csv = Run({"--neighbours", "A-37-133", "--format", "csv"});
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    const auto rows = Lines(csv.Out);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[1], "1:100000,A-36-132,0.33333333,35.5,0.66666667,36,0,A-37-133");
    EXPECT_EQ(rows[7], "1:100000,A-37-133,-0.33333333,36,0,36.5,0,A-37-133");

    const Outcome geojson =
        Run({"--neighbours", "W-31", "--format", "geojson", "--sheet-crs", "EPSG:4326"});
    ASSERT_EQ(geojson.Status, 0) << geojson.Err;
    const json::Value features = json::Parse(geojson.Out)["features"];
    ASSERT_EQ(features.Size(), 5u);  // none beyond the pole
    EXPECT_EQ(features[0]["properties"]["name"].Text, "W-30");
    EXPECT_EQ(features[4]["properties"]["name"].Text, "V-32");
}

TEST_F(CliEndToEnd, ParentsAndChildren) {
    const Outcome parents =
        Run({"--parent", "N-37-4-(256-и)", "--scale", "1M,100k,10k,5k", "--format", "json"});
    ASSERT_EQ(parents.Status, 0) << parents.Err;
    const json::Value result = json::Parse(parents.Out);
    EXPECT_EQ(Strings(result["1:1000000"]), (std::vector<std::string>{"N-37"}));
    EXPECT_EQ(Strings(result["1:100000"]), (std::vector<std::string>{"N-37-4"}));
    EXPECT_EQ(Strings(result["1:10000"]), (std::vector<std::string>{"N-37-4-Г-г-4"}));
    EXPECT_EQ(Strings(result["1:5000"]), (std::vector<std::string>{"N-37-4-(256)"}));

    const Outcome next = Run({"--parent", "N-37-4-В"});
    EXPECT_EQ(next.Out, "N-37-4\n");
    const Outcome issued = Run({"--parent", "P-47-9", "--scale", "1M,200k", "--issued"});
    // P-47-9: first row, ninth column of twelve -> 1:200 000 column 5 of six, V.
    EXPECT_EQ(issued.Out, "1 : 1 000 000\nP-47, 48\n\n1 : 200 000\nP-47-V, VI\n");

    // The tree's order: columns from the west, each from the south, the
    // 1:5 000 sheets inside their 1:10 000 ones. N-37-4-В-а holds the
    // 1:5 000 rows 8..11 from the north of N-37-4, columns 1..4.
    const Outcome children = Run({"--children", "N-37-4-В-а", "--scale", "10k,5k"});
    ASSERT_EQ(children.Status, 0) << children.Err;
    EXPECT_EQ(Lines(children.Out),
              (std::vector<std::string>{"1 : 10 000",   "N-37-4-В-а-3", "N-37-4-В-а-1",
                                        "N-37-4-В-а-4", "N-37-4-В-а-2", "",
                                        "1 : 5 000",    "N-37-4-(177)", "N-37-4-(161)",
                                        "N-37-4-(178)", "N-37-4-(162)", "N-37-4-(145)",
                                        "N-37-4-(129)", "N-37-4-(146)", "N-37-4-(130)",
                                        "N-37-4-(179)", "N-37-4-(163)", "N-37-4-(180)",
                                        "N-37-4-(164)", "N-37-4-(147)", "N-37-4-(131)",
                                        "N-37-4-(148)", "N-37-4-(132)"}));

    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Message;
    } refused[] = {
        {{"--children", "N-37"}, 2, "--children needs --scale"},
        {{"--parent", "N-37"}, 1, "has no parent"},
        {{"--parent", "N-37-4", "--scale", "10k"}, 1, "is not coarser"},
        {{"--neighbours", "N-99"}, 1, "the zone \"99\""},
        {{"--neighbours", "N-37", "55 37"}, 2, "read no requests"},
        {{"--neighbours", "P-47", "--issued"}, 2, "--issued does not go with it"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Message);
        const Outcome run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

}  // namespace
