// A file of lines named on several threads (-j): the same bytes on standard
// output and standard error, and the same status, as one thread gives.
#include "CliFixture.h"

namespace cli_test {
namespace {

// Lines of every kind, many parts' worth: points inside their sheets and on
// edges and corners, segments (one wide enough to be warned about), bad
// lines, blanks and comments, code page 1251, CR LF and lone CR line ends,
// and a line too long to read.
std::string MixedLines(int count) {
    std::string text = "\xEF\xBB\xBF";  // a byte-order mark before the first line
    uint32_t seed = 20270105;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        const double lat = static_cast<int>(next() % 160000) / 1000.0 - 80;
        const double lon = static_cast<int>(next() % 360000) / 1000.0 - 180;
        char line[96];
        switch (next() % 16) {
            case 0:
                std::snprintf(line, sizeof line, "%.0f %.0f", lat, lon);
                break;  // on edges
            case 1:
                std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f", lat, lon, lat + 0.1,
                              lon - 0.2);
                break;
            case 2:
                std::snprintf(line, sizeof line, "55 30 37 50");
                break;  // warned: a wide segment
            case 3:
                std::snprintf(line, sizeof line, "%.3f north", lat);
                break;  // a bad line
            case 4:
                std::snprintf(line, sizeof line, "   ");
                break;
            case 5:
                std::snprintf(line, sizeof line, "# a comment");
                break;
            case 6:
                std::snprintf(line, sizeof line,
                              "55\xB0"
                              "45' 37\xB0"
                              "37'");
                break;  // code page 1251
            case 7:
                std::snprintf(line, sizeof line, "%.3f %.3f\r", lat, lon);
                break;  // CR LF
            case 8:
                std::snprintf(line, sizeof line, "%.3f %.3f\r%.3f %.3f", lat, lon, lon / 3, lat);
                break;
            default:
                std::snprintf(line, sizeof line, "%.6f %.6f", lat, lon);
                break;
        }
        text += line;
        text += '\n';
        if (i == count / 2)
            text += std::string(70 * 1024, '5') + '\n';
    }
    return text;
}

TEST_F(CliEndToEnd, ThreadsWriteWhatOneThreadWrites) {
    WriteFile(Dir / "in.txt", MixedLines(20000));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--echo"},
        {"--scale", "10k"},
        {"--scale", "2k", "--south-mark"},
        {"--format", "json"},
        {"--format", "csv"},
        {"--format", "geojson", "--scale", "100k"},
        {"--encoding", "cp1251", "--issued"},
    };
    for (const auto& options : cases) {
        std::string shown;
        for (const auto& o : options)
            shown += o + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> one = options, many = options;
        for (auto* args : {&one, &many})
            args->insert(args->end(), {"--input-file", "in.txt"});
        one.insert(one.begin(), {"-j", "1"});
        many.insert(many.begin(), "--jobs=4");
        const Outcome a = Run(one), b = Run(many);
        EXPECT_EQ(a.Status, 1);  // the bad lines
        EXPECT_EQ(b.Status, a.Status);
        EXPECT_GT(a.Out.size(), 100000u);
        EXPECT_TRUE(a.Out == b.Out) << "standard output differs";
        EXPECT_TRUE(a.Err == b.Err) << "standard error differs";
    }
}

TEST_F(CliEndToEnd, ThreadsOfAFileOfGoodLinesSucceed) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(40 + (i % 997) * 0.01234) + " " + std::to_string(20 + i * 0.00731) +
                "\n";
    WriteFile(Dir / "good.txt", text);
    const Outcome a = Run({"-j1", "--input-file", "good.txt"});
    const Outcome b = Run({"-j", "3", "--input-file", "good.txt"});
    EXPECT_EQ(a.Status, 0) << a.Err;
    EXPECT_EQ(b.Status, 0) << b.Err;
    EXPECT_TRUE(a.Out == b.Out);
    // Standard input, read as it comes, is named on one thread.
    const Outcome c = Run({"-j", "2"}, text);
    EXPECT_TRUE(c.Out == a.Out);
}

TEST_F(CliEndToEnd, RefusesACountOfThreadsThatIsNone) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-j", "0"},
                                                 {"--jobs", "many"},
                                                 {"-j"},
                                                 {"--jobs=-2"},
                                                 {"-j2x"}}) {
        const Outcome run = Run(args, "55 37\n");
        EXPECT_EQ(run.Status, 2) << args[0];
        EXPECT_TRUE(run.Err.find("threads") != std::string::npos ||
                    run.Err.find("needs a value") != std::string::npos)
            << run.Err;
    }
}

}  // namespace
}  // namespace cli_test
