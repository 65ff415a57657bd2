// What Unix and GIS users expect of the tool: errors where a terminal shows
// them, one exit status for one kind of mistake, names and numbers as other
// programs write them.
#include "CliFixture.h"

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
        {{"--scale", "2k", "--bbox", "40 20 60 60", "--output-file", "h.txt"}, "",
         "more than the limit"},
        {{"--scale", "1M"}, "55 37\nbad\n56 38\n", "1 of 3 inputs failed; the ERROR lines in the output"},
        {{"--scale", "1M", "--output-file", "h.txt"}, "bad\n", "1 of 1 inputs failed; the ERROR lines in h.txt"},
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
        {"7412345.60 6181234.50", ""},   // swapped: 4° past zone 6
        {"11181234.50 7412345.60", ""},  // no northing
        {"8000000 7999999", ""},         // 11° past zone 7's east edge
        {"6181234.50 7750000", "N-38\n"},  // 1° past it: taken, noted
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

}  // namespace
