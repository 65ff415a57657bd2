#include "FeatureReader.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "InputSafety.h"
#include "LayerFormat.h"
#include "QuietGdal.h"
#include "SheetGrid.h"

namespace sheetpick::geo {

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

std::string WktOf(const OGRSpatialReference& srs) {
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
    std::string text;
    if (srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt)
        text = wkt;
    CPLFree(wkt);
    return text;
}

// Counts the vertices of a geometry, to refuse an outsized one before work.
size_t VertexCount(const OGRGeometry& g) {
    switch (wkbFlatten(g.getGeometryType())) {
        case wkbPoint:
            return 1;
        case wkbLineString:
        case wkbLinearRing:
            return static_cast<size_t>(g.toLineString()->getNumPoints());
        case wkbPolygon: {
            size_t n = 0;
            for (const OGRLinearRing* ring : *g.toPolygon())
                n += static_cast<size_t>(ring->getNumPoints());
            return n;
        }
        default:
            if (OGR_GT_IsSubClassOf(g.getGeometryType(), wkbGeometryCollection)) {
                size_t n = 0;
                for (const OGRGeometry* part : *g.toGeometryCollection())
                    n += VertexCount(*part);
                return n;
            }
            return 0;
    }
}

// A .zip or .kmz file, read through GDAL's zip support.
bool IsZip(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return EQUAL(extension.c_str(), ".zip") || EQUAL(extension.c_str(), ".kmz");
}

std::string Mebibytes(uint64_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

// Refuses an archive whose files together expand past MaxExpandedInput, as
// its directory states their sizes (GDAL reads no further than those).
void CheckExpandedSize(const std::string& root) {
    uint64_t total = 0;
    char** entries = VSIReadDirRecursive(root.c_str());
    for (char** entry = entries; entry && *entry; ++entry) {
        VSIStatBufL st;
        if (VSIStatL((root + "/" + *entry).c_str(), &st) == 0 && VSI_ISREG(st.st_mode))
            total += static_cast<uint64_t>(st.st_size);
    }
    CSLDestroy(entries);
    if (total > MaxExpandedInput)
        throw GeoError("it expands to " + Mebibytes(total) + ", more than the limit of " +
                       Mebibytes(MaxExpandedInput) + "; unzip it and give the files inside");
}

// What GDAL reads in a local zip file: the archive itself (a KMZ, a folder of
// shapefiles), or else the one vector dataset inside it; empty when there is
// none. Throws GeoError for several, which cannot be told apart, and for an
// archive that expands too far.
std::string InZip(const std::string& zip, const char* const* allowed) {
    const std::string root = "/vsizip/" + zip;
    CheckExpandedSize(root);
    if (GDALIdentifyDriverEx(zip.c_str(), GDAL_OF_VECTOR, allowed, nullptr))
        return zip;  // a .kmz: its driver reads it whole
    if (GDALIdentifyDriverEx(root.c_str(), GDAL_OF_VECTOR, allowed, nullptr))
        return root;
    std::vector<std::string> found;
    char** entries = VSIReadDirRecursive(root.c_str());
    for (char** entry = entries; entry && *entry; ++entry) {
        const std::string inside = root + "/" + *entry;
        VSIStatBufL st;
        if (VSIStatL(inside.c_str(), &st) == 0 && VSI_ISREG(st.st_mode) &&
            GDALIdentifyDriverEx(inside.c_str(), GDAL_OF_VECTOR, allowed, nullptr))
            found.push_back(inside);
    }
    CSLDestroy(entries);
    if (found.size() > 1)
        throw GeoError("it holds " + std::to_string(found.size()) +
                       " GIS files; unzip it and give each with --input-file");
    return found.empty() ? std::string() : found[0];
}

// The files GDAL reads for a dataset.
std::vector<std::string> FileList(GDALDataset& data) {
    std::vector<std::string> files;
    char** list = data.GetFileList();
    for (char** f = list; f && *f; ++f)
        files.emplace_back(*f);
    CSLDestroy(list);
    return files;
}

// Whether a shapefile layer has a .prj that is not empty (and so states a
// CRS, readable or not).
bool HasPrj(GDALDataset& data, const std::string& layer) {
    if (!data.GetDriver() || !EQUAL(data.GetDriver()->GetDescription(), "ESRI Shapefile"))
        return false;
    // GDAL lists a .prj it cannot read with none of the files: it is found
    // beside the layer's .shp.
    for (const std::string& file : FileList(data)) {
        std::filesystem::path path(file);
        if (!EQUAL(path.stem().string().c_str(), layer.c_str()) ||
            !EQUAL(path.extension().string().c_str(), ".shp"))
            continue;
        for (const char* extension : {".prj", ".PRJ"}) {
            std::error_code error;
            path.replace_extension(extension);
            if (std::filesystem::file_size(path, error) > 0 && !error)
                return true;
        }
    }
    return false;
}

// Whether an empty file is named as a GIS file of the formats read: then
// it is no list of requests either. A .csv or .txt may be an empty list.
bool NamedAsGisFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (extension.size() < 2)
        return false;
    extension = extension.substr(1);
    if (EQUAL(extension.c_str(), "zip") || EQUAL(extension.c_str(), "kmz"))
        return true;
    for (const char* const* name = InputDrivers(); *name; ++name) {
        if (EQUAL(*name, "CSV"))
            continue;
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(*name);
        const char* listed = driver ? driver->GetMetadataItem(GDAL_DMD_EXTENSIONS) : nullptr;
        if (!listed && driver)
            listed = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
        const CPLStringList extensions(CSLTokenizeString(listed ? listed : ""));
        for (int i = 0; i < extensions.size(); ++i)
            if (EQUAL(extensions[i], extension.c_str()))
                return true;
    }
    return false;
}

// A shapefile layer whose .dbf holds fewer records than its .shx lists
// shapes: GDAL reads as many features as there are records and says
// nothing of the rest. The reason, or empty.
std::string MissingRecords(const std::vector<std::string>& files, const std::string& layer) {
    int64_t records = -1, shapes = -1;
    for (const std::string& file : files) {
        const std::filesystem::path path(file);
        if (!EQUAL(path.stem().string().c_str(), layer.c_str()))
            continue;
        const std::string extension = path.extension().string();
        if (EQUAL(extension.c_str(), ".dbf")) {
            unsigned char header[8] = {};
            VSILFILE* f = VSIFOpenL(file.c_str(), "rb");
            if (f && VSIFReadL(header, 1, sizeof header, f) == sizeof header)
                records = int64_t{header[4]} | int64_t{header[5]} << 8 | int64_t{header[6]} << 16 |
                          int64_t{header[7]} << 24;
            if (f)
                VSIFCloseL(f);
        } else if (EQUAL(extension.c_str(), ".shx")) {
            VSIStatBufL st;
            if (VSIStatL(file.c_str(), &st) == 0 && st.st_size >= 100)
                shapes = (static_cast<int64_t>(st.st_size) - 100) / 8;
        }
    }
    if (records < 0 || shapes < 0 || records >= shapes)
        return {};
    return "its .dbf holds " + std::to_string(records) + " record" + (records == 1 ? "" : "s") +
           " for the " + std::to_string(shapes) + " shapes of its .shp: the attributes of " +
           std::to_string(shapes - records) + " are missing; not read";
}

}  // namespace

struct FeatureSource::State {
    std::string Path;
    ReadOptions Options;
    std::string SheetWkt;
    std::string FallbackWkt;
    std::unique_ptr<GDALDataset, DatasetCloser> Dataset;
    std::string Last;
    // Layers not read, with the reason: GDAL could not read their definition.
    std::map<std::string, std::string> Unopened;
    // The URLs the file asked for while it was opened, not fetched.
    std::vector<std::string> Refused;
    bool Said[Notice::KindCount] = {};
    // Tells of the URLs refused since the last call, with the next feature.
    void NoteRefused(Feature& feature) {
        for (const std::string& url : Refused)
            Note({Notice::Offline, Path + " asks for " + url +
                                       ", which is not fetched: input files are read without "
                                       "the network"},
                 feature);
        Refused.clear();
    }
    // Keeps a notice for the next feature, once a file for each kind.
    void Note(Notice notice, Feature& feature) {
        if (!Said[notice.What]) {
            Said[notice.What] = true;
            feature.Notices.push_back(std::move(notice));
        }
    }
};

std::unique_ptr<FeatureSource> FeatureSource::Open(const std::string& path,
                                                   const ReadOptions& options) {
    GDALAllRegister();
    std::unique_ptr<FeatureSource> source(new FeatureSource);
    auto state = std::make_unique<State>();
    state->Path = path;
    state->Options = options;
    state->SheetWkt = ResolveSheetCrs(options.SheetCrs);
    state->FallbackWkt =
        options.FallbackCrs.empty() ? state->SheetWkt : ResolveCrs(options.FallbackCrs);
    // Only a file or folder that exists, by its absolute path: never a URL, a
    // /vsi path or a database connection string that GDAL would also take.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::absolute(path, error);
    if (error || !(std::filesystem::is_regular_file(real, error) ||
                   std::filesystem::is_directory(real, error)))
        return nullptr;
    if (std::filesystem::is_regular_file(real, error) &&
        std::filesystem::file_size(real, error) == 0 && !error && NamedAsGisFile(real))
        throw GeoError("it is empty (0 bytes), which no " + real.extension().string() +
                       " file is: not read");
    const char* const* allowed = InputDrivers();
    QuietGdal quiet;
    NetworkOff offline;
    std::string file = real.string();
    if (IsZip(file)) {
        file = InZip(file, allowed);
        if (file.empty())
            return nullptr;
    }
    GDALDriverH driver = GDALIdentifyDriverEx(file.c_str(), GDAL_OF_VECTOR, allowed, nullptr);
    if (!driver)
        return nullptr;
    const std::string driverName = GDALGetDriverShortName(driver);
    if (driverName == "GPKG" || driverName == "SQLite") {
        if (file.starts_with("/vsizip/"))
            throw GeoError("a " + driverName + " database inside a zip file is not read; " +
                           "unzip it and give the file inside");
        CheckVirtualTables(file, driverName);
    }
    state->Dataset.reset(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed,
                                           InputOpenOptions(driverName), nullptr));
    // A file GDAL knows but cannot read is no text either: GDAL's reason.
    if (!state->Dataset)
        throw GeoError("GDAL's " + driverName + " driver cannot read it" + GdalSays());
    bool anyGeometry = false;
    const std::vector<std::string> files =
        driverName == "ESRI Shapefile" ? FileList(*state->Dataset) : std::vector<std::string>();
    for (OGRLayer* layer : state->Dataset->GetLayers()) {
        GdalFailures failures;
        const bool geometry = layer->GetLayerDefn()->GetGeomFieldCount() > 0;
        if (failures.Any())
            state->Unopened[layer->GetName()] = "GDAL cannot open it: " + failures.First();
        else if (const std::string missing = MissingRecords(files, layer->GetName());
                 !missing.empty())
            state->Unopened[layer->GetName()] = missing;
        anyGeometry = anyGeometry || geometry || failures.Any();
    }
    if (!anyGeometry)
        return nullptr;  // a table without coordinates: lines of text
    state->Refused = offline.Refused();
    source->state_ = std::move(state);
    return source;
}

FeatureSource::~FeatureSource() = default;

std::string FeatureSource::DriverName() const {
    return state_->Dataset->GetDriver() ? state_->Dataset->GetDriver()->GetDescription() : "";
}

std::vector<std::string> FeatureSource::Files() const {
    std::vector<std::string> files = FileList(*state_->Dataset);
    const std::string& opened = state_->Path;
    if (std::find(files.begin(), files.end(), opened) == files.end())
        files.push_back(opened);
    return files;
}

namespace {

// The same file or folder, by device and inode.
bool SameFile(const struct stat& a, const std::string& b) {
    struct stat other;
    return ::stat(b.c_str(), &other) == 0 && a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

}  // namespace

std::string FileReplaced(const std::vector<std::string>& files, const std::string& output,
                         const std::string& layerDriver) {
    namespace fs = std::filesystem;
    struct stat target;
    const bool exists = ::stat(output.c_str(), &target) == 0;
    const fs::path outputPath(output);
    // The names the output's layers are written under, lower case.
    std::vector<std::string> written;
    if (!layerDriver.empty() && IsLayerDriver(layerDriver)) {
        const auto lower = [](std::string text) {
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        const std::string extension = lower(outputPath.extension().string());
        std::vector<std::string> extensions{extension};
        if (layerDriver == "ESRI Shapefile")
            extensions = {".shp", ".shx", ".dbf", ".prj", ".cpg"};
        else if (layerDriver == "MapInfo File")
            extensions = extension == ".mif"
                             ? std::vector<std::string>{".mif", ".mid"}
                             : std::vector<std::string>{".tab", ".dat", ".map", ".id", ".ind"};
        std::vector<std::string> stems{lower(outputPath.stem().string())};
        if (FormatOf(layerDriver, TextEncoding::Utf8).OneLayerAFile)
            for (const char* kind : {"", "_points", "_routes", "_areas"})
                stems.push_back(stems[0] + "_input" + kind);
        for (const std::string& stem : stems)
            for (const std::string& e : extensions)
                written.push_back(stem + e);
    }
    struct stat folder;
    const auto folderOf = [](const fs::path& p) {
        return p.parent_path().empty() ? std::string(".") : p.parent_path().string();
    };
    const bool folderKnown = !written.empty() && ::stat(folderOf(outputPath).c_str(), &folder) == 0;
    for (const std::string& file : files) {
        if (file.starts_with("/vsi"))
            continue;  // inside an archive: the archive itself is listed
        if (exists && SameFile(target, file))
            return file;
        const fs::path path(file);
        std::string name = path.filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (folderKnown && std::find(written.begin(), written.end(), name) != written.end() &&
            SameFile(folder, folderOf(path)))
            return file;
    }
    return {};
}

std::string FeatureSource::LastOperation() const {
    return state_->Last;
}

namespace {

// Takes one layer's geometries apart into the sheets' datum.
class LayerReader {
public:
    // `dataInCrsOrder`: the layer's coordinates follow its CRS's own axis
    // order rather than GIS order.
    LayerReader(const std::string& sourceWkt, const std::string& sheetWkt, bool dataInCrsOrder)
        : transform_(sourceWkt, sheetWkt),
          swap_(dataInCrsOrder && transform_.SourceNorthFirst()),
          geographic_(transform_.SourceGeographic()) {
        OGRSpatialReference source;
        if (geographic_ && source.importFromWkt(sourceWkt.c_str()) == OGRERR_NONE) {
            degreesPerUnit_ = source.GetAngularUnits() * 180 / std::numbers::pi;
            primeMeridian_ = source.GetPrimeMeridian();
        }
    }

    void Read(const OGRGeometry& g, Feature& out) {
        switch (wkbFlatten(g.getGeometryType())) {
            case wkbPoint: {
                const OGRPoint& p = *g.toPoint();
                if (!p.IsEmpty())
                    out.Points.push_back(Take(p.getX(), p.getY()));
                return;
            }
            case wkbLineString:
            case wkbLinearRing: {
                std::vector<LatLon> route = Line(*g.toLineString());
                if (!route.empty())
                    out.Routes.push_back(std::move(route));
                return;
            }
            case wkbPolygon: {
                const OGRPolygon& polygon = *g.toPolygon();
                if (polygon.IsEmpty())
                    return;
                AreaPolygon area;
                area.Outer = Line(*polygon.getExteriorRing());
                for (int i = 0; i < polygon.getNumInteriorRings(); ++i)
                    area.Holes.push_back(Line(*polygon.getInteriorRing(i)));
                // Drawn in longitude and latitude, a ring is taken as drawn
                // (AreaCover.h); through a plane projection, its edges are short.
                if (!geographic_) {
                    try {
                        UnwrapLongitudes(area);
                    } catch (const std::invalid_argument& e) {
                        throw GeoError(e.what());  // a ring round a pole
                    }
                }
                out.Areas.push_back(std::move(area));
                return;
            }
            default:
                break;
        }
        if (OGR_GT_IsSubClassOf(g.getGeometryType(), wkbGeometryCollection)) {
            for (const OGRGeometry* part : *g.toGeometryCollection())
                Read(*part, out);
            return;
        }
        if (g.hasCurveGeometry()) {
            std::unique_ptr<OGRGeometry> linear(g.getLinearGeometry());
            if (linear)
                return Read(*linear, out);
        }
        throw GeoError(std::string("geometry type ") + g.getGeometryName() +
                       " is not a point, line or polygon");
    }

    std::string LastOperation() const { return transform_.LastOperation(); }
    std::vector<Notice> TakeNotices() { return transform_.TakeNotices(); }

private:
    LatLon Take(double x, double y) {
        if (swap_)
            std::swap(x, y);
        auto [lon, lat] = transform_.Forward(x, y);
        if (geographic_) {
            // A datum shift gives a longitude within -180..180 degrees: it goes
            // back to the turn the file's longitude was in, so that a ring the
            // file draws past the 180th meridian (179 to 181) stays drawn so.
            const double given = x * degreesPerUnit_ + primeMeridian_;
            lon = NearestTurn(lon, given, 360);
        }
        const LatLon taken{ArcSecondsOfDegrees(lat), ArcSecondsOfDegrees(lon)};
        if (!std::isfinite(taken.Lat) || !std::isfinite(taken.Lon)) {
            char given[64];
            std::snprintf(given, sizeof given, "%.17g %.17g", x, y);
            throw GeoError(std::string("the position ") + given +
                           " (as the file gives it) is no place on the earth");
        }
        return taken;
    }

    // A line or ring. Edges of a geographic layer are straight in longitude
    // and latitude, as the choice takes them; those of a projected layer are
    // straight in the projection, as a surveyor draws them, and get the
    // vertices that keep them so within OutlineTolerance.
    std::vector<LatLon> Line(const OGRSimpleCurve& line) {
        std::vector<LatLon> points;
        if (!geographic_) {
            std::vector<std::array<double, 2>> source;
            source.reserve(static_cast<size_t>(line.getNumPoints()));
            for (int i = 0; i < line.getNumPoints(); ++i)
                source.push_back(swap_ ? std::array{line.getY(i), line.getX(i)}
                                       : std::array{line.getX(i), line.getY(i)});
            const auto taken = DensifiedPath(transform_, source);
            points.reserve(taken.size());
            for (const auto& [lon, lat] : taken)
                points.push_back({lat * ArcSecondsPerDegree, lon * ArcSecondsPerDegree});
            return points;
        }
        points.reserve(static_cast<size_t>(line.getNumPoints()));
        for (int i = 0; i < line.getNumPoints(); ++i)
            points.push_back(Take(line.getX(i), line.getY(i)));
        return points;
    }

    CrsTransform transform_;
    bool swap_;
    // A geographic layer's longitude unit and prime meridian, in degrees.
    bool geographic_;
    double degreesPerUnit_ = 1;
    double primeMeridian_ = 0;
};

// Checks one geometry (not empty, not too many vertices, valid polygons) and
// takes it apart into `out`. Throws GeoError saying what is wrong.
void TakeApart(const OGRGeometry& g, LayerReader& reader, Feature& out) {
    if (g.IsEmpty())
        throw GeoError("empty geometry");
    const size_t vertices = VertexCount(g);
    if (vertices > MaxAreaVertices)
        throw GeoError(std::to_string(vertices) + " vertices, more than the limit of " +
                       std::to_string(MaxAreaVertices));
    const OGRwkbGeometryType type = OGR_GT_Flatten(g.getGeometryType());
    if (OGR_GT_IsSubClassOf(type, wkbCurvePolygon) || OGR_GT_IsSubClassOf(type, wkbMultiSurface) ||
        type == wkbGeometryCollection) {
        QuietGdal quiet;
        if (!g.IsValid())
            throw GeoError("not a valid polygon (a ring crosses itself or another)");
    }
    reader.Read(g, out);
}

// The geometry as WKT, cut after a few dozen characters, to name it in a message.
std::string Abridged(const OGRGeometry& g) {
    constexpr size_t Shown = 80;
    std::string text = g.exportToWkt();
    if (text.size() > Shown)
        text = text.substr(0, Shown) + "...";
    return text;
}

std::string Place(const std::string& path, const std::string& layer) {
    return path + ", layer " + layer;
}

}  // namespace

void FeatureSource::ForEach(const std::function<void(const Feature&)>& sink) {
    State& s = *state_;
    NetworkOff offline;
    size_t refusedTaken = 0;
    std::vector<OGRLayer*> layers;
    if (s.Options.Layers.empty()) {
        // GPX lists each vertex of its routes and tracks again as points.
        const bool gpx = DriverName() == "GPX";
        for (OGRLayer* layer : s.Dataset->GetLayers())
            if (!gpx || (!EQUAL(layer->GetName(), "route_points") &&
                         !EQUAL(layer->GetName(), "track_points")))
                layers.push_back(layer);
    } else {
        for (const std::string& name : s.Options.Layers) {
            OGRLayer* layer = s.Dataset->GetLayerByName(name.c_str());
            if (layer) {
                layers.push_back(layer);
                continue;
            }
            std::string known;
            for (OGRLayer* l : s.Dataset->GetLayers())
                known += (known.empty() ? "" : ", ") + std::string(l->GetName());
            Feature missing;
            missing.Layer = name;
            missing.Error = s.Path + ": no layer \"" + name + "\" (the layers are: " + known + ")";
            sink(missing);
        }
    }
    for (OGRLayer* layer : layers) {
        const std::string layerName = layer->GetName();
        Feature result;
        result.Layer = layerName;
        if (const auto unopened = s.Unopened.find(layerName); unopened != s.Unopened.end()) {
            result.Error = Place(s.Path, layerName) + ": " + unopened->second;
            sink(result);
            continue;
        }
        if (layer->GetLayerDefn()->GetGeomFieldCount() == 0) {
            // A table without geometry, e.g. a GeoPackage's attribute table,
            // is passed over unless it was asked for.
            if (!s.Options.Layers.empty()) {
                result.Error = Place(s.Path, layerName) + ": it holds no geometry";
                sink(result);
            }
            continue;
        }
        std::vector<Notice> layerNotices;
        std::optional<LayerReader> reader;
        int idField = -1;
        try {
            QuietGdal quiet;
            const OGRSpatialReference* srs = layer->GetSpatialRef();
            bool dataInCrsOrder = false;
            std::string sourceWkt = s.FallbackWkt;
            if (!srs && s.Options.FallbackCrs.empty())
                layerNotices.push_back(
                    {Notice::NoCrs,
                     Place(s.Path, layerName) +
                         (HasPrj(*s.Dataset, layerName) ? ": its .prj holds no CRS GDAL can read"
                                                        : " states no CRS") +
                         ": taken as " + s.Options.SheetCrs +
                         "; give --from with the CRS it is written in"});
            if (srs) {
                sourceWkt = WktOf(*srs);
                if (sourceWkt.empty())
                    throw GeoError("its CRS cannot be read" + GdalSays());
                // The data are in GIS order (east first) unless the layer keeps
                // its CRS's own axis order.
                OGRSpatialReference traditional(*srs);
                traditional.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
                dataInCrsOrder =
                    traditional.GetDataAxisToSRSAxisMapping() != srs->GetDataAxisToSRSAxisMapping();
            }
            reader.emplace(sourceWkt, s.SheetWkt, dataInCrsOrder);
            const std::string wanted = s.Options.IdField.empty() ? "name" : s.Options.IdField;
            idField = layer->GetLayerDefn()->GetFieldIndex(wanted.c_str());
            if (idField < 0 && !s.Options.IdField.empty())
                throw GeoError("no field \"" + wanted + "\" to identify its features");
        } catch (const GeoError& e) {
            result.Error = Place(s.Path, layerName) + ": " + e.what();
            sink(result);
            continue;
        }
        layer->ResetReading();
        std::string lastId;  // of the feature read last, to say where reading failed
        for (;;) {
            std::unique_ptr<OGRFeature> feature;
            std::string readError;
            {
                GdalFailures failures;
                feature.reset(layer->GetNextFeature());
                readError = failures.First();
                if (failures.Any() && readError.empty())
                    readError = "a read error";
            }
            // Any error GDAL reports while reading is never passed over in
            // silence: with a feature, an error of that feature; without, a
            // row it skipped or a damaged page, the end of the layer.
            if (!readError.empty() && !feature) {
                result = Feature();
                result.Layer = layerName;
                result.Error =
                    Place(s.Path, layerName) + ": GDAL cannot read on " +
                    (lastId.empty() ? "from its first feature" : "after feature " + lastId) + ": " +
                    readError;
                sink(result);
                break;
            }
            if (!feature)
                break;
            result.Id.clear();
            if (idField >= 0 && feature->IsFieldSetAndNotNull(idField))
                result.Id = feature->GetFieldAsString(idField);
            if (result.Id.empty())
                result.Id = std::to_string(feature->GetFID());
            lastId = result.Id;
            result.Points.clear();
            result.Routes.clear();
            result.Areas.clear();
            result.Error.clear();
            result.Notices.clear();
            s.NoteRefused(result);
            for (Notice& notice : layerNotices)
                s.Note(std::move(notice), result);
            layerNotices.clear();
            try {
                if (!readError.empty())
                    throw GeoError("GDAL reports: " + readError);
                const OGRGeometry* g = feature->GetGeometryRef();
                if (!g)
                    throw GeoError("no geometry");
                TakeApart(*g, *reader, result);
            } catch (const GeoError& e) {
                result.Points.clear();
                result.Routes.clear();
                result.Areas.clear();
                result.Error =
                    Place(s.Path, layerName) + ", feature " + result.Id + ": " + e.what();
            }
            for (; refusedTaken < offline.Refused().size(); ++refusedTaken)
                s.Refused.push_back(offline.Refused()[refusedTaken]);
            s.NoteRefused(result);
            s.Last = reader->LastOperation();
            for (Notice& notice : reader->TakeNotices()) {
                notice.Text = Place(s.Path, layerName) + ": " + notice.Text;
                s.Note(std::move(notice), result);
            }
            sink(result);
        }
    }
}

struct WkbReader::State {
    LayerReader Reader;
};

WkbReader::WkbReader(const std::string& sourceWkt, const std::string& sheetWkt)
    : state_(new State{LayerReader(sourceWkt, sheetWkt, false)}) {}

WkbReader::~WkbReader() = default;

void WkbReader::Read(std::span<const unsigned char> wkb, Feature& out) {
    out.Points.clear();
    out.Routes.clear();
    out.Areas.clear();
    OGRGeometry* parsed = nullptr;
    {
        QuietGdal quiet;
        if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &parsed, wkb.size(),
                                              wkbVariantIso) != OGRERR_NONE)
            throw GeoError("not a geometry in WKB (" + std::to_string(wkb.size()) + " bytes)");
    }
    const std::unique_ptr<OGRGeometry> g(parsed);
    try {
        TakeApart(*g, state_->Reader, out);
    } catch (const GeoError& e) {
        out.Points.clear();
        out.Routes.clear();
        out.Areas.clear();
        throw GeoError(std::string(e.what()) + ": " + Abridged(*g));
    }
}

std::string WkbReader::LastOperation() const {
    return state_->Reader.LastOperation();
}

}  // namespace sheetpick::geo
