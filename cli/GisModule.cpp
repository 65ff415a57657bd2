#include "GisModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CodePage.h"
#include "LayerFormat.h"
#include "Streams.h"

namespace cli {

namespace {

constexpr const char* ModuleName = "sheetpick-cli-gis.so";

void Scratch(const std::string& folder, bool made) {
    if (made)
        HoldTemporaryFolder(folder);
    else
        ReleaseTemporaryFolder(folder);
}

// The module's table, loaded at the first call; throws GisMissing.
const GisEntry& Module() {
    static const GisEntry* entry = nullptr;
    if (entry)
        return *entry;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = program.parent_path();
    // Beside the program in a build folder; installed, in the private
    // library folder (SHEETPICK_CLI_GIS_FROM_BIN, relative to the program's).
    const std::filesystem::path places[] = {
        folder / ModuleName, (folder / SHEETPICK_CLI_GIS_FROM_BIN / ModuleName).lexically_normal()};
    std::string why;
    for (const auto& place : places) {
        if (!std::filesystem::exists(place, error))
            continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = ::dlerror();
            break;
        }
        const auto get =
            reinterpret_cast<const GisEntry* (*)()>(::dlsym(handle, "sheetpick_cli_gis_entry"));
        if (!get || get()->Stamp != GisEntryStamp) {
            why = place.string() + " belongs to another build of sheetpick-cli";
            break;
        }
        entry = get();
        return *entry;
    }
    if (why.empty())
        why = "it is neither at " + places[0].string() + " nor at " + places[1].string();
    throw GisMissing("GIS files and CRSs need " + std::string(ModuleName) +
                     ", the part of sheetpick-cli that links GDAL and PROJ: " + why +
                     "; reinstall sheetpick-cli");
}

bool NeedsGis(const Options& o) {
    return !o.FromCrs.empty() || !o.ToCrs.empty() ||
           o.SheetCrs != sheetpick::geo::DefaultSheetCrs || o.GaussKruger || !o.Boxes.empty() ||
           !o.LayerDriver.empty() || o.Format == OutputFormat::GeoJson;
}

// Whether the file at `path` is plainly lines of coordinates, so that GDAL
// need not be asked: a regular file, not named as a GIS file, whose first
// line that is not blank reads as a request. Anything else GDAL decides.
bool PlainLines(const std::string& path, const sheetpick::ReaderOptions& reader) {
    if (sheetpick::geo::MightBeLayerFile(path))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat about;
    char head[4096];
    ssize_t got = -1;
    if (::fstat(fd, &about) == 0 && S_ISREG(about.st_mode))
        got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got <= 0)
        return false;
    std::string_view text(head, static_cast<size_t>(got));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return false;  // a line longer than the look taken
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (!sheetpick::IsValidUtf8(line))
            line = sheetpick::Utf8FromCp1251(line);
        const std::string_view request = sheetpick::RequestText(line);
        if (request.empty())
            return false;  // a comment first: GDAL's formats may start so
        try {
            sheetpick::ReadRequest(request, reader);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

// A run that needs no GIS: typed lines read as usual, no layers, GeoJSON in
// the sheets' datum; the module opened only for a file that may be GIS.
class PlainGis final : public GisSide {
public:
    explicit PlainGis(const Options& options) : Opts(options) {}

    sheetpick::Request TypedRequest(std::string_view text) override {
        return sheetpick::ReadRequest(text, Opts.Reader);
    }
    bool TypedProjected() const override { return false; }
    bool Plain() const override { return true; }
    sheetpick::AreaPolygon Box(const std::array<std::string, 4>& edges) override {
        return Loaded().Box(edges);
    }
    std::unique_ptr<FeatureFile> Open(const std::string& path) override {
        if (PlainLines(path, Opts.Reader))
            return nullptr;
        return Loaded().Open(path);
    }
    Drawing* GeoJsonDrawing() override { return nullptr; }
    bool WritesLayers() const override { return false; }
    bool StartLayers(std::string&) override { return true; }
    void AddResult(const ChosenSheets&, const std::string&, const std::string&, const std::string&,
                   size_t) override {}
    void AddSheets(std::span<const sheetpick::IssuedSheet>, const std::string&, const std::string&,
                   const std::string&, size_t) override {}
    void AddSheet(const sheetpick::IssuedSheet&, const std::string&, const std::string&,
                  const std::string&, const std::string&, size_t) override {}
    void AddInput(sheetpick::geo::InputRecord) override {}
    bool FinishLayers(std::string&) override { return true; }

private:
    GisSide& Loaded() {
        if (!Gis)
            Gis.reset(Module().Make(Opts, Scratch));
        return *Gis;
    }
    const Options& Opts;
    std::unique_ptr<GisSide> Gis;
};

}  // namespace

std::unique_ptr<GisSide> MakeGis(const Options& options) {
    if (NeedsGis(options))
        return std::unique_ptr<GisSide>(Module().Make(options, Scratch));
    return std::make_unique<PlainGis>(options);
}

std::string LayerDriverFor(const std::string& path) {
    if (!sheetpick::geo::MightBeLayerFile(path))
        return {};
    return Module().DriverForName(path);
}

bool IsLayerFormat(const std::string& name) {
    return Module().IsLayerDriver(name);
}

bool AsksGeoref(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--georef")
            return true;
    return false;
}

int GeorefMain(int argc, const char* const* argv) {
    return Module().Georef(argc, argv);
}

}  // namespace cli
