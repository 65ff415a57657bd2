#include "ScanGeoref.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "QuietGdal.h"
#include "SheetGrid.h"

namespace sheetpick::geo {

namespace {

constexpr int FirstZone = 2, LastZone = 32;  // EPSG:28402 .. EPSG:28432
constexpr int ZoneEpsgBase = 28400;
constexpr double ZoneWidthDegrees = 6;
// Tie points: a grid of this many a side over the frame and a little past it,
// each placed by the projective map and taken into the target CRS, so that
// GDAL's thin plate spline follows both the scan's tilt and the target's curves.
constexpr int TieGrid = 9;
constexpr double TieMargin = 0.06;  // share of the frame's side past each edge
// The warp's own cut stands this many pixels outside the outline; the exact
// cut is then drawn on the output's own grid.
constexpr double CutMarginPixels = 3;
constexpr int BlockSize = 512;

struct DatasetCloser {
    void operator()(void* ds) const {
        if (ds)
            GDALClose(ds);
    }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct Args {
    CPLStringList List;
    Args& operator<<(const std::string& a) {
        List.AddString(a.c_str());
        return *this;
    }
};

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The ground resolution to two significant digits.
double RoundResolution(double r) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(r)) - 1);
    return std::round(r / magnitude) * magnitude;
}

struct ScaledProgress {
    const std::function<bool(double)>* Whole;
    double From, To;
    static int Call(double share, const char*, void* data) {
        auto* self = static_cast<ScaledProgress*>(data);
        if (!*self->Whole)
            return TRUE;
        return (*self->Whole)(self->From + (self->To - self->From) * share) ? TRUE : FALSE;
    }
};

std::string Failure(const GdalFailures& failures, const std::string& what) {
    return failures.First().empty() ? what : what + ": " + failures.First();
}

// A unique scratch name in GDAL's memory file system.
std::string MemoryPath(const std::string& leaf) {
    static std::atomic<unsigned> counter{0};
    return "/vsimem/sheetpick_georef_" + std::to_string(counter++) + "_" + leaf;
}

// The target's units per pixel at the scan's middle: the mean of the two
// sides' lengths over their pixels.
double ScanResolution(const std::vector<std::array<double, 2>>& ground,
                      const FrameCorners& corners) {
    double metres = 0, pixels = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        metres += std::hypot(ground[n][0] - ground[k][0], ground[n][1] - ground[k][1]);
        pixels += std::hypot(corners[n].X - corners[k].X, corners[n].Y - corners[k].Y);
    }
    return metres / pixels;
}

void WriteCutline(const std::string& path, OGRSpatialReference& srs, const OGRGeometry& cut) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    std::unique_ptr<GDALDataset> ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        throw GeoError("cannot write the cutline");
    OGRLayer* layer = ds->CreateLayer("cut", &srs, wkbPolygon, nullptr);
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetGeometry(&cut);
    if (layer->CreateFeature(&feature) != OGRERR_NONE)
        throw GeoError("cannot write the cutline");
}

}  // namespace

std::string SheetZoneCrs(const SheetId& sheet) {
    const SheetEdges edges = sheet.Bounds();
    double middle = (edges.West + edges.East) / 2 / ArcSecondsPerDegree;
    if (middle < 0)
        middle += 360;
    const int zone = static_cast<int>(std::floor(middle / ZoneWidthDegrees)) + 1;
    if (zone < FirstZone || zone > LastZone)
        throw GeoError("the sheet " + sheet.MarkedName() + " lies in Gauss-Kruger zone " +
                       std::to_string(zone) + ", which has no system of SK-42 (zones " +
                       std::to_string(FirstZone) + " to " + std::to_string(LastZone) +
                       "): name the target CRS");
    return "EPSG:" + std::to_string(ZoneEpsgBase + zone);
}

std::vector<std::array<double, 2>> SheetOutline(const SheetId& sheet,
                                                const std::string& targetWkt) {
    CrsTransform transform(ResolveSheetCrs(DefaultSheetCrs), targetWkt);
    return Outline(transform, sheet);
}

GeorefResult Georeference(const std::string& scan, const SheetId& sheet,
                          const FrameCorners& corners, const std::string& output,
                          const GeorefOptions& options) {
    GDALAllRegister();
    GdalFailures failures;
    Dataset source(GDALOpen(scan.c_str(), GA_ReadOnly));
    if (!source)
        throw GeoError(Failure(failures, "cannot read the scan " + scan));
    const int width = GDALGetRasterXSize(source.get());
    const int height = GDALGetRasterYSize(source.get());
    for (int k = 0; k < 4; ++k)
        if (!(corners[k].X >= 0 && corners[k].X <= width && corners[k].Y >= 0 &&
              corners[k].Y <= height))
            throw GeoError(std::string("the ") + CornerNames[k] + " corner (" +
                           Number(corners[k].X) + ", " + Number(corners[k].Y) +
                           ") lies outside the scan (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels)");

    const std::string zoneWkt = ResolveCrs(SheetZoneCrs(sheet));
    const std::string targetWkt =
        options.TargetCrs.empty() ? zoneWkt : ResolveCrs(options.TargetCrs);
    const bool inZone = targetWkt == zoneWkt;

    // The frame's corners in the zone's metres, east first.
    CrsTransform toZone(ResolveSheetCrs(DefaultSheetCrs), zoneWkt);
    const SheetEdges e = sheet.Bounds();
    const double lat[4] = {e.North, e.North, e.South, e.South};
    const double lon[4] = {e.West, e.East, e.East, e.West};
    std::vector<cv::Point2d> pixels, metres;
    for (int k = 0; k < 4; ++k) {
        const auto p = toZone.Forward(lon[k] / ArcSecondsPerDegree, lat[k] / ArcSecondsPerDegree);
        metres.emplace_back(p[0], p[1]);
        pixels.emplace_back(corners[k].X, corners[k].Y);
    }
    std::vector<cv::Point2f> pf(pixels.begin(), pixels.end()), mf;
    // Metres relative to the north-west corner keep single precision exact enough.
    for (const auto& m : metres)
        mf.emplace_back(static_cast<float>(m.x - metres[0].x),
                        static_cast<float>(m.y - metres[0].y));
    // The projective map from the scan's pixels to the zone's metres.
    const cv::Mat h = cv::getPerspectiveTransform(pf, mf);
    double cross = 0;
    for (int k = 0; k < 4; ++k) {
        const auto& a = pixels[k];
        const auto& b = pixels[(k + 1) % 4];
        const auto& c = pixels[(k + 2) % 4];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (k > 0 && turn * cross <= 0)
            throw GeoError(
                "the four corners do not go round the frame in the order north-west, "
                "north-east, south-east, south-west");
        cross = turn;
    }

    // Tie points over the frame and a little past it.
    std::vector<cv::Point2d> tiePixels;
    for (int i = 0; i < TieGrid; ++i)
        for (int j = 0; j < TieGrid; ++j) {
            const double u = -TieMargin + (1 + 2 * TieMargin) * i / (TieGrid - 1);
            const double v = -TieMargin + (1 + 2 * TieMargin) * j / (TieGrid - 1);
            const cv::Point2d top = pixels[0] + (pixels[1] - pixels[0]) * u;
            const cv::Point2d bottom = pixels[3] + (pixels[2] - pixels[3]) * u;
            tiePixels.push_back(top + (bottom - top) * v);
        }
    // The corners first, exactly.
    tiePixels.insert(tiePixels.begin(), pixels.begin(), pixels.end());
    std::vector<cv::Point2d> tieMetres;
    cv::perspectiveTransform(tiePixels, tieMetres, h);
    std::unique_ptr<CrsTransform> toTarget;
    if (!inZone)
        toTarget = std::make_unique<CrsTransform>(zoneWkt, targetWkt);
    std::vector<GDAL_GCP> gcps(tiePixels.size());
    std::vector<std::array<double, 2>> ground;
    std::vector<std::string> ids;
    for (size_t i = 0; i < tiePixels.size(); ++i) {
        double x = tieMetres[i].x + metres[0].x, y = tieMetres[i].y + metres[0].y;
        if (i < 4) {
            x = metres[i].x;
            y = metres[i].y;
        }
        if (toTarget) {
            const auto p = toTarget->Forward(x, y);
            x = p[0];
            y = p[1];
        }
        ground.push_back({x, y});
        ids.push_back(i < 4 ? CornerNames[i] : std::to_string(i - 3));
    }
    for (size_t i = 0; i < gcps.size(); ++i) {
        gcps[i].pszId = const_cast<char*>(ids[i].c_str());
        gcps[i].pszInfo = const_cast<char*>("");
        gcps[i].dfGCPPixel = tiePixels[i].x;
        gcps[i].dfGCPLine = tiePixels[i].y;
        gcps[i].dfGCPX = ground[i][0];
        gcps[i].dfGCPY = ground[i][1];
        gcps[i].dfGCPZ = 0;
    }

    OGRSpatialReference targetSrs;
    targetSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (targetSrs.importFromWkt(targetWkt.c_str()) != OGRERR_NONE)
        throw GeoError("the target CRS cannot be used");

    GeorefResult result;
    result.Output = output;
    result.TargetCrs = targetWkt;
    {
        const char* name = targetSrs.GetName();
        result.TargetName = name ? name : "";
    }
    std::vector<std::array<double, 2>> cornerGround(ground.begin(), ground.begin() + 4);
    const double resolution = options.Resolution > 0
                                  ? options.Resolution
                                  : RoundResolution(ScanResolution(cornerGround, corners));
    result.Resolution = resolution;

    // The scan with its tie points, as a virtual copy; a palette expanded
    // first, so that the warp mixes colours, not their numbers.
    const std::string tied = MemoryPath("tied.vrt");
    Args translateArgs;
    translateArgs << "-of"
                  << "VRT";
    GDALRasterBandH first = GDALGetRasterBand(source.get(), 1);
    if (first && GDALGetRasterColorTable(first))
        translateArgs << "-expand"
                      << "rgb";
    GDALTranslateOptions* to = GDALTranslateOptionsNew(translateArgs.List.List(), nullptr);
    Dataset tiedDs(GDALTranslate(tied.c_str(), source.get(), to, nullptr));
    GDALTranslateOptionsFree(to);
    if (!tiedDs)
        throw GeoError(Failure(failures, "cannot read the scan " + scan));
    if (GDALSetGCPs2(tiedDs.get(), static_cast<int>(gcps.size()), gcps.data(),
                     OGRSpatialReference::ToHandle(&targetSrs)) != CE_None)
        throw GeoError(Failure(failures, "cannot tie the scan to the ground"));

    // Residuals of the transformation GDAL fits.
    {
        void* tps = GDALCreateTPSTransformer(static_cast<int>(gcps.size()), gcps.data(), FALSE);
        if (tps) {
            for (size_t i = 0; i < gcps.size(); ++i) {
                double x = ground[i][0], y = ground[i][1], z = 0;
                int ok = 0;
                GDALTPSTransform(tps, TRUE, 1, &x, &y, &z, &ok);
                result.Residuals.push_back(ok ? std::hypot(x - tiePixels[i].x, y - tiePixels[i].y)
                                              : -1);
            }
            GDALDestroyTPSTransformer(tps);
        }
    }

    // The outline, exact, and a little outside it for the warp's own cut.
    OGRLinearRing ring;
    for (const auto& p : SheetOutline(sheet, targetWkt))
        ring.addPoint(p[0], p[1]);
    OGRPolygon outline;
    outline.addRing(&ring);
    std::unique_ptr<OGRGeometry> cut(outline.Buffer(CutMarginPixels * resolution, 4));
    OGREnvelope box;
    cut->getEnvelope(&box);
    const double minX = std::floor(box.MinX / resolution) * resolution;
    const double minY = std::floor(box.MinY / resolution) * resolution;
    const double maxX = std::ceil(box.MaxX / resolution) * resolution;
    const double maxY = std::ceil(box.MaxY / resolution) * resolution;

    const std::filesystem::path out(output);
    const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : ".";
    // Scratch files beside the output, hidden, so that the last step is a rename.
    std::string hidden(".");
    hidden += out.filename().string();
    const std::string warpedPath = (folder / (hidden + ".warp.tif")).string();
    const std::string partPath = (folder / (hidden + ".part")).string();
    const std::string cutPath = MemoryPath("cut.shp");
    struct Cleanup {
        std::string Warped, Part, Cut, Tied;
        ~Cleanup() {
            std::error_code error;
            std::filesystem::remove(Warped, error);
            std::filesystem::remove(Part, error);
            if (GDALDriverH shp = GDALGetDriverByName("ESRI Shapefile"))
                GDALDeleteDataset(shp, Cut.c_str());
            VSIUnlink(Tied.c_str());
        }
    } cleanup{warpedPath, partPath, cutPath, tied};

    Args warpArgs;
    warpArgs << "-of"
             << "GTiff"
             << "-co"
             << "TILED=YES"
             << "-co"
             << "BLOCKXSIZE=" + std::to_string(BlockSize) << "-co"
             << "BLOCKYSIZE=" + std::to_string(BlockSize) << "-co"
             << "BIGTIFF=IF_SAFER"
             << "-t_srs" << targetWkt << "-tps"
             << "-r" << options.Resampling << "-tr" << Number(resolution) << Number(resolution)
             << "-dstalpha"
             << "-multi"
             << "-wo"
             << "NUM_THREADS=ALL_CPUS"
             << "-wm"
             << "512"
             << "-overwrite";
    if (!options.KeepCollar) {
        WriteCutline(cutPath, targetSrs, *cut);
        warpArgs << "-cutline" << cutPath << "-te" << Number(minX) << Number(minY) << Number(maxX)
                 << Number(maxY);
    } else {
        warpArgs << "-tap";
    }
    GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(warpArgs.List.List(), nullptr);
    ScaledProgress warpShare{&options.Progress, 0, 0.6};
    GDALWarpAppOptionsSetProgress(wo, ScaledProgress::Call, &warpShare);
    GDALDatasetH tiedHandle = tiedDs.get();
    int usage = 0;
    Dataset warped(GDALWarp(warpedPath.c_str(), nullptr, 1, &tiedHandle, wo, &usage));
    GDALWarpAppOptionsFree(wo);
    if (!warped)
        throw GeoError(Failure(failures, "cannot warp the scan to " + output));

    if (!options.KeepCollar) {
        // Outside the outline: the alpha band cleared, pixel centres deciding,
        // so that two sheets on one grid share their edge's pixels exactly.
        const int bands = GDALGetRasterCount(warped.get());
        OGRLinearRing extent;
        extent.addPoint(minX - resolution, minY - resolution);
        extent.addPoint(maxX + resolution, minY - resolution);
        extent.addPoint(maxX + resolution, maxY + resolution);
        extent.addPoint(minX - resolution, maxY + resolution);
        extent.closeRings();
        OGRPolygon outside;
        outside.addRing(&extent);
        outside.addRing(&ring);
        int alpha = bands;
        double burn = 0;
        OGRGeometryH geometry = OGRGeometry::ToHandle(&outside);
        ScaledProgress cutShare{&options.Progress, 0.6, 0.65};
        if (GDALRasterizeGeometries(warped.get(), 1, &alpha, 1, &geometry, nullptr, nullptr, &burn,
                                    nullptr, ScaledProgress::Call, &cutShare) != CE_None)
            throw GeoError(Failure(failures, "cannot cut the collar off " + output));
    }

    Args cogArgs;
    cogArgs << "-of"
            << "COG"
            << "-co"
            << "COMPRESS=" + options.Compression << "-co"
            << "BLOCKSIZE=" + std::to_string(BlockSize) << "-co"
            << "OVERVIEWS=AUTO"
            << "-co"
            << "OVERVIEW_RESAMPLING=AVERAGE"
            << "-co"
            << "NUM_THREADS=ALL_CPUS"
            << "-co"
            << "BIGTIFF=IF_SAFER";
    if (options.Compression == "JPEG")
        cogArgs << "-co"
                << "QUALITY=" + std::to_string(options.Quality);
    else if (options.Compression != "NONE")
        cogArgs << "-co"
                << "PREDICTOR=YES";
    GDALTranslateOptions* co = GDALTranslateOptionsNew(cogArgs.List.List(), nullptr);
    if (!co)
        throw GeoError(Failure(failures, "cannot write " + output));
    ScaledProgress cogShare{&options.Progress, 0.65, 1};
    GDALTranslateOptionsSetProgress(co, ScaledProgress::Call, &cogShare);
    Dataset written(GDALTranslate(partPath.c_str(), warped.get(), co, &usage));
    GDALTranslateOptionsFree(co);
    if (!written)
        throw GeoError(Failure(failures, "cannot write " + output));
    written.reset();
    warped.reset();
    std::error_code error;
    std::filesystem::rename(partPath, output, error);
    if (error)
        throw GeoError("cannot write " + output + ": " + error.message());

    if (options.WorldFile) {
        double gt[6];
        Dataset back(GDALOpen(output.c_str(), GA_ReadOnly));
        if (!back || GDALGetGeoTransform(back.get(), gt) != CE_None ||
            !GDALWriteWorldFile(output.c_str(), "tfw", gt))
            throw GeoError(Failure(failures, "cannot write the world file of " + output));
    }
    if (options.PointsFile) {
        std::ofstream points(output + ".points");
        char* wkt = nullptr;
        const char* wktOptions[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
        targetSrs.exportToWkt(&wkt, wktOptions);
        points << "#CRS: " << (wkt ? wkt : "") << "\n";
        CPLFree(wkt);
        points << "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
        points.precision(17);
        for (int k = 0; k < 4; ++k)
            points << ground[k][0] << ',' << ground[k][1] << ',' << corners[k].X << ','
                   << -corners[k].Y << ",1,0,0,0\n";
        if (!points.flush())
            throw GeoError("cannot write " + output + ".points");
    }
    return result;
}

FrameCorners ReadPointsFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw GeoError("cannot read the points file " + path);
    std::vector<ScanPixel> found;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.starts_with("mapX"))
            continue;
        std::vector<double> values;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            values.push_back(CPLAtof(field.c_str()));
        if (values.size() < 4)
            throw GeoError("the points file " + path +
                           " holds a line that is not mapX,mapY,sourceX,sourceY");
        if (values.size() >= 5 && values[4] == 0)
            continue;  // turned off in the Georeferencer
        found.push_back({values[2], -values[3]});
    }
    if (found.size() != 4)
        throw GeoError("the points file " + path + " holds " + std::to_string(found.size()) +
                       " points; it should hold the frame's four corners");
    // North-west: least x + y; south-east: most; north-east: most x - y.
    FrameCorners corners;
    auto by = [&](auto key) {
        return *std::max_element(
            found.begin(), found.end(),
            [&](const ScanPixel& a, const ScanPixel& b) { return key(a) < key(b); });
    };
    corners[0] = by([](const ScanPixel& p) { return -(p.X + p.Y); });
    corners[1] = by([](const ScanPixel& p) { return p.X - p.Y; });
    corners[2] = by([](const ScanPixel& p) { return p.X + p.Y; });
    corners[3] = by([](const ScanPixel& p) { return p.Y - p.X; });
    return corners;
}

void BuildMosaic(const std::vector<std::string>& scans, const std::string& vrt) {
    GDALAllRegister();
    GdalFailures failures;
    std::vector<const char*> names;
    for (const auto& s : scans)
        names.push_back(s.c_str());
    Args args;
    // The sheets' masks as the mosaic's alpha: nothing shown outside them.
    args << "-resolution"
         << "highest"
         << "-addalpha";
    GDALBuildVRTOptions* o = GDALBuildVRTOptionsNew(args.List.List(), nullptr);
    int usage = 0;
    Dataset ds(GDALBuildVRT(vrt.c_str(), static_cast<int>(names.size()), nullptr, names.data(), o,
                            &usage));
    GDALBuildVRTOptionsFree(o);
    if (!ds)
        throw GeoError(Failure(failures, "cannot build the mosaic " + vrt));
}

}  // namespace sheetpick::geo
