// What Unix and GIS users expect of the tool: errors where a terminal shows
// them, one exit status for one kind of mistake, names and numbers as other
// programs write them.
#include "CliFixture.h"
#include "CodePage.h"

using namespace cli_test;

namespace {

class CliHabits : public CliEndToEnd {
protected:
    bool Said(const Outcome& run, std::string_view text) const {
        return run.Err.find(text) != std::string::npos;
    }
};

// A refused result and the count of failed inputs reach standard error, also
// when the output is a file; a line's error stays in place of its result.
TEST_F(CliHabits, SaysFailuresOnStandardError) {
    const struct {
        std::vector<std::string> Args;
        std::string Input;
        std::string Err;  // on standard error
    } cases[] = {
        {{"--scale", "2k", "--bbox", "40", "20", "60", "60"}, "", "more than the limit"},
        {{"--scale", "2k", "--bbox", "40 20 60 60", "--output-file", "h.txt"},
         "",
         "more than the limit"},
        {{"--scale", "1M"},
         "55 37\nbad\n56 38\n",
         "1 of 3 inputs failed; the ERROR lines in the output"},
        {{"--scale", "1M", "--output-file", "h.txt"},
         "bad\n",
         "1 of 1 inputs failed; the ERROR lines in h.txt"},
        {{"--scale", "1M", "--format", "json"}, "bad\n55 37\n", "1 of 2 inputs failed"},
        {{"--bounds"}, "N-37 N-99\n", "1 of 2 inputs failed"},
    };
    for (const auto& c : cases) {
        const Outcome run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Status, 1) << c.Args[0];
        EXPECT_TRUE(Said(run, c.Err)) << c.Args[0] << ": " << run.Err;
    }
    const Outcome line = Run({"--scale", "1M"}, "bad\n55 37\n");
    EXPECT_EQ(line.Out.substr(0, 14), "ERROR: line 1:");
    EXPECT_EQ(Run({"55 37"}).Err, "");
}

// Options that do not go together are a usage error, status 2 with the
// synopsis, found before any file is read or written.
TEST_F(CliHabits, OptionClashesAreUsageErrors) {
    const std::vector<std::string> cases[] = {
        {"--append", "--output-file", "x.shp"},
        {"--encoding", "cp1251", "--output-file", "x.gpkg"},
        {"--to", "EPSG:3857", "--output-file", "x.geojson"},
        {"--to", "EPSG:3857", "--output-file", "x.kml"},
        {"--format", "PostgreSQL", "--output-file", "x"},
        {"--encoding", "cp1251", "--format", "json"},
        {"--from", "EPSG:999999"},
        {"--scale", "3k"},
    };
    for (auto args : cases) {
        args.push_back("55 37");
        const Outcome run = Run(args);
        EXPECT_EQ(run.Status, 2) << args[0] << " " << args[1] << ": " << run.Err;
        EXPECT_TRUE(Said(run, "usage: sheetpick-cli")) << args[0];
        EXPECT_EQ(run.Out, "") << args[0];
    }
    EXPECT_FALSE(fs::exists(Dir / "x.gpkg"));
}

// Gauss-Kruger x and y swapped, or a northing longer than the meridian, are
// refused; a zone is still taken a little past its edge.
TEST_F(CliHabits, RefusesGaussKrugerPointsNoZoneHolds) {
    const struct {
        std::string Line;
        std::string Answer;  // empty: refused
    } cases[] = {
        {"6181234.50 7412345.60", "N-37\n"},
        {"7412345.60 6181234.50", ""},        // swapped: 4° past zone 6
        {"11181234.50 7412345.60", ""},       // no northing
        {"8000000 7999999", ""},              // 11° past zone 7's east edge
        {"6181234.50 7750000", "N-38\n"},     // 1° past it: taken, noted
        {"6181234.50 7912345.60", "N-38\n"},  // 3.5° past it, swapped no better
    };
    for (const auto& c : cases) {
        const Outcome run = Run({"--gk", "--scale", "1M", c.Line});
        EXPECT_EQ(run.Status, c.Answer.empty() ? 1 : 0) << c.Line << ": " << run.Out;
        if (c.Answer.empty())
            EXPECT_NE(run.Out.find("ERROR: line 1"), std::string::npos) << c.Line;
        else
            EXPECT_EQ(run.Out, c.Answer) << c.Line;
    }
}

// A box of no width is refused as one of no height is: neither is an area
// (the band round the earth was chosen for the first).
TEST_F(CliHabits, RefusesBoxesOfNoWidth) {
    for (const char* box : {"55 37 56 37", "55 180 56 -180", "55 37 55 38"}) {
        const Outcome run = Run({"--scale", "100k", "--bbox", box});
        EXPECT_EQ(run.Status, 1) << box;
        EXPECT_EQ(run.Out.substr(0, 6), "ERROR:") << box << ": " << run.Out.substr(0, 200);
    }
    const Outcome area = Run({"--scale", "100k", "--format", "json", "--bbox", "55 37 56 38"});
    EXPECT_EQ(area.Status, 0);
    EXPECT_EQ(json::Parse(area.Out)["1:100000"].Size(), 6u);
}

// Numbers as programs print doubles, and coordinates as people write them.
TEST_F(CliHabits, ReadsNumbersAndMarksAsWritten) {
    const struct {
        std::string Line, Answer;
    } cases[] = {
        {"0.0011121877453013351 -179.99", "A-1\n"},  // Python's repr, 17 digits
        {"8.05898e-05 179.9", "A-60\n"},
        {"55d 45m 30s 37d 37m 10s", "N-37\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Run({"--scale", "1M", c.Line});
        EXPECT_EQ(run.Status, 0) << c.Line << ": " << run.Out;
        EXPECT_EQ(run.Out, c.Answer) << c.Line;
    }
    EXPECT_NE(Run({"nan 37"}).Out.find("\"nan\" is not a number"), std::string::npos);
}

// Joined names as --issued prints them are read by --parent, --children and
// --neighbours too: they stand for their single sheets.
TEST_F(CliHabits, AnswersAboutJoinedNames) {
    const struct {
        std::vector<std::string> Args;
        std::string Answer;
    } cases[] = {
        {{"--parent", "R-47-57-А-г-3, 4"}, "R-47-57-А-г\n"},
        {{"--issued", "--parent", "R-47-57-А-г-3, 4", "--scale", "100k"}, "R-47-57, 58\n"},
        {{"--children", "R-47, 48", "--scale", "500k", "--format", "json"},
         "{\"input\":\"R-47, 48\",\"line\":0,\"1:500000\":[\"R-47-В\",\"R-47-А\",\"R-47-Г\","
         "\"R-47-Б\",\"R-48-В\",\"R-48-А\",\"R-48-Г\",\"R-48-Б\"]}\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Run(c.Args);
        EXPECT_EQ(run.Status, 0) << c.Args[1] << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Answer) << c.Args[1];
    }
    // Around both sheets, neither of them: three north, three south, one
    // each side, as for one sheet of twice the width.
    const Outcome around = Run({"--neighbours", "R-47, 48"});
    EXPECT_EQ(around.Status, 0) << around.Err;
    std::vector<std::string> names;
    std::istringstream lines(around.Out);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Q-46", "Q-47", "Q-48", "Q-49", "R-46", "R-49",
                                               "S-46", "S-47", "S-48", "S-49"}));
}

// Standard input is looked at like a file: a GIS file or binary data piped
// in is refused in one line, not read as lines of errors.
TEST_F(CliHabits, RefusesGisFilesAndBinaryOnStandardInput) {
    const std::string inputs[] = {
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><wpt lat=\"55\" lon=\"37\"/></gpx>\n",
        "{\"type\":\"FeatureCollection\",\"features\":[]}\n",
        std::string("SQLite format 3\0\x10\0\x02\x02", 22) + std::string(2000, '\0'),
    };
    for (const auto& input : inputs)
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--input-file", "-"}, std::vector<std::string>{}}) {
            const Outcome run = Run(args, input);
            EXPECT_EQ(run.Status, 1) << input.substr(0, 10);
            EXPECT_EQ(run.Out, "") << input.substr(0, 10);
            EXPECT_NE(run.Err.find("standard input holds"), std::string::npos) << run.Err;
            EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        }
    EXPECT_EQ(Run({"--scale", "1M", "--input-file", "-"}, "55.5 37.5\n").Out, "N-37\n");
}

// A FIFO given as the input file is read once, as it comes, never opened
// again by name (which waited for a writer for ever).
TEST_F(CliHabits, ReadsAFifoOnce) {
    const std::string fifo = (Dir / "points").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string_view text = "55.5 37.5\n";
        [[maybe_unused]] auto ignored = ::write(fd, text.data(), text.size());
        ::_exit(0);
    }
    const Outcome run = Run({"--scale", "1M", "--input-file", "points"});
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "N-37\n");
}

// A WGS 84 position outside every published shift to SK-42 (Fiji) is
// refused with the way out, latitude first; the way out answers it.
TEST_F(CliHabits, OffersAWayOutOfEveryDatumShift) {
    const Outcome fiji = Run({"--from", "EPSG:4326", "--scale", "1M", "-18.1 178.4"});
    EXPECT_EQ(fiji.Status, 1);
    EXPECT_NE(fiji.Out.find("(-18.1, 178.4 in WGS 84) is outside"), std::string::npos) << fiji.Out;
    EXPECT_NE(fiji.Out.find("--sheet-crs EPSG:4326"), std::string::npos) << fiji.Out;
    const Outcome drawn = Run({"--format", "geojson", "--scale", "1M", "-18.1 178.4"});
    EXPECT_NE(drawn.Err.find("--sheet-crs EPSG:4326"), std::string::npos) << drawn.Err;
    const Outcome onWgs84 =
        Run({"--from", "EPSG:4326", "--sheet-crs", "EPSG:4326", "--scale", "1M", "-18.1 178.4"});
    EXPECT_EQ(onWgs84.Status, 0) << onWgs84.Err;
    EXPECT_EQ(onWgs84.Out, "E-60\n");
}

// -q says nothing on standard error but errors; -h names every scale.
TEST_F(CliHabits, QuietAndTheSynopsis) {
    const std::vector<std::string> noted = {"--gk", "--scale", "1M", "6181234.50 7750000"};
    EXPECT_NE(Run(noted).Err, "");
    for (const char* quiet : {"-q", "--quiet"}) {
        std::vector<std::string> args = noted;
        args.insert(args.begin(), quiet);
        const Outcome run = Run(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, "N-38\n");
        EXPECT_EQ(run.Err, "") << quiet;
    }
    EXPECT_NE(Run({"-q", "bad"}).Err.find("1 of 1 inputs failed"), std::string::npos);
    EXPECT_EQ(Run({"-q", "--verbose", "55 37"}).Status, 2);
    EXPECT_NE(Run({"-h"}).Out.find("1:1 000 000 to 1:2 000"), std::string::npos);
}

// Names from files reach neither a terminal raw nor JSON as bytes that are
// not UTF-8.
TEST_F(CliHabits, KeepsTerminalsAndJsonClean) {
    WriteFile(Dir / "marks.geojson",
              "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
              "\"properties\":{\"name\":\"a\\u001b[2Jb\"},\"geometry\":{\"type\":\"Point\","
              "\"coordinates\":[37.5,55.5]}}]}");
    const Outcome text = Run({"--scale", "1M", "--input-file", "marks.geojson"});
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out.find('\x1b'), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("a\\x1b[2Jb"), std::string::npos) << text.Out;

    const std::string odd = "b\xFF\xFE.txt";  // a name in no UTF-8
    WriteFile(Dir / odd, "55.5 37.5\n");
    WriteFile(Dir / "c.txt", "56.5 38.5\n");
    const Outcome json =
        Run({"--scale", "1M", "--format", "json", "--input-file", odd, "--input-file", "c.txt"});
    EXPECT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(IsValidUtf8(json.Out)) << json.Out;
    EXPECT_NE(json.Out.find("b\uFFFD\uFFFD.txt"), std::string::npos) << json.Out;
}

}  // namespace
