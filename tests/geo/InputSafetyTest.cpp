// An input file is read as what it is: no request to the network whatever the
// file asks for, and no virtual table of an SQLite input reading other files.
// The server is a listener on 127.0.0.1 that counts connections and answers
// each with a CRS whose prime meridian is 10 degrees west, which would move
// every position if it were used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cpl_http.h>
#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "FeatureReader.h"
#include "GdalFixtures.h"
#include "InputSafety.h"

namespace sheetpick::geo {
namespace {

using fixtures::ScratchFolder;

// Owns one listening socket and the one thread that serves it. The thread starts at the end of the
// constructor and is joined in the destructor, so a test may ask for URLs and counts at any time
// while the object lives.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port asks the kernel for any free port, so tests running side by side do
        // not collide. getsockname below then reads back the port that was chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        // Serve polls fd_, so the thread starts only once the socket is listening and every step
        // that can throw is past.
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop in Serve, join waits for the thread to leave it,
    // and only then is the descriptor closed. Closing first could leave the thread polling a
    // closed or reused descriptor.
    ~Listener() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Connections() const { return connections_; }

private:
    // Serves one client at a time and sends the same answer whatever path was asked for, so tests
    // can tell requests apart by count only.
    void Serve() {
        static const std::string body =
            R"(GEOGCS["moved",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],)"
            R"(PRIMEM["moved",-10],UNIT["degree",0.0174532925199433]])";
        const std::string answer =
            "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        while (!stop_) {
            // The 50 ms timeout brings the loop back to stop_ even when nobody connects; a plain
            // blocking accept would leave the destructor waiting in join.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            // Counted before the answer is sent, so a client that has its reply finds itself
            // already in Connections(). A connection that sends no request counts too.
            ++connections_;
            // The request is read but not looked at. MSG_NOSIGNAL on the reply keeps a client that
            // has already hung up from ending the process with SIGPIPE.
            char request[4096];
            (void)::recv(client, request, sizeof request, 0);
            (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the caller opens it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a file gives, as the tools read it: the features, or GDAL's refusal.
struct Outcome {
    // False both when Open gives null and when it throws; Refusal tells the two apart. If ForEach
    // throws, this stays true and Features keeps what was delivered before.
    bool Recognised = false;
    std::string Refusal;  // GeoError's message
    std::vector<Feature> Features;
};

// Opens and reads to the end, so the checks after it cover both stages. Only GeoError becomes an
// outcome; another exception fails the test.
Outcome Read(const std::string& path) {
    Outcome outcome;
    try {
        auto source = FeatureSource::Open(path, {});
        outcome.Recognised = source != nullptr;
        if (source)
            source->ForEach([&](const Feature& f) { outcome.Features.push_back(f); });
    } catch (const GeoError& e) {
        outcome.Refusal = e.what();
    }
    return outcome;
}

TEST(InputSafety, TheListenerAnswersWhenAskedOutsideTheGuard) {
    // Without this, a test below that sees no connection would prove nothing.
    Listener server;
    CPLHTTPResult* result = CPLHTTPFetch(server.Url("/crs").c_str(), nullptr);
    ASSERT_NE(result, nullptr);
    // In a CPLHTTPResult a status of 0 means that the transfer succeeded.
    EXPECT_EQ(result->nStatus, 0);
    CPLHTTPDestroyResult(result);
    EXPECT_EQ(server.Connections(), 1);
}

// One listener serves all cases and its count is never reset, so a connection made by one case
// fails the later ones too. The first name traced is the one to look at.
TEST(InputSafety, NoInputFileReachesTheNetwork) {
    Listener server;
    ScratchFolder dir;
    struct Case {
        const char* Name;
        std::string Text;
        bool Features;  // read as features (else: not a GIS file)
    };
    // The separators are written &amp; because the URL goes into an XML attribute, where a bare
    // ampersand would make the file malformed.
    const std::string wfsSchema = server.Url(
        "/wfs?SERVICE=WFS&amp;VERSION=1.1.0&amp;REQUEST=DescribeFeatureType&amp;"
        "TYPENAME=ns:pts");
    const Case cases[] = {
        {"crs-link.geojson",
         R"({"type":"FeatureCollection","crs":{"type":"link","properties":{"href":")" +
             server.Url("/crs") +
             R"(","type":"wkt"}},"features":[{"type":"Feature","properties":{"name":"a"},)"
             R"("geometry":{"type":"Point","coordinates":[37.6,55.7]}}]})",
         true},
        {"wfs-schema.gml",
         R"(<?xml version="1.0" encoding="utf-8"?>
<wfs:FeatureCollection xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
 xmlns:wfs="http://www.opengis.net/wfs" xmlns:ns="http://example.com/ns"
 xmlns:gml="http://www.opengis.net/gml"
 xsi:schemaLocation="http://example.com/ns )" +
             wfsSchema + R"( http://www.opengis.net/wfs )" + server.Url("/wfs.xsd") + R"(">
 <gml:featureMember><ns:pts gml:id="pts.0"><ns:geom><gml:Point srsName="EPSG:4326">
 <gml:pos>37.6 55.7</gml:pos></gml:Point></ns:geom><ns:name>a</ns:name></ns:pts>
 </gml:featureMember>
</wfs:FeatureCollection>)",
         true},
        {"xlink.gml",
         R"(<?xml version="1.0" encoding="utf-8"?>
<ogr:FeatureCollection xmlns:ogr="http://ogr.maptools.org/" xmlns:gml="http://www.opengis.net/gml"
 xmlns:xlink="http://www.w3.org/1999/xlink">
 <gml:featureMember><ogr:pts fid="pts.0"><ogr:geometryProperty
 xlink:href=")" +
             server.Url("/remote.gml#p") +
             R"("/></ogr:pts></gml:featureMember>
 <gml:featureMember><ogr:pts fid="pts.1"><ogr:geometryProperty><gml:Point>
 <gml:coordinates>37.6,55.7</gml:coordinates></gml:Point></ogr:geometryProperty></ogr:pts>
 </gml:featureMember>
</ogr:FeatureCollection>)",
         true},
        {"service.xml",
         "<OGRWFSDataSource><URL>" + server.Url("/wfs") + "</URL></OGRWFSDataSource>", false},
        {"remote.vrt",
         "<OGRVRTDataSource><OGRVRTLayer name=\"a\"><SrcDataSource>/vsicurl/" +
             server.Url("/a.geojson") + "</SrcDataSource></OGRVRTLayer></OGRVRTDataSource>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(dir / c.Name, c.Text);
        const Outcome outcome = Read(dir / c.Name);
        EXPECT_EQ(server.Connections(), 0);
        EXPECT_EQ(outcome.Recognised, c.Features) << outcome.Refusal;
        if (c.Features) {
            // An ASSERT, since back() on an empty vector is undefined.
            ASSERT_FALSE(outcome.Features.empty());
            // The last feature is checked because in xlink.gml the first one has its geometry only
            // behind the remote link, while the second carries its own coordinates.
            EXPECT_TRUE(outcome.Features.back().Error.empty()) << outcome.Features.back().Error;
        }
    }
}

TEST(InputSafety, ACrsLinkIsNotFetchedAndSaysSo) {
    Listener server;
    ScratchFolder dir;
    const std::string url = server.Url("/crs");
    Write(dir / "a.geojson",
          R"({"type":"FeatureCollection","crs":{"type":"link","properties":{"href":")" + url +
              R"(","type":"wkt"}},"features":[{"type":"Feature","properties":{},)"
              R"("geometry":{"type":"Point","coordinates":[37.6,55.7]}}]})");
    const Outcome outcome = Read(dir / "a.geojson");
    EXPECT_EQ(server.Connections(), 0);
    ASSERT_EQ(outcome.Features.size(), 1u);
    const Feature& f = outcome.Features[0];
    ASSERT_EQ(f.Points.size(), 1u);
    // Where the file's own numbers put it (the fetched CRS would put it 10
    // degrees further west): in N-37, on the sheets' datum by default.
    EXPECT_NEAR(f.Points[0].Lon / 3600, 37.6, 0.01);
    // Points are in arc-seconds, hence the division: 55.7 degrees is 200520. The tolerance of 0.01
    // degree leaves room for a small datum shift, yet is a thousandth of the 10 degrees the served
    // CRS would add.
    EXPECT_NEAR(f.Points[0].Lat / 3600, 55.7, 0.01);
    // One notice must be of the Offline kind and also name the URL; other notices may stand beside
    // it in any order.
    bool told = false;
    for (const Notice& n : f.Notices)
        told = told || (n.What == Notice::Offline && n.Text.find(url) != std::string::npos);
    EXPECT_TRUE(told);
}

TEST(InputSafety, RemoteFilesStayClosedWhileTheGuardHolds) {
    Listener server;
    {
        NetworkOff offline;
        VSIStatBufL st;
        // VSIStatL returns 0 on success, so any other value means the remote file was not found.
        EXPECT_NE(VSIStatL(("/vsicurl/" + server.Url("/a.geojson")).c_str(), &st), 0);
        VSILFILE* file = VSIFOpenL(("/vsicurl/" + server.Url("/b.geojson")).c_str(), "rb");
        EXPECT_EQ(file, nullptr);
        if (file)
            VSIFCloseL(file);
        CPLHTTPResult* result = CPLHTTPFetch(server.Url("/c").c_str(), nullptr);
        // Even a refused fetch must give a result object: the refusal shows in nStatus, and the
        // object still has to be destroyed.
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result->nStatus, 0);
        CPLHTTPDestroyResult(result);
        // The list is compared whole: it holds the URL of the plain fetch and neither of the
        // /vsicurl/ paths tried before it.
        EXPECT_EQ(offline.Refused(), std::vector<std::string>{server.Url("/c")});
    }
    EXPECT_EQ(server.Connections(), 0);
    // Other threads are not touched by a guard on this one.
    NetworkOff offline;
    // The thread is joined before the count is read, and the guard here holds all the while. The
    // count of 1 is this fetch alone, as the three attempts above added nothing.
    std::thread([&] {
        CPLHTTPResult* result = CPLHTTPFetch(server.Url("/d").c_str(), nullptr);
        CPLHTTPDestroyResult(result);
    }).join();
    EXPECT_EQ(server.Connections(), 1);
}

void Sql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied first because sqlite3_free releases the buffer it lives in.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + message);
    }
}

// A database GDAL made, with one point layer `pts`, and then, written into
// its schema as any SQLite tool can, `create` (a virtual table) and, with
// `view`, a view `leak` over it (named `table`), declared a feature layer for a GeoPackage.
void AddToSchema(const std::string& path, const std::string& table, const std::string& create,
                 bool geoPackage, bool view = true) {
    sqlite3* db = nullptr;
    // A gtest ASSERT returns from the enclosing function without a value, so this helper must be
    // void, and a failure ends the helper but not the test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The module need not be loaded to put the table in the schema.
    Sql(db, "PRAGMA writable_schema=ON");
    // Bound parameters carry names with quotes in them unchanged. The root page is 0 because a
    // virtual table has no b-tree of its own.
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) "
                                 "VALUES('table', ?1, ?1, 0, ?2)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, create.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    // The statement must be finalized before the close, or sqlite3_close returns SQLITE_BUSY and
    // leaves the connection open.
    sqlite3_finalize(insert);
    Sql(db, "PRAGMA writable_schema=OFF");
    sqlite3_close(db);
    // The view needs a column COL001 and puts the table's name between double quotes as it stands,
    // so a table with other columns, or with a quote in its name, has to pass false.
    if (!view)
        return;
    // A new connection parses the schema afresh and so knows the row just inserted.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Every row of the view borrows the point of pts, so whatever text the virtual table yields
    // would come out as features with a valid geometry.
    Sql(db,
        "CREATE VIEW leak AS SELECT ROWID AS fid, COL001 AS name, "
        "(SELECT geom FROM pts) AS geom FROM \"" +
            table + "\"");
    if (geoPackage)
        Sql(db,
            "INSERT INTO gpkg_contents(table_name, data_type, identifier, srs_id) "
            "VALUES('leak', 'features', 'leak', 4326);"
            "INSERT INTO gpkg_geometry_columns VALUES('leak', 'geom', 'POINT', 4326, 0, 0)");
    sqlite3_close(db);
}

void MakeDatabase(const char* driver, const std::string& path,
                  std::vector<const char*> options = {}) {
    auto ds = fixtures::Create(driver, path, options);
    fixtures::AddLayer(*ds, "pts", 4326, wkbPoint, {{"a", "POINT (37.6 55.7)"}});
}

// The whole file has to be refused, not just the layer `leak`: pts is a good layer, yet none of
// its features may come out either.
TEST(InputSafety, RefusesVirtualTablesThatReadOtherFiles) {
    ScratchFolder dir;
    Write(dir / "secret.txt", "root:x:0:0:root:/root:/bin/bash\n");
    struct Case {
        const char* Name;
        const char* Driver;
        std::string Create;
        // Must match the name inside Create, since AddToSchema writes it to the schema row
        // separately.
        const char* Table = "vt";
    };
    const std::string text =
        "VirtualText('" + (dir / "secret.txt") + "', 'UTF-8', 0, POINT, " + "DOUBLEQUOTE, ':')";
    // In spelled.gpkg the table's own name contains "USING rtree", with lower case, a comment and
    // IF NOT EXISTS around it. A plain search for those words would take the module for an R-tree,
    // though it is VirtualText.
    const Case cases[] = {
        {"text.gpkg", "GPKG", "CREATE VIRTUAL TABLE vt USING " + text},
        {"text.sqlite", "SQLite", "CREATE VIRTUAL TABLE vt USING " + text},
        // A device that never ends: refused before anything reads it.
        {"zero.gpkg", "GPKG",
         "CREATE VIRTUAL TABLE vt USING VirtualText('/dev/zero', 'UTF-8', 0, POINT, "
         "DOUBLEQUOTE, ':')"},
        {"spelled.gpkg", "GPKG",
         "create /* an R-tree? */ virtual table if not exists \"vt USING rtree\" using "
         "VirtualText('" +
             (dir / "secret.txt") + "')",
         "vt USING rtree"},
        {"ogr.sqlite", "SQLite",
         "CREATE VIRTUAL TABLE vt USING VirtualOGR('" + (dir / "secret.txt") + "')"},
        // SpatiaLite's own index is no GeoPackage's.
        {"spatialite-index.gpkg", "GPKG", "CREATE VIRTUAL TABLE vt USING VirtualSpatialIndex()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeDatabase(c.Driver, dir / c.Name);
        AddToSchema(dir / c.Name, c.Table, c.Create, std::string(c.Driver) == "GPKG");
        const Outcome outcome = Read(dir / c.Name);
        EXPECT_NE(outcome.Refusal.find("virtual table"), std::string::npos) << outcome.Refusal;
        EXPECT_TRUE(outcome.Features.empty());
    }
}

// The counterpart of the refusals above: virtual tables that are only indexes must not cost the
// user the file.
TEST(InputSafety, ReadsTheIndexesOfGeoPackagesAndSpatiaLite) {
    ScratchFolder dir;
    MakeDatabase("GPKG", dir / "indexed.gpkg");  // an R-tree by default
    MakeDatabase("SQLite", dir / "spatialite.sqlite", {"SPATIALITE=YES"});
    MakeDatabase("GPKG", dir / "quoted.gpkg");
    // The name is v"t in the schema row and "v""t" in the SQL, where a quote inside a quoted name
    // is doubled. The module has to be found after it, and is an rtree, so the file is read.
    AddToSchema(dir / "quoted.gpkg", "v\"t",
                R"(CREATE VIRTUAL TABLE "v""t" USING rtree(id, x0, x1))", true, false);
    for (const char* name : {"indexed.gpkg", "spatialite.sqlite", "quoted.gpkg"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = Read(dir / name);
        EXPECT_TRUE(outcome.Refusal.empty()) << outcome.Refusal;
        ASSERT_FALSE(outcome.Features.empty());
        // The one feature MakeDatabase put into pts, so the ordinary layer is read and not merely
        // left unrefused.
        EXPECT_EQ(outcome.Features[0].Id, "a");
        EXPECT_EQ(outcome.Features[0].Points.size(), 1u);
    }
}

}  // namespace
}  // namespace sheetpick::geo
