#pragma once
// Fixtures for the geo/ tests, made through GDAL's own API in a fresh folder:
// no binary fixture is checked in.

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "sheetpick-geo-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

inline Dataset Create(const char* driver, const std::string& path,
                      std::vector<const char*> options = {}) {
    GDALAllRegister();
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName(driver);
    if (!d)
        throw std::runtime_error(std::string("no GDAL driver ") + driver);
    options.push_back(nullptr);
    Dataset ds(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, const_cast<char**>(options.data())));
    if (!ds)
        throw std::runtime_error("cannot create " + path);
    return ds;
}

inline Dataset Open(const std::string& path) {
    GDALAllRegister();
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

inline OGRSpatialReference Srs(int epsg) {
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

// A layer with a `name` field; each feature from WKT (x east first) and a name.
inline void AddLayer(GDALDataset& ds, const char* layerName, int epsg, OGRwkbGeometryType type,
                     const std::vector<std::pair<std::string, std::string>>& namedWkt,
                     const char* nameField = "name") {
    OGRSpatialReference srs = Srs(epsg);
    OGRLayer* layer = ds.CreateLayer(layerName, epsg ? &srs : nullptr, type, nullptr);
    if (!layer)
        throw std::runtime_error(std::string("cannot create layer ") + layerName);
    if (layer->GetLayerDefn()->GetFieldIndex(nameField) < 0) {
        OGRFieldDefn field(nameField, OFTString);
        layer->CreateField(&field);
    }
    for (const auto& [name, wkt] : namedWkt) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(nameField, name.c_str());
        OGRGeometry* g = nullptr;
        if (OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &g) != OGRERR_NONE)
            throw std::runtime_error("bad WKT " + wkt);
        f->SetGeometryDirectly(g);
        if (layer->CreateFeature(f) != OGRERR_NONE)
            throw std::runtime_error("cannot write a feature to " + std::string(layerName));
        OGRFeature::DestroyFeature(f);
    }
}

// The output of a command (PROJ's cs2cs, say), whitespace-separated numbers.
inline std::vector<double> RunForNumbers(const std::string& command) {
    std::vector<double> numbers;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    double v;
    while (fscanf(pipe, "%lf", &v) == 1)
        numbers.push_back(v);
    pclose(pipe);
    return numbers;
}

}  // namespace fixtures
