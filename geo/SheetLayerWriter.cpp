#include "SheetLayerWriter.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "Crs.h"
#include "QuietGdal.h"

namespace sheetpick::geo {

namespace fs = std::filesystem;

namespace {

constexpr double SecondsPerDegree = ArcSecondsPerDegree;
constexpr double DensifyStep = 225;  // 3'45" in arc-seconds

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Drivers that keep one layer in a file: the input layer goes to a file of its own.
bool OneLayerAFile(const std::string& driver) {
    for (const char* d :
         {"ESRI Shapefile", "GeoJSON", "GeoJSONSeq", "FlatGeobuf", "CSV", "MapInfo File", "GPX"})
        if (driver == d)
            return true;
    return false;
}

// Drivers that need one geometry type a layer.
bool OneTypeALayer(const std::string& driver) {
    return driver == "ESRI Shapefile";
}

bool AlwaysWgs84(const std::string& driver) {
    return driver == "GeoJSON" || driver == "GeoJSONSeq";
}

std::string ScaleText(int denominator) {
    const std::string digits = std::to_string(denominator);
    std::string text = "1:";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ' ';
        text += digits[i];
    }
    return text;
}

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};

class Writer {
public:
    Writer(GDALDriver& driver, const std::string& sheetWkt, const std::string& outWkt)
        : driver_(driver), transform_(sheetWkt, outWkt) {
        outSrs_.importFromWkt(outWkt.c_str());
        outSrs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }

    Dataset Create(const fs::path& path) {
        Dataset d(driver_.Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!d)
            throw GeoError("cannot create " + path.string() + GdalSays());
        return d;
    }

    OGRLayer& MakeLayer(GDALDataset& d, const std::string& name, OGRwkbGeometryType type) {
        std::vector<const char*> options;
        const std::string driver = driver_.GetDescription();
        if (driver == "CSV")
            options.push_back("GEOMETRY=AS_WKT");
        if (driver == "GeoJSON")
            options.push_back("RFC7946=YES");
        options.push_back(nullptr);
        OGRLayer* layer =
            d.CreateLayer(name.c_str(), &outSrs_, type, const_cast<char**>(options.data()));
        if (!layer)
            throw GeoError("cannot create layer " + name + GdalSays());
        return *layer;
    }

    static void AddField(OGRLayer& layer, const char* name, OGRFieldType type) {
        OGRFieldDefn field(name, type);
        if (layer.CreateField(&field) != OGRERR_NONE)
            throw GeoError(std::string("cannot add field ") + name + " to layer " +
                           layer.GetName() + GdalSays());
    }

    static void Put(OGRLayer& layer, OGRFeature& feature) {
        if (layer.CreateFeature(&feature) != OGRERR_NONE)
            throw GeoError(std::string("cannot write a feature to layer ") + layer.GetName() +
                           GdalSays());
    }

    void Point(OGRSimpleCurve& curve, double latSeconds, double lonSeconds) {
        const auto [x, y] =
            transform_.Forward(lonSeconds / SecondsPerDegree, latSeconds / SecondsPerDegree);
        curve.addPoint(x, y);
    }

    // The sheet's outline, a vertex at least every 3'45" along each edge.
    std::unique_ptr<OGRPolygon> Outline(const SheetRecord& s) {
        auto ring = std::make_unique<OGRLinearRing>();
        const std::array<std::array<double, 2>, 5> corners{{{s.South, s.West},
                                                            {s.South, s.East},
                                                            {s.North, s.East},
                                                            {s.North, s.West},
                                                            {s.South, s.West}}};
        for (size_t k = 0; k + 1 < corners.size(); ++k) {
            const auto [lat0, lon0] = corners[k];
            const auto [lat1, lon1] = corners[k + 1];
            const double length = std::max(std::fabs(lat1 - lat0), std::fabs(lon1 - lon0));
            const int steps = std::max(1, static_cast<int>(std::ceil(length / DensifyStep)));
            for (int i = 0; i < steps; ++i) {
                const double t = static_cast<double>(i) / steps;
                Point(*ring, lat0 + (lat1 - lat0) * t, lon0 + (lon1 - lon0) * t);
            }
        }
        ring->closeRings();
        auto polygon = std::make_unique<OGRPolygon>();
        polygon->addRingDirectly(ring.release());
        return polygon;
    }

    std::unique_ptr<OGRLineString> Line(const std::vector<LatLon>& points, bool ring) {
        std::unique_ptr<OGRLineString> line(ring ? new OGRLinearRing : new OGRLineString);
        for (const LatLon& p : points)
            Point(*line, p.Lat, p.Lon);
        if (ring)
            static_cast<OGRLinearRing*>(line.get())->closeRings();
        return line;
    }

    // The parts of an input of the kinds asked for, as one geometry.
    std::unique_ptr<OGRGeometry> Geometry(const InputRecord& r, bool points, bool routes,
                                          bool areas) {
        auto multiPoint = std::make_unique<OGRMultiPoint>();
        auto multiLine = std::make_unique<OGRMultiLineString>();
        auto multiPolygon = std::make_unique<OGRMultiPolygon>();
        if (points)
            for (const LatLon& p : r.Points) {
                const auto [x, y] =
                    transform_.Forward(p.Lon / SecondsPerDegree, p.Lat / SecondsPerDegree);
                OGRPoint point(x, y);
                multiPoint->addGeometry(&point);
            }
        if (routes)
            for (const auto& route : r.Routes)
                multiLine->addGeometryDirectly(Line(route, false).release());
        if (areas)
            for (const AreaPolygon& area : r.Areas) {
                auto polygon = std::make_unique<OGRPolygon>();
                polygon->addRingDirectly(
                    static_cast<OGRLinearRing*>(Line(area.Outer, true).release()));
                for (const auto& hole : area.Holes)
                    polygon->addRingDirectly(
                        static_cast<OGRLinearRing*>(Line(hole, true).release()));
                multiPolygon->addGeometryDirectly(polygon.release());
            }
        const int kinds = !multiPoint->IsEmpty() + !multiLine->IsEmpty() + !multiPolygon->IsEmpty();
        if (kinds > 1) {
            auto all = std::make_unique<OGRGeometryCollection>();
            for (OGRGeometryCollection* part :
                 {static_cast<OGRGeometryCollection*>(multiPoint.get()),
                  static_cast<OGRGeometryCollection*>(multiLine.get()),
                  static_cast<OGRGeometryCollection*>(multiPolygon.get())})
                for (const OGRGeometry* g : *part)
                    all->addGeometry(g);
            return all;
        }
        if (!multiPolygon->IsEmpty())
            return multiPolygon;
        if (!multiLine->IsEmpty())
            return multiLine;
        if (!multiPoint->IsEmpty())
            return multiPoint;
        return nullptr;
    }

private:
    GDALDriver& driver_;
    CrsTransform transform_;
    OGRSpatialReference outSrs_;
};

void WriteSheets(Writer& w, GDALDataset& d, std::span<const SheetRecord> sheets) {
    OGRLayer& layer = w.MakeLayer(d, "sheets", wkbPolygon);
    Writer::AddField(layer, "name", OFTString);
    Writer::AddField(layer, "scale", OFTString);
    Writer::AddField(layer, "denominator", OFTInteger);
    Writer::AddField(layer, "layer", OFTString);
    Writer::AddField(layer, "id", OFTString);
    Writer::AddField(layer, "line", OFTInteger64);
    for (const char* edge : {"south", "west", "north", "east"})
        Writer::AddField(layer, edge, OFTReal);
    for (const SheetRecord& s : sheets) {
        std::unique_ptr<OGRFeature, FeatureDeleter> f(
            OGRFeature::CreateFeature(layer.GetLayerDefn()));
        f->SetField(0, s.Name.c_str());
        f->SetField(1, ScaleText(s.Denominator).c_str());
        f->SetField(2, s.Denominator);
        f->SetField(3, s.InputLayer.c_str());
        f->SetField(4, s.InputId.c_str());
        if (s.InputLine > 0)
            f->SetField(5, static_cast<GIntBig>(s.InputLine));
        f->SetField(6, s.South / SecondsPerDegree);
        f->SetField(7, s.West / SecondsPerDegree);
        f->SetField(8, s.North / SecondsPerDegree);
        f->SetField(9, s.East / SecondsPerDegree);
        f->SetGeometryDirectly(w.Outline(s).release());
        Writer::Put(layer, *f);
    }
}

void WriteInput(Writer& w, GDALDataset& d, const std::string& name,
                std::span<const InputRecord> inputs, OGRwkbGeometryType type, bool points,
                bool routes, bool areas) {
    OGRLayer& layer = w.MakeLayer(d, name, type);
    Writer::AddField(layer, "layer", OFTString);
    Writer::AddField(layer, "id", OFTString);
    Writer::AddField(layer, "line", OFTInteger64);
    for (const InputRecord& r : inputs) {
        std::unique_ptr<OGRGeometry> g = w.Geometry(r, points, routes, areas);
        if (!g)
            continue;
        std::unique_ptr<OGRFeature, FeatureDeleter> f(
            OGRFeature::CreateFeature(layer.GetLayerDefn()));
        f->SetField(0, r.Layer.c_str());
        f->SetField(1, r.Id.c_str());
        if (r.Line > 0)
            f->SetField(2, static_cast<GIntBig>(r.Line));
        f->SetGeometryDirectly(g.release());
        Writer::Put(layer, *f);
    }
}

// Moves every file of the finished folder over its namesake beside the target.
void MoveInto(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        std::error_code error;
        fs::rename(entry.path(), to / entry.path().filename(), error);
        if (error)
            throw GeoError("cannot put " + (to / entry.path().filename()).string() +
                           " in place: " + error.message());
    }
}

}  // namespace

std::string DriverForName(const std::string& path) {
    GDALAllRegister();
    const std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return {};
    const std::string extension = Lower(name.substr(dot + 1));
    std::vector<std::string> found;
    GDALDriverManager* manager = GetGDALDriverManager();
    for (int i = 0; i < manager->GetDriverCount(); ++i) {
        GDALDriver* driver = manager->GetDriver(i);
        if (!driver->GetMetadataItem(GDAL_DCAP_VECTOR) ||
            !driver->GetMetadataItem(GDAL_DCAP_CREATE))
            continue;
        const char* list = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
        if (!list)
            list = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
        if (!list)
            continue;
        std::istringstream words{Lower(list)};
        for (std::string word; words >> word;)
            if (word == extension)
                found.push_back(driver->GetDescription());
    }
    // Only the usual GIS formats go by their extension (a .txt is text, not
    // Geoconcept); where two drivers claim one, the first here. Any other
    // driver is chosen by its name.
    for (const char* usual : {"GPKG", "ESRI Shapefile", "LIBKML", "KML", "GeoJSON", "GeoJSONSeq",
                              "FlatGeobuf", "CSV", "GPX", "GML", "SQLite", "MapInfo File"})
        if (std::find(found.begin(), found.end(), usual) != found.end())
            return usual;
    return {};
}

bool IsLayerDriver(const std::string& name) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    return driver && driver->GetMetadataItem(GDAL_DCAP_VECTOR) &&
           driver->GetMetadataItem(GDAL_DCAP_CREATE);
}

void WriteSheetLayers(const WriteOptions& options, std::span<const SheetRecord> sheets,
                      std::span<const InputRecord> inputs) {
    GDALAllRegister();
    const fs::path target = fs::absolute(options.Path);
    const std::string driverName =
        options.Driver.empty() ? DriverForName(options.Path) : options.Driver;
    if (driverName.empty())
        throw GeoError(options.Path + ": no GIS format is known for this file name");
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
    if (!IsLayerDriver(driverName))
        throw GeoError(options.Path + ": \"" + driverName +
                       "\" is not a GDAL driver that writes vector layers");
    if (fs::is_directory(target))
        throw GeoError(options.Path + " is a folder");

    const std::string sheetWkt = ResolveSheetCrs(options.SheetCrs);
    std::string outWkt = options.ToCrs.empty() ? sheetWkt : ResolveCrs(options.ToCrs);
    if (AlwaysWgs84(driverName)) {
        if (!options.ToCrs.empty())
            throw GeoError(options.Path + ": GeoJSON is always in WGS 84 (RFC 7946); " +
                           "leave out --to or choose another format");
        outWkt = ResolveCrs(Wgs84);
    }

    // Write into a fresh folder beside the target, then rename over it.
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (target.parent_path() / hidden).string();
    if (!mkdtemp(pattern.data()))
        throw GeoError(options.Path + ": cannot write beside it: " + std::strerror(errno));
    const fs::path scratch = pattern;
    try {
        QuietGdal quiet;
        Writer w(*driver, sheetWkt, outWkt);
        const fs::path main = scratch / target.filename();
        const fs::path inputPath =
            scratch / (target.stem().string() + "_input" + target.extension().string());
        const bool apart = OneLayerAFile(driverName);
        {
            Dataset d = w.Create(main);
            WriteSheets(w, *d, sheets);
            if (!inputs.empty() && OneTypeALayer(driverName)) {
                // A file for each kind present: out_input.shp, or
                // out_input_points.shp, out_input_routes.shp, out_input_areas.shp.
                bool hasPoints = false, hasRoutes = false, hasAreas = false;
                for (const InputRecord& r : inputs) {
                    hasPoints = hasPoints || !r.Points.empty();
                    hasRoutes = hasRoutes || !r.Routes.empty();
                    hasAreas = hasAreas || !r.Areas.empty();
                }
                const bool several = hasPoints + hasRoutes + hasAreas > 1;
                const auto kind = [&](bool present, const char* suffix, OGRwkbGeometryType type,
                                      bool p, bool r, bool a) {
                    if (!present)
                        return;
                    const std::string stem =
                        target.stem().string() + "_input" + (several ? suffix : "");
                    Dataset own = w.Create(scratch / (stem + target.extension().string()));
                    WriteInput(w, *own, stem, inputs, type, p, r, a);
                };
                kind(hasPoints, "_points", wkbMultiPoint, true, false, false);
                kind(hasRoutes, "_routes", wkbMultiLineString, false, true, false);
                kind(hasAreas, "_areas", wkbMultiPolygon, false, false, true);
            } else if (!inputs.empty() && apart) {
                Dataset own = w.Create(inputPath);
                WriteInput(w, *own, "input", inputs, wkbUnknown, true, true, true);
            } else if (!inputs.empty()) {
                WriteInput(w, *d, "input", inputs, wkbUnknown, true, true, true);
            }
        }
        if (CPLGetLastErrorType() == CE_Failure)
            throw GeoError("writing failed" + GdalSays());
        MoveInto(scratch, target.parent_path());
        fs::remove_all(scratch);
    } catch (const GeoError& e) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        throw GeoError(options.Path + ": " + e.what());
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        throw GeoError(options.Path + ": " + e.what());
    }
}

}  // namespace sheetpick::geo
