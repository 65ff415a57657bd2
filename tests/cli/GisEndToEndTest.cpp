// sheetpick-cli with GIS files in and out, datums through PROJ and areas, run
// as a program. Fixtures are made here through GDAL's API; answers are checked
// against PROJ's cs2cs, hand-worked sheets and the layers read back by GDAL.
#include "../geo/GdalFixtures.h"
#include "CliFixture.h"
#include "SheetId.h"

namespace cli_test {
namespace {

using fixtures::AddLayer;

class CliGis : public CliEndToEnd {
protected:
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
};

// 55.7700 37.6240, a WGS 84 reading: N-37-4-В-а-4 taken as SK-42 as it is,
// N-37-4-В-б-3 once PROJ has taken it into SK-42 (cs2cs agrees).
TEST_F(CliGis, TakesTypedCoordinatesFromTheirDatum) {
    const auto sk42 =
        fixtures::RunForNumbers("echo '55.7700 37.6240' | cs2cs -d 10 EPSG:4326 EPSG:4284");
    ASSERT_GE(sk42.size(), 2u);
    EXPECT_EQ(SheetId::Containing(6, sk42[0] * 3600, sk42[1] * 3600),
              SheetId::Parse("N-37-4-В-б-3"));
    const Outcome wgs = Run({"--from", "EPSG:4326", "--scale", "10k", "55.7700 37.6240"});
    ASSERT_EQ(wgs.Status, 0) << wgs.Err;
    EXPECT_EQ(wgs.Out, "N-37-4-В-б-3\n");
    const Outcome plain = Run({"--scale", "10k", "55.7700 37.6240"});
    EXPECT_EQ(plain.Out, "N-37-4-В-а-4\n");

    // Gauss-Kruger zone 7 metres, northing first, as EPSG:28407 orders them;
    // PROJ's operation said once with --verbose; a bad line in its place.
    const auto gk =
        fixtures::RunForNumbers("echo '6180000 7411000' | cs2cs -d 10 EPSG:28407 EPSG:4284");
    const Outcome metres = Run({"--from", "EPSG:28407", "--verbose", "--scale", "10k"},
                               "6180000 7411000\n6180000 7411000\n55.77 x\n");
    EXPECT_EQ(metres.Status, 1);
    EXPECT_EQ(SheetId::Parse(metres.Out.substr(0, metres.Out.find('\n'))),
              SheetId::Containing(6, gk[0] * 3600, gk[1] * 3600));
    EXPECT_NE(metres.Out.find("ERROR: line 3: \"55.77 x\""), std::string::npos) << metres.Out;
    size_t said = 0;
    for (size_t at = metres.Err.find("PROJ transforms by"); at != std::string::npos;
         at = metres.Err.find("PROJ transforms by", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << metres.Err;

    const Outcome unknown = Run({"--from", "EPSG:999999", "55 37"});
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Err.find("unknown CRS \"EPSG:999999\""), std::string::npos);
    const Outcome outside = Run({"--from", "WGS84", "-15 -50"});
    EXPECT_EQ(outside.Status, 1);
    EXPECT_NE(outside.Out.find("outside the area of use"), std::string::npos) << outside.Out;
}

TEST_F(CliGis, GivesEachFeatureItsResultWithLayerAndId) {
    {
        auto gpx = fixtures::Create("GPX", Path("walk.gpx"));
        AddLayer(*gpx, "waypoints", 4326, wkbPoint, {{"Kremlin", "POINT (37.6240 55.7700)"}});
        AddLayer(*gpx, "tracks", 4326, wkbMultiLineString,
                 {{"walk", "MULTILINESTRING ((37.60 55.74,37.62 55.75,37.65 55.76))"}});
    }
    WriteFile(Dir / "lines.txt", "55.7700 37.6240\n");
    const Outcome run = Run({"--format", "json", "--scale", "10k", "--input-file", "walk.gpx",
                             "--input-file", "lines.txt"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::istringstream lines(run.Out);
    std::vector<json::Value> results;
    for (std::string line; std::getline(lines, line);)
        results.push_back(json::Parse(line));
    ASSERT_EQ(results.size(), 3u) << run.Out;
    EXPECT_EQ(results[0]["layer"].Text, "waypoints");
    EXPECT_EQ(results[0]["id"].Text, "Kremlin");
    EXPECT_EQ(results[0]["1:10000"][0].Text, "N-37-4-В-б-3");  // from WGS 84
    EXPECT_EQ(results[1]["layer"].Text, "tracks");
    EXPECT_EQ(results[1]["id"].Text, "walk");
    EXPECT_GE(results[1]["1:10000"].Size(), 2u);
    // A text file beside it: lines in the sheets' datum, as ever.
    EXPECT_EQ(results[2]["input"].Text, "55.7700 37.6240");
    EXPECT_EQ(results[2]["1:10000"][0].Text, "N-37-4-В-а-4");

    const Outcome text =
        Run({"--scale", "10k", "--input-file", "walk.gpx", "--layer", "waypoints"});
    EXPECT_EQ(text.Out, "# waypoints: Kremlin\nN-37-4-В-б-3\n");
}

// A field round a wood: the 1:25 000 sheet wholly inside the hole is left out.
TEST_F(CliGis, ChoosesTheSheetsOfAPolygonWithAHole) {
    {
        auto kml = fixtures::Create("KML", Path("field.kml"));
        AddLayer(*kml, "field", 4284, wkbPolygon,
                 {{"F7",
                   "POLYGON ((37.53 55.69,37.85 55.70,37.86 55.90,37.52 55.88,37.53 55.69),"
                   "(37.62 55.745,37.755 55.745,37.755 55.838,37.62 55.838,37.62 55.745))"}},
                 "Name");
    }
    const Outcome run = Run({"--scale", "25k", "--input-file", "field.kml"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.find("N-37-4-В-б\n"), std::string::npos) << run.Out;  // in the hole
    for (const char* name : {"N-37-4-В-а", "N-37-4-В-в", "N-37-4-Г-а", "N-37-4-А-в"})
        EXPECT_NE(run.Out.find(std::string(name) + "\n"), std::string::npos) << name;
}

TEST_F(CliGis, ReadsLayersOfAGeoPackageAndGoesOnPastBadFeatures) {
    {
        auto gpkg = fixtures::Create("GPKG", Path("project.gpkg"));
        AddLayer(*gpkg, "plots", 4284, wkbPolygon,
                 {{"bowtie", "POLYGON ((37 55,38 56,38 55,37 56,37 55))"},
                  {"sheet",
                   "POLYGON ((37.5625 55.75,37.625 55.75,37.625 55.7916666666666667,"
                   "37.5625 55.7916666666666667,37.5625 55.75))"}},
                 "code");
        AddLayer(*gpkg, "marks", 28407, wkbPoint, {{"m1", "POINT (7411000 6180000)"}});
    }
    const Outcome run = Run({"--scale", "10k", "--input-file", "project.gpkg", "--layer", "plots",
                             "--layer", "rivers", "--id-field", "code"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("no layer \"rivers\""), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("layer plots, feature bowtie: not a valid polygon"), std::string::npos)
        << run.Out;
    // A sheet's own outline chooses that sheet alone.
    EXPECT_NE(run.Out.find("# plots: sheet\nN-37-4-В-а-4\n"), std::string::npos) << run.Out;
}

TEST_F(CliGis, WritesLayersThroughOgr) {
    const std::string gpkg = Path("sheets.gpkg");
    const Outcome run = Run({"--scale", "100k,10k", "--output-file", gpkg, "55.755 37.61", "--bbox",
                             "55.75", "37.5625", "55:47:30", "37.625"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    auto ds = fixtures::Open(gpkg);
    ASSERT_TRUE(ds);
    OGRLayer* sheets = ds->GetLayerByName("sheets");
    ASSERT_NE(sheets, nullptr);
    EXPECT_STREQ(sheets->GetSpatialRef()->GetAuthorityCode(nullptr), "4284");
    std::vector<std::string> rows;
    for (auto& f : *sheets)
        rows.push_back(std::string(f->GetFieldAsString("name")) + " " +
                       f->GetFieldAsString("scale") + " " + f->GetFieldAsString("layer") + " " +
                       f->GetFieldAsString("id") + " " +
                       std::to_string(f->GetFieldAsInteger64("line")));
    const std::vector<std::string> expected = {
        "N-37-4 1:100000 bbox 55.75 37.5625 55:47:30 37.625 0",
        "N-37-4-В-а-4 1:10000 bbox 55.75 37.5625 55:47:30 37.625 0",
        "N-37-4 1:100000  55.755 37.61 1", "N-37-4-В-а-4 1:10000  55.755 37.61 1"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(ds->GetLayerByName("input")->GetFeatureCount(), 2);

    // GeoJSON in WGS 84; another CRS on request.
    ASSERT_EQ(Run({"--scale", "1M", "--output-file", "s.geojson", "55 37"}).Status, 0);
    auto json = fixtures::Open(Path("s.geojson"));
    ASSERT_TRUE(json);
    EXPECT_STREQ(json->GetLayer(0)->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    ASSERT_EQ(
        Run({"--scale", "1M", "--to", "EPSG:28407", "--output-file", "gk.gpkg", "55 37"}).Status,
        0);
    EXPECT_STREQ(fixtures::Open(Path("gk.gpkg"))
                     ->GetLayerByName("sheets")
                     ->GetSpatialRef()
                     ->GetAuthorityCode(nullptr),
                 "28407");

    // A write that fails (no file may grow past 64 KiB) leaves the earlier file.
    WriteFile(Dir / "keep.gpkg", "earlier");
    const Outcome failed =
        Run({"--scale", "10k", "--output-file", "keep.gpkg", "--bbox", "55", "37", "56", "38"}, "",
            64 * 1024);
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "keep.gpkg"), "earlier");
    EXPECT_NE(failed.Err.find("keep.gpkg"), std::string::npos) << failed.Err;
}

TEST_F(CliGis, CoversBoxesAndUnions) {
    // A box across the 180th meridian, and the union of it with a point.
    const Outcome across = Run({"--scale", "1M", "--bbox", "60.1", "179.9", "60.2", "-179.9"});
    ASSERT_EQ(across.Status, 0) << across.Err;
    EXPECT_EQ(across.Out, "# bbox: 60.1 179.9 60.2 -179.9\nP-1\nP-60\n");  // zones from 180 W
    const Outcome joined =
        Run({"--union", "--scale", "1M", "--bbox", "60.1", "179.9", "60.2", "-179.9", "55 37"});
    ASSERT_EQ(joined.Status, 0) << joined.Err;
    EXPECT_EQ(joined.Out, "N-37\nP-1\nP-60\n");
    const Outcome bad = Run({"--bbox", "56", "37", "55", "38"});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Out.find("not below the north edge"), std::string::npos) << bad.Out;
}

}  // namespace
}  // namespace cli_test
