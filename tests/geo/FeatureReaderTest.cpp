// Reading GIS files into the sheets' datum, and typed coordinates through PROJ,
// checked against PROJ's own command-line tool.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Crs.h"
#include "FeatureReader.h"
#include "GdalFixtures.h"
#include "SheetId.h"

namespace sheetpick::geo {
namespace {

using fixtures::ScratchFolder;

std::vector<Feature> ReadAll(const std::string& path, const ReadOptions& options = {}) {
    auto source = FeatureSource::Open(path, options);
    if (!source)
        throw std::runtime_error(path + " not recognised");
    std::vector<Feature> features;
    source->ForEach([&](const Feature& f) { features.push_back(f); });
    return features;
}

// cs2cs's answer in degrees, first and second axis of the target CRS.
std::vector<double> Cs2cs(const std::string& from, const std::string& to, double a, double b) {
    return fixtures::RunForNumbers("echo '" + std::to_string(a) + " " + std::to_string(b) +
                                   "' | cs2cs -d 10 " + from + " " + to);
}

bool Inside(const std::string& sheet, const LatLon& p) {
    return SheetId::Containing(6, p.Lat, p.Lon) == SheetId::Parse(sheet);
}

// 55.7700 37.6240 in WGS 84 lies in N-37-4-В-а-4 when taken as SK-42, and in
// N-37-4-В-б-3 once PROJ has taken it into SK-42.
TEST(FeatureReader, TakesAGpxWaypointIntoTheSheetsDatum) {
    ScratchFolder folder;
    const std::string gpx = folder / "walk.gpx";
    {
        auto ds = fixtures::Create("GPX", gpx);
        fixtures::AddLayer(
            *ds, "waypoints", 4326, wkbPoint,
            {{"Kremlin", "POINT (37.6240 55.7700)"}, {"Bridge", "POINT (37.6 55.74)"}});
        fixtures::AddLayer(*ds, "tracks", 4326, wkbMultiLineString,
                           {{"walk", "MULTILINESTRING ((37.60 55.74,37.62 55.75,37.65 55.76))"}});
    }
    const auto features = ReadAll(gpx);
    ASSERT_GE(features.size(), 3u);
    const Feature& kremlin = features[0];
    EXPECT_EQ(kremlin.Layer, "waypoints");
    EXPECT_EQ(kremlin.Id, "Kremlin");
    ASSERT_EQ(kremlin.Points.size(), 1u);
    const auto expected = Cs2cs("EPSG:4326", "EPSG:4284", 55.77, 37.624);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_NEAR(kremlin.Points[0].Lat / 3600, expected[0], 1e-8);
    EXPECT_NEAR(kremlin.Points[0].Lon / 3600, expected[1], 1e-8);
    EXPECT_TRUE(Inside("N-37-4-В-б-3", kremlin.Points[0]));
    EXPECT_TRUE(Inside("N-37-4-В-а-4", {55.77 * 3600, 37.624 * 3600}));  // untransformed

    const Feature& track = features.back();
    EXPECT_EQ(track.Layer, "tracks");
    EXPECT_EQ(track.Id, "walk");
    ASSERT_EQ(track.Routes.size(), 1u);
    EXPECT_EQ(track.Routes[0].size(), 3u);
}

TEST(FeatureReader, ReadsAKmlPolygonWithItsHole) {
    ScratchFolder folder;
    const std::string kml = folder / "plot.kml";
    {
        auto ds = fixtures::Create("KML", kml);
        fixtures::AddLayer(*ds, "plots", 4326, wkbPolygon,
                           {{"field",
                             "POLYGON ((37.5 55.7,37.8 55.7,37.8 55.9,37.5 55.9,37.5 55.7),"
                             "(37.6 55.75,37.7 55.75,37.7 55.85,37.6 55.85,37.6 55.75))"}},
                           "Name");
    }
    const auto features = ReadAll(kml);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].Error, "");
    EXPECT_EQ(features[0].Id, "field");
    ASSERT_EQ(features[0].Areas.size(), 1u);
    EXPECT_EQ(features[0].Areas[0].Outer.size(), 5u);
    ASSERT_EQ(features[0].Areas[0].Holes.size(), 1u);
    const auto corner = Cs2cs("EPSG:4326", "EPSG:4284", 55.75, 37.6);
    EXPECT_NEAR(features[0].Areas[0].Holes[0][0].Lat / 3600, corner[0], 1e-8);
    EXPECT_NEAR(features[0].Areas[0].Holes[0][0].Lon / 3600, corner[1], 1e-8);
}

TEST(FeatureReader, TakesAShapefileInGaussKrugerMetres) {
    ScratchFolder folder;
    const std::string shp = folder / "marks.shp";
    {
        auto ds = fixtures::Create("ESRI Shapefile", shp);
        // Shapefiles hold easting first.
        fixtures::AddLayer(*ds, "marks", 28407, wkbPoint, {{"m1", "POINT (7411000 6180000)"}});
    }
    const auto features = ReadAll(shp);
    ASSERT_EQ(features.size(), 1u);
    ASSERT_EQ(features[0].Points.size(), 1u);
    const auto expected = Cs2cs("EPSG:28407", "EPSG:4284", 6180000, 7411000);
    EXPECT_NEAR(features[0].Points[0].Lat / 3600, expected[0], 1e-8);
    EXPECT_NEAR(features[0].Points[0].Lon / 3600, expected[1], 1e-8);
}

TEST(FeatureReader, PicksLayersAndIdFieldsOfAGeoPackage) {
    ScratchFolder folder;
    const std::string gpkg = folder / "project.gpkg";
    {
        auto ds = fixtures::Create("GPKG", gpkg);
        fixtures::AddLayer(*ds, "roads", 4326, wkbLineString,
                           {{"A1", "LINESTRING (37.6 55.7,37.7 55.8)"}}, "code");
        fixtures::AddLayer(*ds, "plots", 4284, wkbPolygon,
                           {{"P1", "POLYGON ((37.5 55.7,37.6 55.7,37.6 55.8,37.5 55.7))"},
                            {"bowtie", "POLYGON ((37 55,38 56,38 55,37 56,37 55))"},
                            {"P3", "POLYGON ((37.5 55.7,37.6 55.7,37.6 55.8,37.5 55.7))"}});
    }
    ReadOptions options;
    options.Layers = {"plots"};
    auto plots = ReadAll(gpkg, options);
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].Id, "P1");
    // Already in the sheets' datum: taken as it is.
    EXPECT_NEAR(plots[0].Areas[0].Outer[0].Lat, 55.7 * 3600, 1e-6);
    EXPECT_NEAR(plots[0].Areas[0].Outer[0].Lon, 37.5 * 3600, 1e-6);
    // A self-crossing polygon is an error naming file, layer and feature; the
    // next feature is read as usual.
    EXPECT_TRUE(plots[1].Areas.empty());
    EXPECT_NE(plots[1].Error.find(gpkg + ", layer plots, feature bowtie: not a valid polygon"),
              std::string::npos)
        << plots[1].Error;
    EXPECT_EQ(plots[2].Error, "");

    options.Layers = {"roads", "rivers"};
    options.IdField = "code";
    auto roads = ReadAll(gpkg, options);
    ASSERT_EQ(roads.size(), 2u);
    EXPECT_NE(roads[0].Error.find("no layer \"rivers\" (the layers are: roads, plots)"),
              std::string::npos)
        << roads[0].Error;
    EXPECT_EQ(roads[1].Id, "A1");
    EXPECT_EQ(roads[1].Routes.size(), 1u);

    options.Layers = {"plots"};  // no field "code" there
    auto noField = ReadAll(gpkg, options);
    ASSERT_EQ(noField.size(), 1u);
    EXPECT_NE(noField[0].Error.find("layer plots: no field \"code\""), std::string::npos);
}

TEST(FeatureReader, ReadsCsvCoordinateColumnsAndLeavesPlainTextAlone) {
    ScratchFolder folder;
    const std::string csv = folder / "points.csv";
    std::ofstream(csv) << "name,Latitude,Longitude\nk,55.77,37.624\n";
    ReadOptions options;
    options.FallbackCrs = "WGS84";
    const auto features = ReadAll(csv, options);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].Id, "k");
    ASSERT_EQ(features[0].Points.size(), 1u);
    EXPECT_TRUE(Inside("N-37-4-В-б-3", features[0].Points[0]));

    const std::string wkt = folder / "shapes.csv";
    std::ofstream(wkt) << "id,WKT\n1,\"POINT (37.624 55.77)\"\n";
    ASSERT_EQ(ReadAll(wkt).size(), 1u);

    for (const char* text : {"coords.txt", "bare.csv"}) {
        const std::string path = folder / text;
        std::ofstream(path) << "55.77,37.624\n55 45 30 N 37 37 E\n";
        EXPECT_EQ(FeatureSource::Open(path, {}), nullptr) << text;
    }
    EXPECT_EQ(FeatureSource::Open(folder / "missing.gpkg", {}), nullptr);

    // A virtual layer could send GDAL anywhere: read as text, not followed.
    const std::string vrt = folder / "elsewhere.vrt";
    std::ofstream(vrt) << "<OGRVRTDataSource><OGRVRTLayer name=\"x\"><SrcDataSource>" << csv
                       << "</SrcDataSource></OGRVRTLayer></OGRVRTDataSource>\n";
    EXPECT_EQ(FeatureSource::Open(vrt, {}), nullptr);
    EXPECT_EQ(FeatureSource::Open("/vsicurl/http://localhost:1/x.geojson", {}), nullptr);
}

// Polygons are taken as drawn in longitude and latitude: one drawn on past the
// 180th meridian (179.9 to 180.1) and the same area split there as RFC 7946
// asks choose the same sheets, on the sheets' own datum (FlatGeobuf) and
// through a datum shift from WGS 84 (GeoJSON), which gives back longitudes
// within -180..180; a step from 179.9 to -179.9 is an edge round the earth; a
// box from -180 to 180 covers every meridian.
TEST(FeatureReader, TakesPolygonsAsDrawnAcrossTheHundredAndEightiethMeridian) {
    ScratchFolder folder;
    const std::vector<std::pair<std::string, std::string>> features = {
        {"past", "POLYGON ((179.9 60.01,180.1 60.01,180.1 60.02,179.9 60.02,179.9 60.01))"},
        {"split",
         "MULTIPOLYGON (((179.9 60.01,180 60.01,180 60.02,179.9 60.02,179.9 60.01)),"
         "((-180 60.01,-179.9 60.01,-179.9 60.02,-180 60.02,-180 60.01)))"},
        {"step", "POLYGON ((179.9 60.01,-179.9 60.01,-179.9 60.02,179.9 60.02,179.9 60.01))"},
        {"world", "POLYGON ((-180 -80,180 -80,180 80,-180 80,-180 -80))"}};
    const std::string sk42 = folder / "sk42.fgb", wgs84 = folder / "wgs84.geojson";
    {
        auto ds = fixtures::Create("FlatGeobuf", sk42);
        fixtures::AddLayer(*ds, "sk42", 4284, wkbUnknown, features);
    }
    {
        // Not the world: it lies outside the area of every datum shift.
        auto ds = fixtures::Create("GeoJSON", wgs84);
        fixtures::AddLayer(*ds, "wgs84", 4326, wkbUnknown, {features.begin(), features.end() - 1});
    }
    const auto cover = [](const Feature& f, int scale) {
        EXPECT_EQ(f.Error, "");
        const int scales[] = {scale};
        return CoverAreas(f.Areas, scales)[0];
    };
    for (const std::string& path : {sk42, wgs84}) {
        SCOPED_TRACE(path);
        const auto read = ReadAll(path);
        ASSERT_GE(read.size(), 3u);
        // 0.2 degrees of longitude: 720", about 3.2 sheets of 225", split by
        // the meridian into 2 on either side; 0.01 degrees of latitude in one row.
        EXPECT_EQ(cover(read[0], 6).size(), 4u);
        EXPECT_EQ(cover(read[0], 6), cover(read[1], 6));
        EXPECT_GT(read[0].Areas[0].Outer[1].Lon, 648'000);
        // From 179.9 west to -179.9: columns 1 to 5758 of 5760.
        EXPECT_EQ(cover(read[2], 6).size(), 5758u);
    }
    const auto world = ReadAll(sk42)[3];
    EXPECT_EQ(cover(world, 0).size(), 60u * 40u);
}

// A polygon of a projected layer, whose edges are short, is joined the short
// way round: in UTM zone 60 (central meridian 177 degrees east), a square of
// 15 km astride the 180th meridian chooses sheets on both sides, and few; a
// square round the north pole in polar stereographic metres is refused.
TEST(FeatureReader, JoinsAProjectedPolygonTheShortWayRound) {
    ScratchFolder folder;
    const std::string path = folder / "utm.gpkg";
    {
        auto ds = fixtures::Create("GPKG", path);
        fixtures::AddLayer(
            *ds, "utm", 32660, wkbPolygon,
            {{"a",
              "POLYGON ((660000 6650000,675000 6650000,675000 6665000,660000 6665000,"
              "660000 6650000))"}});
    }
    const auto read = ReadAll(path);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].Error, "");
    const int scales[] = {3};
    const auto chosen = CoverAreas(read[0].Areas, scales)[0];
    std::set<int32_t> columns;
    for (const SheetId& s : chosen)
        columns.insert(s.Column());
    EXPECT_EQ(columns, (std::set<int32_t>{0, 719}));
    EXPECT_LE(chosen.size(), 6u);

    // One that winds round the pole has no such way: an error of that feature.
    const std::string polar = folder / "polar.geojson";
    {
        auto ds = fixtures::Create("GeoJSON", polar);
        fixtures::AddLayer(*ds, "polar", 3995, wkbPolygon,
                           {{"cap",
                             "POLYGON ((-500000 -500000,500000 -500000,500000 500000,"
                             "-500000 500000,-500000 -500000))"}});
    }
    ReadOptions onWgs84;
    onWgs84.SheetCrs = Wgs84;
    const auto cap = ReadAll(polar, onWgs84);
    ASSERT_EQ(cap.size(), 1u);
    EXPECT_NE(cap[0].Error.find("feature cap: a ring winds round a pole"), std::string::npos)
        << cap[0].Error;
    EXPECT_TRUE(cap[0].Areas.empty());
}

TEST(CrsTransform, TakesTypedCoordinatesInTheirOwnAxisOrder) {
    CrsTransform fromWgs(ResolveCrs("WGS84"), ResolveSheetCrs(DefaultSheetCrs));
    EXPECT_TRUE(fromWgs.SourceNorthFirst());
    const auto [lon, lat] = fromWgs.Forward(37.624, 55.77);
    const auto expected = Cs2cs("EPSG:4326", "EPSG:4284", 55.77, 37.624);
    EXPECT_NEAR(lat, expected[0], 1e-9);
    EXPECT_NEAR(lon, expected[1], 1e-9);
    EXPECT_NE(fromWgs.LastOperation().find("accuracy"), std::string::npos)
        << fromWgs.LastOperation();

    // EPSG:28407 is northing first: x = 6 180 000 north, y = 7 411 000 east.
    CrsTransform fromGk(ResolveCrs("EPSG:28407"), ResolveSheetCrs(DefaultSheetCrs));
    EXPECT_TRUE(fromGk.SourceNorthFirst());
    EXPECT_FALSE(fromGk.SourceGeographic());
    const auto [gkLon, gkLat] = fromGk.Forward(7411000, 6180000);
    const auto gk = Cs2cs("EPSG:28407", "EPSG:4284", 6180000, 7411000);
    EXPECT_NEAR(gkLat, gk[0], 1e-9);
    EXPECT_NEAR(gkLon, gk[1], 1e-9);

    CrsTransform fromMercator(ResolveCrs("EPSG:3857"), ResolveSheetCrs(DefaultSheetCrs));
    EXPECT_FALSE(fromMercator.SourceNorthFirst());

    // A PROJ string with +towgs84 binds its CRS to WGS 84: read through it.
    CrsTransform bound(ResolveCrs("+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,"
                                  "0.35,0.79,-0.22 +no_defs"),
                       ResolveSheetCrs(DefaultSheetCrs));
    EXPECT_TRUE(bound.SourceGeographic());
    EXPECT_FALSE(bound.SourceNorthFirst());
}

// Notices, once a transform: a zone's position past its overlap of 30', and
// a CRS with no known datum shift to the sheets' datum.
TEST(CrsTransform, NoticesPositionsPastAZoneAndBallparkShifts) {
    CrsTransform zone7(ResolveCrs("EPSG:28407"), ResolveSheetCrs(DefaultSheetCrs));
    for (const double lon : {35.6, 42.4}) {  // inside the overlap
        const auto metres = Cs2cs("EPSG:4284", "EPSG:28407", 55.7, lon);
        zone7.Forward(metres[1], metres[0]);
    }
    EXPECT_TRUE(zone7.TakeNotices().empty());
    for (const double lon : {35.4, 44.0}) {
        const auto metres = Cs2cs("EPSG:4284", "EPSG:28407", 55.7, lon);
        zone7.Forward(metres[1], metres[0]);
    }
    const auto notices = zone7.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].What, Notice::PastZone);
    EXPECT_NE(notices[0].Text.find("longitude 35.4°E lies 0.60° west of the zone"),
              std::string::npos)
        << notices[0].Text;

    const std::string local =
        "GEOGCS[\"Local\",DATUM[\"Local\",SPHEROID[\"Krassowsky 1940\","
        "6378245,298.3]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\","
        "0.0174532925199433]]";
    CrsTransform ballpark(ResolveCrs(local), ResolveSheetCrs(DefaultSheetCrs));
    ballpark.Forward(37.6, 55.7);
    ballpark.Forward(37.7, 55.8);
    const auto said = ballpark.TakeNotices();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].What, Notice::Ballpark);
    CrsTransform known(ResolveCrs("EPSG:4326"), ResolveSheetCrs(DefaultSheetCrs));
    known.Forward(37.6, 55.7);
    EXPECT_TRUE(known.TakeNotices().empty());
}

TEST(TypedCoordinates, TakesLinesAndBoxesIntoTheSheetsDatum) {
    TypedCoordinates wgs("EPSG:4326", DefaultSheetCrs);
    EXPECT_FALSE(wgs.Projected());
    const LatLon moscow = wgs.FromLatLon(55.77 * 3600, 37.624 * 3600);
    EXPECT_EQ(SheetId::Containing(6, moscow.Lat, moscow.Lon), SheetId::Parse("N-37-4-В-б-3"));

    TypedCoordinates gk("EPSG:28407", DefaultSheetCrs);
    EXPECT_TRUE(gk.Projected());
    const LatLon mark = gk.FromPair(6180000, 7411000);  // as typed: northing, easting
    const auto expected = Cs2cs("EPSG:28407", "EPSG:4284", 6180000, 7411000);
    EXPECT_NEAR(mark.Lat / 3600, expected[0], 1e-9);
    EXPECT_NEAR(mark.Lon / 3600, expected[1], 1e-9);

    // A box of 1 degree by 1 degree: its corners, and the vertices that keep
    // its edges within 0.1 m of the meridians and parallels of WGS 84 (the
    // datum shift is smooth: few); a box in a projection gets more (OutlineTest).
    const auto box = wgs.Box(55 * 3600, 37 * 3600, 56 * 3600, 38 * 3600);
    ASSERT_GE(box.size(), 4u);
    EXPECT_LT(box.size(), 64u);
    const auto sw = Cs2cs("EPSG:4326", "EPSG:4284", 55, 37);
    EXPECT_NEAR(box[0].Lat / 3600, sw[0], 1e-8);
    EXPECT_NEAR(box[0].Lon / 3600, sw[1], 1e-8);
    EXPECT_GT(gk.Box(6180000, 7411000, 6190000, 7421000).size(), 4u);
}

TEST(CrsTransform, RefusesWhatItCannotTake) {
    EXPECT_THROW(ResolveCrs("EPSG:999999"), GeoError);
    EXPECT_THROW(ResolveCrs("no such CRS"), GeoError);
    EXPECT_THROW(ResolveCrs("/etc/passwd"), GeoError);      // a file that holds no CRS
    EXPECT_THROW(ResolveSheetCrs("EPSG:28407"), GeoError);  // projected
    CrsTransform t(ResolveCrs("EPSG:4326"), ResolveSheetCrs(DefaultSheetCrs));
    EXPECT_THROW(t.Forward(37, 95), GeoError);
    EXPECT_THROW(t.Forward(std::nan(""), 55), GeoError);
    // Far outside the area of use of every WGS 84 to SK-42 transformation.
    try {
        t.Forward(-50, -15);
        ADD_FAILURE() << "used: " << t.LastOperation();
    } catch (const GeoError& e) {
        EXPECT_NE(std::string(e.what()).find("outside the area of use"), std::string::npos)
            << e.what();
    }
}

TEST(CrsTransform, NeedsNoAreaOfUseOnTheSheetsOwnDatum) {
    // No datum is shifted between CRSs on SK-42, so positions anywhere on
    // earth go through, as cs2cs takes them: Paris, Buenos Aires and Sydney
    // in EPSG:4284 itself, and Gauss-Kruger zone 7 well past its edges.
    CrsTransform same(ResolveCrs("EPSG:4284"), ResolveSheetCrs(DefaultSheetCrs));
    for (const auto [lon, lat] :
         {std::array{2.35, 48.85}, std::array{-58.4, -34.6}, std::array{151.21, -33.87}}) {
        const auto [toLon, toLat] = same.Forward(lon, lat);
        EXPECT_DOUBLE_EQ(toLon, lon);
        EXPECT_DOUBLE_EQ(toLat, lat);
    }
    CrsTransform zone7(ResolveCrs("EPSG:28407"), ResolveSheetCrs(DefaultSheetCrs));
    for (const auto [north, east] : {std::array{6170000.0, 7193000.0},     // 35.9 degrees east
                                     std::array{6170000.0, 7689000.0}}) {  // 42.0 degrees east
        const auto [lon, lat] = zone7.Forward(east, north);
        const auto expected = Cs2cs("EPSG:28407", "EPSG:4284", north, east);
        EXPECT_NEAR(lat, expected[0], 1e-9);
        EXPECT_NEAR(lon, expected[1], 1e-9);
    }
    // A real shift outside its area names the position, latitude first as
    // degrees are written everywhere.
    CrsTransform wgs(ResolveCrs("EPSG:4326"), ResolveSheetCrs(DefaultSheetCrs));
    try {
        wgs.Forward(-58.4, -34.6);
        ADD_FAILURE() << "used: " << wgs.LastOperation();
    } catch (const GeoError& e) {
        EXPECT_NE(std::string(e.what()).find("(-34.6, -58.4 in WGS 84)"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace sheetpick::geo

namespace sheetpick::geo {
namespace {

// A file holds doubles: the double nearest to a sheet's corner is that corner,
// so the point names its own sheet (69 deg 20 min has no exact double, and its
// plain product with 3 600 falls short of the edge).
TEST(FeatureReader, TakesTheDoubleNearestAnEdgeAsTheEdge) {
    ScratchFolder folder;
    const std::string path = folder / "corner.fgb";
    {
        auto ds = fixtures::Create("FlatGeobuf", path);
        fixtures::AddLayer(*ds, "corner", 4284, wkbPoint,
                           {{"corner", "POINT (32 69.33333333333333)"}});
    }
    const auto features = ReadAll(path);
    ASSERT_EQ(features.size(), 1u);
    ASSERT_EQ(features[0].Points.size(), 1u);
    EXPECT_EQ(features[0].Points[0].Lat, 249600.0);
    EXPECT_EQ(SheetId::Containing(2, features[0].Points[0].Lat, features[0].Points[0].Lon),
              SheetId::Parse("R-36-XXI"));
}

}  // namespace
}  // namespace sheetpick::geo
