// sheetpick-cli: the map sheets of points, segments and routes read as lines
// of text, and the edges of named sheets. `sheetpick-cli --help` says how.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "CoarseChoice.h"
#include "CodePage.h"
#include "CoordinateReader.h"
#include "LineTracer.h"
#include "Options.h"
#include "Printer.h"
#include "SheetId.h"
#include "SheetChoice.h"
#include "Streams.h"
#include "Text.h"

namespace cli {
namespace {

void Complain(const std::string& message) {
    std::fprintf(stderr, "sheetpick-cli: %s\n", message.c_str());
}

std::vector<std::string> SplitRequests(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t semicolon = text.find(';', start);
        lines.emplace_back(text.substr(start, semicolon - start));
        if (semicolon == std::string_view::npos)
            break;
        start = semicolon + 1;
    }
    return lines;
}

// One run of the tool: every line in turn, then what comes at the end.
class Run {
public:
    // `list`: the --export file, made ready; null for none (or one that
    // could not be made).
    Run(const Options& options, OutputFile& out, OutputFile* list)
        : Opts(options),
          Out(out),
          List(list),
          Print(options, out),
          Choice(options.Sphere,
                 options.Mode == RunMode::Each ? ScaleCount - 1 : FinestScale(options.Scales)),
          Export(options.Sphere, FinestScale(options.Scales)) {}

    void Begin() { Print.Begin(); }
    void Line(size_t number, std::string_view text);
    void Fail(size_t number, std::string_view input, std::string_view why) {
        Failed = true;
        Print.Error(number, input, why);
    }
    // The one result of --union and --path, the list file, the closing text.
    void Finish();

    bool Failed = false;

private:
    void Request(std::string_view text, size_t number);
    void Vertex(std::string_view text);

    const Options& Opts;
    OutputFile& Out;
    OutputFile* List;
    Printer Print;
    CoarseChoice Choice;
    CoarseChoice Export;  // everything chosen, for --export in the default mode
    ScaleNames Names;
    size_t LastLine = 0;
    std::vector<InputShape> Shapes;  // what went in, for GeoJSON and CSV
    size_t Taken = 0;                // lines in the union, vertices of the route
    std::optional<sheetpick::Request> Previous;
};

void Run::Line(size_t number, std::string_view text) {
    LastLine = number;
    if (Opts.Mode == RunMode::Bounds) {
        for (const std::string_view name : sheetpick::SheetNamesOnLine(text)) {
            try {
                Print.Bounds(SheetId::Parse(name), number, name);
            } catch (const std::invalid_argument& e) {
                Fail(number, name, sheetpick::Utf8FromCp1251(e.what()));
            }
        }
        return;
    }
    try {
        if (Opts.Mode == RunMode::Path)
            Vertex(text);
        else
            Request(text, number);
    } catch (const std::logic_error& e) {  // ReadError, invalid_argument, out_of_range
        Fail(number, text, e.what());
    }
}

void Run::Request(std::string_view text, size_t number) {
    const sheetpick::Request request = sheetpick::ReadRequest(text, Opts.Reader);
    const bool drawn = Opts.Format == OutputFormat::GeoJson || Opts.Format == OutputFormat::Csv;
    InputShape shape;
    if (drawn) {
        shape.Text = text;
        shape.Line = number;
        for (int end = 0; end < request.Ends; ++end)
            shape.LonLat.push_back({request.Lon[end], request.Lat[end]});
    }
    if (Opts.Mode == RunMode::Union) {
        Choice.Add(request);
        ++Taken;
        if (drawn)
            Shapes.push_back(std::move(shape));
        return;
    }
    Choice.Clear();
    Choice.Add(request);
    Choice.FillInto(Names);
    if (drawn) {
        Shapes.clear();
        Shapes.push_back(std::move(shape));
    }
    ResultHeader header;
    header.Input = text;
    header.Line = number;
    header.Shapes = &Shapes;
    Print.Result(header, Names);
    if (List != nullptr)
        Export.Add(request);
}

void Run::Vertex(std::string_view text) {
    const sheetpick::Request vertex = sheetpick::ReadRequest(text, Opts.Reader);
    if (vertex.Ends != 1)
        throw sheetpick::ReadError("a route takes one point a line");
    if (Previous)
        Choice.AddLeg(Previous->Lon[0], Previous->Lat[0], vertex.Lon[0], vertex.Lat[0]);
    else
        sheetpick::LineTracer().Check(vertex.Lon[0], vertex.Lat[0], vertex.Lon[0], vertex.Lat[0]);
    Previous = vertex;
    ++Taken;
    if (Opts.Format == OutputFormat::GeoJson || Opts.Format == OutputFormat::Csv) {
        if (Shapes.empty())
            Shapes.emplace_back();
        Shapes[0].LonLat.push_back({vertex.Lon[0], vertex.Lat[0]});
    }
}

void Run::Finish() {
    if (Opts.Mode == RunMode::Path && Taken == 1)
        Choice.AddLeg(Previous->Lon[0], Previous->Lat[0], Previous->Lon[0], Previous->Lat[0]);
    if (Opts.Mode == RunMode::Union || Opts.Mode == RunMode::Path) {
        Choice.FillInto(Names);
        ResultHeader header;
        header.CountKey = Opts.Mode == RunMode::Union ? "union" : "path";
        header.Count = Taken;
        header.Line = LastLine;
        if (Opts.Mode == RunMode::Path && !Shapes.empty())
            Shapes[0].Line = LastLine;
        header.Shapes = &Shapes;
        Print.Result(header, Names);
    }
    Print.End();
    if (List != nullptr) {
        if (Opts.Mode == RunMode::Each)
            Export.FillInto(Names);
        // Both may be standard output: the results come first.
        Out.Flush();
        std::string error;
        if (!WriteComposedList(*List, ComposedList(Names, Opts.Scales, Opts.ExportTitles),
                               error)) {
            Complain(error);
            Failed = true;
        }
    }
}

int Main(int argc, const char* const* argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        Complain(e.what());
        std::fputs(SynopsisText, stderr);
        return 2;
    }
    if (options.Help) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (options.Synopsis) {
        std::fputs(SynopsisText, stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("sheetpick-cli %s\n", SHEETPICK_VERSION);
        return 0;
    }

    std::unique_ptr<LineSource> source;
    int inputFd = -1;
    if (!options.Arguments.empty()) {
        if (options.Mode == RunMode::Bounds) {
            source = std::make_unique<StringLines>(options.Arguments);
        } else {
            std::string joined;
            for (const auto& argument : options.Arguments)
                joined += (joined.empty() ? "" : " ") + argument;
            source = std::make_unique<StringLines>(SplitRequests(joined));
        }
    } else if (!options.InputStrings.empty()) {
        std::vector<std::string> lines;
        for (const auto& text : options.InputStrings)
            for (auto& line : SplitRequests(text))
                lines.push_back(std::move(line));
        source = std::make_unique<StringLines>(std::move(lines));
    } else if (options.HasInputFile && options.InputFile != "-") {
        inputFd = ::open(options.InputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) {
            Complain("cannot read " + options.InputFile + ": " + std::strerror(errno));
            return 1;
        }
    } else if (!options.HasInputFile && ::isatty(0)) {
        std::fputs(SynopsisText, stdout);
        return 0;
    }

    // Every output is made ready before the first line is read, so that a
    // path that cannot be written is known before the work, not after it.
    RemoveTemporariesOnSignals();
    OutputFile out;
    if (!options.OutputFile.empty() && !out.Open("--output-file", options.OutputFile)) {
        Complain(out.Error);
        return 1;
    }
    std::optional<OutputFile> list;
    bool listFailed = false;
    if (!options.ExportFile.empty()) {
        list.emplace();
        if (!list->Open("--export", options.ExportFile)) {
            Complain(list->Error + "; the run goes on without it");
            listFailed = true;
        }
    }
    if (source == nullptr)
        source = std::make_unique<FileLines>(inputFd >= 0 ? inputFd : 0, &out);

    Run run(options, out, list && !listFailed ? &*list : nullptr);
    run.Failed = listFailed;
    run.Begin();
    std::string_view line;
    std::string converted;
    bool tooLong = false;
    size_t number = 0;
    while (source->Next(line, tooLong)) {
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        if (!sheetpick::IsValidUtf8(line)) {  // the old code page: ° is B0, the Cyrillic C0..FF
            converted = sheetpick::Utf8FromCp1251(line);
            line = converted;
        }
        if (tooLong) {
            run.Fail(number, std::string(line) + "...",
                     "longer than " + std::to_string(MaxLineLength) + " bytes");
            continue;
        }
        const std::string_view text = sheetpick::RequestText(line);
        if (!text.empty())
            run.Line(number, text);
    }
    if (!source->Error.empty()) {
        Complain("cannot read the input: " + source->Error);
        run.Failed = true;
    }
    run.Finish();
    if (inputFd >= 0)
        ::close(inputFd);
    if (!out.Commit()) {
        Complain(out.Error);
        return 1;
    }
    return run.Failed ? 1 : 0;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    return cli::Main(argc, argv);
}
