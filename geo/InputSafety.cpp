#include "InputSafety.h"

#include <cpl_conv.h>
#include <cpl_http.h>
#include <gdal_priv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "Crs.h"

namespace sheetpick::geo {

const char* const* InputDrivers() {
    static const std::vector<const char*> names = [] {
        static const char* const documented[] = {
            "GPKG",         "SQLite", "FlatGeobuf", "ESRI Shapefile", "LIBKML", "KML",
            "MapInfo File", "DXF",    "ODS",        "XLSX",           "GML",    "GeoJSON",
            "GeoJSONSeq",   "GPX",    "CSV",        "OpenFileGDB"};
        GDALAllRegister();
        std::vector<const char*> list;
        for (const char* name : documented)
            if (GetGDALDriverManager()->GetDriverByName(name))
                list.push_back(name);
        list.push_back(nullptr);
        return list;
    }();
    return names.data();
}

namespace {

// Every URL GDAL would fetch on this thread, refused without a connection.
CPLHTTPResult* Refuse(const char* url, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc,
                      void*, void* refused) {
    auto& list = *static_cast<std::vector<std::string>*>(refused);
    const std::string text = url ? url : "";
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    result->nStatus = 1;  // not 0: the request failed
    result->pszErrBuf = CPLStrdup("input files are read without the network");
    return result;
}

// Thread-local configuration set while reading inputs, whatever the
// environment says.
constexpr std::pair<const char*, const char*> Offline[] = {
    // /vsicurl/ and the cloud stores built on it open this one name alone.
    {"CPL_VSIL_CURL_ALLOWED_FILENAME", "/vsicurl/sheetpick-reads-no-network"},
    {"GML_SKIP_RESOLVE_ELEMS", "ALL"},
    {"GML_DOWNLOAD_WFS_SCHEMA", "NO"},
};

}  // namespace

NetworkOff::NetworkOff() {
    for (const auto& [key, value] : Offline) {
        const char* before = CPLGetThreadLocalConfigOption(key, nullptr);
        saved_.emplace_back(key, before ? std::optional<std::string>(before) : std::nullopt);
        CPLSetThreadLocalConfigOption(key, value);
    }
    CPLHTTPPushFetchCallback(Refuse, &refused_);
}

NetworkOff::~NetworkOff() {
    CPLHTTPPopFetchCallback();
    for (const auto& [key, before] : saved_)
        CPLSetThreadLocalConfigOption(key, before ? before->c_str() : nullptr);
}

const std::vector<std::string>& NetworkOff::Refused() const {
    return refused_;
}

const char* const* InputOpenOptions(const std::string& driver) {
    static const char* const csv[] = {"X_POSSIBLE_NAMES=lon,long,longitude,lng,x,easting",
                                      "Y_POSSIBLE_NAMES=lat,latitude,y,northing",
                                      "GEOM_POSSIBLE_NAMES=wkt,geometry,geom,the_geom",
                                      "KEEP_GEOM_COLUMNS=NO", nullptr};
    static const char* const gml[] = {"DOWNLOAD_SCHEMA=NO", "WRITE_GFS=NO", nullptr};
    if (driver == "CSV")
        return csv;
    if (driver == "GML")
        return gml;
    return nullptr;
}

namespace {

bool IdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Skips blanks and comments.
void SkipBlank(std::string_view& sql) {
    for (;;) {
        while (!sql.empty() && std::isspace(static_cast<unsigned char>(sql.front())))
            sql.remove_prefix(1);
        if (sql.starts_with("--")) {
            const size_t end = sql.find('\n');
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end);
        } else if (sql.starts_with("/*")) {
            const size_t end = sql.find("*/", 2);
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
        } else {
            return;
        }
    }
}

// The next token: a quoted name ("..", [..], `..`, '..') without its quotes,
// a bare word, or one other character; empty at the end.
std::string Token(std::string_view& sql) {
    SkipBlank(sql);
    if (sql.empty())
        return {};
    const char open = sql.front();
    const char close = open == '[' ? ']' : open;
    if (open == '"' || open == '[' || open == '`' || open == '\'') {
        std::string name;
        size_t i = 1;
        for (; i < sql.size(); ++i) {
            if (sql[i] == close) {
                if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    name += close;  // a doubled quote
                    ++i;
                    continue;
                }
                break;
            }
            name += sql[i];
        }
        sql.remove_prefix(std::min(i + 1, sql.size()));
        return name;
    }
    size_t n = 0;
    while (n < sql.size() && IdentifierChar(sql[n]))
        ++n;
    n = std::max<size_t>(n, 1);
    std::string token(sql.substr(0, n));
    sql.remove_prefix(n);
    return token;
}

bool Is(const std::string& token, const char* word) {
    return EQUAL(token.c_str(), word);
}

// The module of "CREATE VIRTUAL TABLE [IF NOT EXISTS] [schema.]name USING
// module(...)"; empty when the statement does not read so.
std::string ModuleOf(std::string_view sql) {
    if (!Is(Token(sql), "CREATE") || !Is(Token(sql), "VIRTUAL") || !Is(Token(sql), "TABLE"))
        return {};
    std::string name = Token(sql);
    if (Is(name, "IF")) {
        if (!Is(Token(sql), "NOT") || !Is(Token(sql), "EXISTS"))
            return {};
        name = Token(sql);
    }
    std::string next = Token(sql);
    if (next == ".") {
        Token(sql);  // the name after its schema
        next = Token(sql);
    }
    if (!Is(next, "USING"))
        return {};
    return Token(sql);
}

bool AllowedModule(const std::string& module, bool geoPackage) {
    if (Is(module, "rtree") || Is(module, "rtree_i32"))
        return true;
    // SpatiaLite's own tables, over the database's own tables alone.
    return !geoPackage && (Is(module, "VirtualSpatialIndex") || Is(module, "VirtualElementary") ||
                           Is(module, "VirtualKNN") || Is(module, "VirtualKNN2"));
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

}  // namespace

void CheckVirtualTables(const std::string& path, const std::string& driver) {
    const bool geoPackage = driver == "GPKG";
    sqlite3* opened = nullptr;
    // No extension is loaded into this connection: its virtual tables are
    // only names in the schema, never opened.
    const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(opened);
    // What cannot be read here, GDAL's driver, over the same SQLite, cannot read either.
    const auto failed = [&] {
        return GeoError("GDAL's " + driver + " driver cannot read it: " +
                        (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(status)));
    };
    if (status != SQLITE_OK)
        throw failed();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT name, sql, rootpage FROM sqlite_master WHERE type = 'table'", -1,
                           &prepared, nullptr) != SQLITE_OK)
        throw failed();
    std::unique_ptr<sqlite3_stmt, StatementCloser> statement(prepared);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const unsigned char* value = sqlite3_column_text(statement.get(), column);
            return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
        };
        // A virtual table has no pages of its own.
        const bool virtualTable = sqlite3_column_int64(statement.get(), 2) == 0;
        const std::string module = ModuleOf(text(1));
        if ((virtualTable || !module.empty()) && !AllowedModule(module, geoPackage))
            throw GeoError("it holds the virtual table \"" + text(0) + "\" (" +
                           (module.empty() ? std::string("of an unknown module") : module) +
                           "), which may read other files of this machine: not read");
    }
    if (step != SQLITE_DONE)
        throw failed();
}

}  // namespace sheetpick::geo
