// Sheets written as GIS layers through OGR and read back through GDAL.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Crs.h"
#include "GdalFixtures.h"
#include "SheetLayerWriter.h"

namespace sheetpick::geo {
namespace {

using fixtures::ScratchFolder;

// N-37-4-В-б-3 (1:10 000) and N-37-4 (1:100 000), edges in degrees.
const SheetRecord TenK{"N-37-4-В-б-3",
                       6,
                       false,
                       200'700 / 3600.0,
                       135'450 / 3600.0,
                       200'850 / 3600.0,
                       135'675 / 3600.0,
                       {"", "", "", 1}};
const SheetRecord HundredK{"N-37-4",
                           3,
                           false,
                           199'200 / 3600.0,
                           133'200 / 3600.0,
                           200'400 / 3600.0,
                           135'000 / 3600.0,
                           {"plots.gpkg", "plots", "P1", 0}};

std::vector<InputRecord> Inputs() {
    InputRecord point{{{{200'772, 135'453}}, {}, {}}, {"", "", "", 1}};
    InputRecord area{{}, {"plots.gpkg", "plots", "P1", 0}};
    area.Areas.push_back({{{199'500, 134'000}, {199'500, 134'500}, {200'000, 134'500}}, {}});
    return {point, area};
}

WriteOptions To(const std::string& path, const std::string& driver, const std::string& toCrs) {
    WriteOptions options;
    options.Path = path;
    options.Driver = driver;
    options.SheetCrs = DefaultSheetCrs;
    options.ToCrs = toCrs;
    return options;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SheetLayerWriter, WritesAGeoPackageOfSheetsAndInput) {
    ScratchFolder folder;
    const std::string path = folder / "sheets.gpkg";
    const SheetRecord sheets[] = {TenK, HundredK};
    WriteSheetLayers(To(path, "", ""), sheets, Inputs());
    auto ds = fixtures::Open(path);
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->GetLayerByName("sheets");
    ASSERT_NE(layer, nullptr);
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "4284");
    ASSERT_EQ(layer->GetFeatureCount(), 2);
    std::unique_ptr<OGRFeature> f(layer->GetNextFeature());
    EXPECT_STREQ(f->GetFieldAsString("name"), "N-37-4-В-б-3");
    EXPECT_STREQ(f->GetFieldAsString("scale"), "1:10000");
    EXPECT_EQ(f->GetFieldAsInteger("southern"), 0);
    EXPECT_EQ(f->GetFieldAsInteger("denominator"), 10'000);
    EXPECT_EQ(f->GetFieldAsInteger64("line"), 1);
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("south"), 55.75);
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("west"), 37.625);
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("north"), 200'850 / 3600.0);
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("east"), 135'675 / 3600.0);
    OGREnvelope box;
    f->GetGeometryRef()->getEnvelope(&box);
    EXPECT_DOUBLE_EQ(box.MinX, 37.625);
    EXPECT_DOUBLE_EQ(box.MinY, 55.75);

    // Densified: in the sheets' datum a vertex every minute, so that the
    // layer may be reprojected by moving its vertices alone.
    f.reset(layer->GetNextFeature());
    EXPECT_STREQ(f->GetFieldAsString("layer"), "plots");
    EXPECT_STREQ(f->GetFieldAsString("id"), "P1");
    EXPECT_TRUE(f->IsFieldNull(f->GetFieldIndex("line")));
    const OGRLinearRing* ring = f->GetGeometryRef()->toPolygon()->getExteriorRing();
    EXPECT_EQ(ring->getNumPoints(), 2 * (20 + 30) + 1);  // 1200"/60" -> 20, 1800"/60" -> 30
    for (int i = 0; i + 1 < ring->getNumPoints(); ++i)
        EXPECT_LE(std::max(std::fabs(ring->getX(i + 1) - ring->getX(i)),
                           std::fabs(ring->getY(i + 1) - ring->getY(i))),
                  60 / 3600.0 + 1e-12);

    OGRLayer* input = ds->GetLayerByName("input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetFeatureCount(), 2);
}

TEST(SheetLayerWriter, WritesGeoJsonInWgs84AndOtherCrsOnRequest) {
    ScratchFolder folder;
    const SheetRecord sheets[] = {TenK};
    const std::string json = folder / "sheets.geojson";
    WriteSheetLayers(To(json, "", ""), sheets, {});
    auto ds = fixtures::Open(json);
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->GetLayer(0);
    std::unique_ptr<OGRFeature> f(layer->GetNextFeature());
    const OGRLinearRing* ring = f->GetGeometryRef()->toPolygon()->getExteriorRing();
    // The south-west corner, SK-42 to WGS 84 by cs2cs.
    const auto corner =
        fixtures::RunForNumbers("echo '55.75 37.625' | cs2cs -d 10 EPSG:4284 EPSG:4326");
    EXPECT_NEAR(ring->getY(0), corner[0], 1e-7);
    EXPECT_NEAR(ring->getX(0), corner[1], 1e-7);
    EXPECT_THROW(WriteSheetLayers(To(json, "", "EPSG:3857"), sheets, {}), GeoError);

    const std::string gk = folder / "sheets_gk.gpkg";
    WriteSheetLayers(To(gk, "", "EPSG:28407"), sheets, {});
    auto gkds = fixtures::Open(gk);
    OGRLayer* gkLayer = gkds->GetLayerByName("sheets");
    EXPECT_STREQ(gkLayer->GetSpatialRef()->GetAuthorityCode(nullptr), "28407");
    std::unique_ptr<OGRFeature> gkf(gkLayer->GetNextFeature());
    const OGRLinearRing* gkRing = gkf->GetGeometryRef()->toPolygon()->getExteriorRing();
    const auto metres =
        fixtures::RunForNumbers("echo '55.75 37.625' | cs2cs -d 4 EPSG:4284 EPSG:28407");
    EXPECT_NEAR(gkRing->getX(0), metres[1], 1e-3);  // easting, GIS order
    EXPECT_NEAR(gkRing->getY(0), metres[0], 1e-3);
}

TEST(SheetLayerWriter, WritesShapefilesBesideEachOther) {
    ScratchFolder folder;
    const SheetRecord sheets[] = {TenK, HundredK};
    WriteSheetLayers(To(folder / "out.shp", "", ""), sheets, Inputs());
    auto ds = fixtures::Open(folder / "out.shp");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), 2);
    EXPECT_TRUE(fixtures::Open(folder / "out_input_points.shp"));
    EXPECT_TRUE(fixtures::Open(folder / "out_input_areas.shp"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(SheetLayerWriter, LeavesAnEarlierFileAsItWasWhenAWriteFails) {
    ScratchFolder folder;
    const std::string path = folder / "keep.gpkg";
    std::ofstream(path) << "earlier contents";
    const SheetRecord bad{"X", 6, false, std::nan(""), 0, 1 / 3600.0, 1 / 3600.0, {"", "", "", 1}};
    const SheetRecord sheets[] = {TenK, bad};
    EXPECT_THROW(WriteSheetLayers(To(path, "", ""), sheets, {}), GeoError);
    EXPECT_EQ(Slurp(path), "earlier contents");
    EXPECT_THROW(WriteSheetLayers(To(path, "NoSuchDriver", ""), sheets, {}), GeoError);
    EXPECT_THROW(WriteSheetLayers(To(folder / "x.unknownext", "", ""), sheets, {}), GeoError);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);  // no scratch folder left behind

    const SheetRecord good[] = {TenK};
    WriteSheetLayers(To(path, "", ""), good, {});
    EXPECT_NE(Slurp(path), "earlier contents");
}

TEST(SheetLayerWriter, KnowsDriversByTheirExtensions) {
    EXPECT_EQ(DriverForName("a.gpkg"), "GPKG");
    EXPECT_EQ(DriverForName("a.SHP"), "ESRI Shapefile");
    EXPECT_EQ(DriverForName("a.geojson"), "GeoJSON");
    EXPECT_EQ(DriverForName("a.fgb"), "FlatGeobuf");
    EXPECT_EQ(DriverForName("a.csv"), "CSV");
    EXPECT_EQ(DriverForName("a.kml"), "KML");  // not LIBKML, slow past a few thousand
    EXPECT_EQ(DriverForName("a.kmz"), "LIBKML");
    EXPECT_EQ(DriverForName("a.txt"), "");
    EXPECT_EQ(DriverForName("list"), "");
}

}  // namespace
}  // namespace sheetpick::geo
