// sheetpick-cli at the edges of GIS work: Gauss-Kruger zones past their
// edges, CRSs in every form, layers of every writable driver, special and
// linked output files, signals, huge areas, typing traps and zipped inputs.
// Fixtures are made here by GDAL's own tools (ogr2ogr), mknod, mkfifo and
// signals; answers are checked against PROJ's cs2cs, GDAL's gdaltransform,
// sheets worked out by hand and layers read back by GDAL.
#include "../geo/GdalFixtures.h"
#include "CliFixture.h"
#include "SheetId.h"

namespace cli_test {
namespace {

class CliGisEdge : public CliEndToEnd {
protected:
    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // Runs a shell command in Dir (ogr2ogr, cs2cs...); its status.
    int Shell(const std::string& command) const {
        return std::system(("cd '" + Dir.string() + "' && " + command).c_str());
    }

    // The sheet of `scale` holding a point given in degrees.
    static std::string SheetAt(int scale, double lat, double lon) {
        return Utf8FromCp1251(SheetId::Containing(scale, lat * 3600, lon * 3600).Name());
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

// Zones are used past their edges: parcels at Mozhaisk (35.9..36.1 degrees
// east) kept in zone 7, and points just past 42 degrees east, are taken
// without a word; a point past the zone's overlap of 30' is taken with one
// notice a run.
TEST_F(CliGisEdge, TakesGaussKrugerZonesPastTheirEdges) {
    WriteFile(Dir / "parcels.csv",
              "name,wkt\nfield,\"POLYGON ((35.9 55.5,36.1 55.5,36.1 55.6,35.9 55.6,35.9 55.5))\"\n");
    ASSERT_EQ(Shell("ogr2ogr -s_srs EPSG:4284 -t_srs EPSG:28407 -oo GEOM_POSSIBLE_NAMES=wkt "
                    "parcels.shp parcels.csv"),
              0);
    const Outcome parcels = Run({"--scale", "1M,100k", "--input-file", "parcels.shp"});
    ASSERT_EQ(parcels.Status, 0) << parcels.Out << parcels.Err;
    EXPECT_EQ(parcels.Err, "");
    EXPECT_EQ(parcels.Out, "# parcels: field\n1 : 1 000 000\nN-36\nN-37\n\n1 : 100 000\n" +
                               SheetAt(3, 55.55, 35.95) + "\n" + SheetAt(3, 55.55, 36.05) + "\n");

    // 42.01 and 42.4 degrees east in zone 7 (inside the overlap), then 43.51
    // and 44.01 (past it), by cs2cs's metres.
    std::string lines;
    for (const double lon : {42.01, 42.4, 43.51, 44.01}) {
        const auto metres = fixtures::RunForNumbers("echo '55.77 " + std::to_string(lon) +
                                                    "' | cs2cs -d 4 EPSG:4284 EPSG:28407");
        ASSERT_GE(metres.size(), 2u);
        char line[64];
        std::snprintf(line, sizeof line, "%.4f %.4f\n", metres[0], metres[1]);
        lines += line;
    }
    for (const char* option : {"--from", "--gk"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{"--scale", "10k"};
        if (std::string(option) == "--from")
            args.insert(args.end(), {"--from", "EPSG:28407"});
        else
            args.push_back("--gk");
        const Outcome run = Run(args, lines);
        ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
        EXPECT_EQ(run.Out, SheetAt(6, 55.77, 42.01) + "\n" + SheetAt(6, 55.77, 42.4) + "\n" +
                               SheetAt(6, 55.77, 43.51) + "\n" + SheetAt(6, 55.77, 44.01) + "\n");
        EXPECT_EQ(Count(run.Err, "past its overlap of 30'"), 1u) << run.Err;
        EXPECT_NE(run.Err.find("longitude 43.51°E lies 1.51° east of the zone of Pulkovo 1942 / "
                               "Gauss-Kruger zone 7 (36°E to 42°E)"),
                  std::string::npos)
            << run.Err;
    }

    // A decimal comma, read as a separator, gets a word about it.
    const Outcome comma = Run({"--gk", "6183913,5 7413757,6"});
    EXPECT_EQ(comma.Status, 1);
    EXPECT_NE(comma.Out.find("names zone 0"), std::string::npos) << comma.Out;
    EXPECT_NE(comma.Out.find("decimals are written with a point"), std::string::npos) << comma.Out;
}

// Typed coordinates are latitude first in every form of a geographic CRS:
// an EPSG code, WKT, a PROJ string with +towgs84 (a bound CRS) and a .prj
// file; the answers agree with PROJ's and GDAL's own tools. A CRS that cannot
// be used is a usage error.
TEST_F(CliGisEdge, ReadsTypedLatitudeFirstInEveryFormOfACrs) {
    const std::string towgs84 =
        "+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +no_defs";
    ASSERT_EQ(Shell("projinfo -q -o WKT1_GDAL EPSG:4326 | tr -d '\\n' > wgs84.wkt"), 0);
    WriteFile(Dir / "one.csv", "name,wkt\np,POINT (37 55)\n");
    ASSERT_EQ(Shell("ogr2ogr -a_srs EPSG:4326 -oo GEOM_POSSIBLE_NAMES=wkt one.shp one.csv"), 0);
    const auto byCs2cs =
        fixtures::RunForNumbers("echo '55.77 37.624' | cs2cs -d 10 EPSG:4326 EPSG:4284");
    const auto byGdal = fixtures::RunForNumbers("echo '37.624 55.77' | gdaltransform -s_srs '" +
                                                towgs84 + "' -t_srs EPSG:4284 -output_xy");
    ASSERT_GE(byCs2cs.size(), 2u);
    ASSERT_GE(byGdal.size(), 2u);
    const std::string wgs = SheetAt(6, byCs2cs[0], byCs2cs[1]);
    const struct {
        std::string Crs, Sheet;
    } cases[] = {
        {"EPSG:4326", wgs},
        {ReadFile(Dir / "wgs84.wkt"), wgs},
        {"wgs84.wkt", wgs},
        {"one.prj", wgs},
        {towgs84, SheetAt(6, byGdal[1], byGdal[0])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Crs);
        const Outcome run = Run({"--scale", "10k", "--from", c.Crs, "55.77 37.624"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Sheet + "\n");
    }
    EXPECT_EQ(SheetAt(6, byGdal[1], byGdal[0]), "N-37-4-В-а-4");

    for (const char* bad : {"EPSG:999999", "no-such.prj", "+proj=nonsense"}) {
        SCOPED_TRACE(bad);
        const Outcome run = Run({"--from", bad, "55 37"});
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("unknown CRS"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("usage:"), std::string::npos) << run.Err;
    }
}

}  // namespace
}  // namespace cli_test
