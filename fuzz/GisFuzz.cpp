// Fuzz target of the choice over GIS files: the input becomes a file (or a
// shapefile's or MapInfo table's files) of one of the formats the tools
// read, read through geo/ (FeatureSource) into the sheets' datum, and each
// feature read is given to a choice (library/Choice.h).
//
// The input: a byte for the file's kind (b % 16, Kinds below; GDAL goes by
// the content, the name only helps it), a byte for the scales (bits 0..2:
// 1:1 000 000, 1:500 000, 1:200 000, none set meaning the first; bit 3:
// segments along great circles), then the file's bytes. A kind of several
// files (a shapefile: .shp, .shx, .dbf, .prj) takes each but the last as a
// 4-byte little-endian length and that many bytes, and the last as the rest.
// The seeds in corpus-gis/ begin with two characters so that they read as
// text: '0' + the kind ('0'..'?'), then '1' (1:1 000 000), '7' (three scales,
// in the plane) or '?' (three scales, on the sphere); make-gis-corpus.py
// writes those of the binary formats.
//
// Checked on every input: nothing is thrown but what is documented (GeoError
// from opening a file, std::invalid_argument from the choice for coordinates
// it refuses); a feature either holds an error or geometry; a feature with a
// point or a route chooses at least one sheet at every scale asked; every
// sheet chosen is of its scale, on the grid, reads back from its own name,
// and the sheets come in listing order, each once. Every file an input
// leaves in the scratch folder (its own, and what GDAL writes beside it) is
// removed before the next.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Choice.h"
#include "Crs.h"
#include "FeatureReader.h"
#include "SheetId.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "GIS fuzz: %s\n", what.c_str());
    std::abort();
}

// One folder for this process's input files, removed at exit. Never
// destroyed itself, so that the handler at exit still finds its name.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sheetpick-gis-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Fail("cannot make a scratch folder");
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return *folder;
}

void CheckSheets(const sheetpick::Choice& choice, int scale) {
    using sheetpick::SheetId;
    const auto sheets = choice.Sheets(scale);
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetId& s = sheets[i];
        if (s.Scale() != scale)
            Fail("a sheet of another scale");
        if (s.Column() < 0 || s.Column() >= sheetpick::ColumnsOf(scale) || s.Row() < 0 ||
            s.Row() >= sheetpick::RowsOf(scale))
            Fail("a sheet off the grid: " + s.MarkedName());
        if (SheetId::Parse(s.MarkedName()) != s)
            Fail("a sheet whose name reads elsewhere: " + s.MarkedName());
        if (i > 0 && !sheets[i - 1].ListedBefore(s))
            Fail("sheets out of listing order or twice: " + sheets[i - 1].MarkedName() + ", " +
                 s.MarkedName());
    }
    (void)choice.Issued(scale);
}

}  // namespace

// The kinds of file, by the extensions of their files (the first is opened).
struct Kind {
    std::vector<const char*> Extensions;
};
const Kind Kinds[16] = {
    {{".geojson"}},     {{".gpx"}},
    {{".kml"}},         {{".gpkg"}},
    {{".fgb"}},         {{".shp", ".shx", ".dbf", ".prj"}},
    {{".kmz"}},         {{".tab", ".dat", ".map", ".id"}},
    {{".dxf"}},         {{".ods"}},
    {{".xlsx"}},        {{".gml"}},
    {{".sqlite"}},      {{".csv"}},
    {{".mif", ".mid"}}, {{".geojsons"}},
};

// Writes the files of one input; the path of the first.
std::filesystem::path WriteInput(const Kind& kind, const uint8_t* data, size_t size) {
    std::filesystem::path first;
    for (size_t i = 0; i < kind.Extensions.size(); ++i) {
        size_t length = size;
        if (i + 1 < kind.Extensions.size()) {
            uint32_t declared = 0;
            if (size >= 4)
                declared = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                           uint32_t{data[3]} << 24;
            const size_t skip = std::min<size_t>(size, 4);
            data += skip;
            size -= skip;
            length = std::min<size_t>(declared, size);
        }
        const std::filesystem::path path = Folder() / (std::string("input") + kind.Extensions[i]);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        if (!out)
            Fail("cannot write " + path.string());
        data += length;
        size -= length;
        if (i == 0)
            first = path;
    }
    return first;
}

// Empties the scratch folder.
void Clean() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    struct Cleaner {
        ~Cleaner() { Clean(); }
    } cleaner;
    const std::filesystem::path path = WriteInput(Kinds[data[0] % 16], data + 2, size - 2);
    sheetpick::ChoiceOptions options;
    options.Scales = sheetpick::ScaleSet{static_cast<uint16_t>((data[1] & 7) ? (data[1] & 7) : 1)};
    options.Sphere = (data[1] & 8) != 0;

    std::unique_ptr<sheetpick::geo::FeatureSource> source;
    try {
        source = sheetpick::geo::FeatureSource::Open(path.string(), {});
    } catch (const sheetpick::geo::GeoError&) {
        return 0;
    }
    if (!source)
        return 0;  // not a vector dataset: the caller reads it as text
    source->ForEach([&](const sheetpick::geo::Feature& feature) {
        const bool geometry =
            !feature.Points.empty() || !feature.Routes.empty() || !feature.Areas.empty();
        if (!feature.Error.empty() && geometry)
            Fail("a feature with an error and geometry: " + feature.Error);
        sheetpick::Choice choice(options);
        try {
            for (const auto& point : feature.Points)
                choice.AddPoint(point);
            for (const auto& route : feature.Routes)
                choice.AddRoute(route);
            choice.AddAreas(feature.Areas);
        } catch (const std::invalid_argument&) {
            return;  // coordinates the choice refuses, named in its message
        }
        for (int scale = 0; scale < sheetpick::SheetScaleCount; ++scale) {
            if (!options.Scales.Has(scale))
                continue;
            CheckSheets(choice, scale);
            const bool lines =
                !feature.Points.empty() || std::any_of(feature.Routes.begin(), feature.Routes.end(),
                                                       [](const auto& r) { return !r.empty(); });
            if (lines && choice.Sheets(scale).empty())
                Fail("a point or a route that chooses no sheet");
        }
    });
    return 0;
}
