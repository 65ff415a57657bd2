// The C functions of the extension sheetpick (sheetpick--VERSION.sql declares
// them): PostgreSQL's calling convention on one side, SheetQueries on the
// other, PostGIS's own functions for its types.
//
// Two kinds of jump must never meet. A C++ exception must not leave into
// PostgreSQL, and PostgreSQL's errors (ereport and elog jump with longjmp)
// must not pass through a C++ frame whose objects have destructors to run.
// So every function goes in three steps:
//   1. it reads its arguments with PostgreSQL's macros, which may jump, into
//      plain values (pointers, numbers), the text converted to UTF-8, the
//      geometry written as extended WKB by PostGIS;
//   2. it calls Answered(), a noexcept function in which every C++ object
//      lives and dies: it catches every exception and copies the answer (the
//      sheets, or the message) into PostgreSQL memory taken without jumping;
//   3. holding plain data only, it reports the error or builds the result.
//
// PostGIS's functions are called by the OIDs they have in the schema of the
// extension postgis, found once a backend: never through a search_path, so
// no function of another owner can stand in for them.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Crs.h"
#include "Ewkb.h"
#include "SheetQueries.h"

extern "C" {
#include "postgres.h"
// postgres.h first, then:
#include "access/genam.h"
#include "access/htup_details.h"
#include "access/table.h"
#include "catalog/indexing.h"
#include "catalog/pg_extension.h"
#include "catalog/pg_type.h"
#include "commands/extension.h"
#include "executor/spi.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "nodes/makefuncs.h"
#include "nodes/pg_list.h"
#include "nodes/supportnodes.h"
#include "optimizer/optimizer.h"
#include "parser/parse_func.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/fmgroids.h"
#include "utils/guc.h"
#include "utils/inval.h"
#include "utils/lsyscache.h"
#include "utils/memutils.h"
#include "utils/rel.h"
#include "utils/syscache.h"
#include "utils/tuplestore.h"

PG_MODULE_MAGIC;
}

namespace {

using sheetpick::IssuedSheet;
namespace pg = sheetpick::pg;

// --- C++'s side: nothing here may meet a PostgreSQL error ---

// An answer in PostgreSQL memory: plain data, safe to hold while PostgreSQL
// may jump. A long list is handed over a piece at a time (Pending).
struct Answer {
    int Count;
    char** Names;  // UTF-8, the southern mark after a southern sheet
    int32* Denominators;
    float8 (*Edges)[4];   // south, west, north, east in degrees
    IssuedSheet* Sheets;  // the sheets themselves (plain data), for their outlines
    const char* Error;    // UTF-8; null when the work succeeded
    int ErrorCode;
    bool AboutGeometry;  // the message is to name the geometry
    bool Stopped;        // stopped by a cancel or a timeout
    size_t Total;        // sheets of the whole answer (Pending)
};

// The sheets of the last set-returning call, handed over in pieces so that
// only a piece at a time is copied into the backend's memory.
std::vector<IssuedSheet>& Pending() {
    static std::vector<IssuedSheet> pending;
    return pending;
}
constexpr size_t PieceRows = 4096;

// PostgreSQL memory that never jumps: out of memory is std::bad_alloc.
void* Room(size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (bytes > MaxAllocSize)
        throw std::bad_alloc();
    void* room = palloc_extended(bytes, MCXT_ALLOC_NO_OOM);
    if (!room)
        throw std::bad_alloc();
    return room;
}

char* Copied(const std::string& text) {
    char* copy = static_cast<char*>(Room(text.size() + 1));
    std::memcpy(copy, text.data(), text.size() + 1);
    return copy;
}

void Fill(Answer& answer, const IssuedSheet* sheets, size_t n) {
    answer.Names = static_cast<char**>(Room(n * sizeof(char*)));
    answer.Denominators = static_cast<int32*>(Room(n * sizeof(int32)));
    answer.Edges = static_cast<float8(*)[4]>(Room(n * sizeof(answer.Edges[0])));
    static_assert(std::is_trivially_copyable_v<IssuedSheet> &&
                  std::is_trivially_destructible_v<IssuedSheet>);
    answer.Sheets = static_cast<IssuedSheet*>(Room(n * sizeof(IssuedSheet)));
    std::memcpy(static_cast<void*>(answer.Sheets), sheets, n * sizeof(IssuedSheet));
    std::string name;
    for (size_t i = 0; i < n; ++i) {
        const IssuedSheet& sheet = sheets[i];
        name.clear();
        sheetpick::AppendUtf8FromCp1251(name, sheet.MarkedName());
        answer.Names[i] = Copied(name);
        answer.Denominators[i] = sheetpick::Scales[sheet.First.Scale()].Denominator;
        const pg::EdgesInDegrees e = pg::DrawnEdges(sheet);
        answer.Edges[i][0] = e.South;
        answer.Edges[i][1] = e.West;
        answer.Edges[i][2] = e.North;
        answer.Edges[i][3] = e.East;
    }
    answer.Count = static_cast<int>(n);
}

// Called inside a catch block: the message and the SQL error code of what
// was thrown.
void Failed(Answer& answer) noexcept {
    std::string message;
    int code = ERRCODE_INVALID_PARAMETER_VALUE;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        answer.Error = "out of memory";
        answer.ErrorCode = ERRCODE_OUT_OF_MEMORY;
        return;
    } catch (const pg::Interrupted&) {
        answer.Stopped = true;
        answer.Error = "canceling the choice of sheets";
        answer.ErrorCode = ERRCODE_QUERY_CANCELED;
        return;
    } catch (const pg::GeometryError& e) {  // the geometry as read
        message = e.what();
        answer.AboutGeometry = true;
    } catch (const std::logic_error& e) {  // invalid_argument, out_of_range: bad input
        message = e.what();
    } catch (const sheetpick::geo::GeoError& e) {  // an SRID that cannot be used
        message = e.what();
    } catch (const std::exception& e) {
        message = e.what();
        code = ERRCODE_INTERNAL_ERROR;
    } catch (...) {
        message = "an unknown failure";
        code = ERRCODE_INTERNAL_ERROR;
    }
    answer.ErrorCode = code;
    try {
        answer.Error = Copied(message);
    } catch (...) {
        answer.Error = "out of memory";
        answer.ErrorCode = ERRCODE_OUT_OF_MEMORY;
    }
}

// Runs `work` (returning one sheet, a list of sheets, or nothing) where C++
// may throw. A list is kept in Pending and its first piece filled.
template <class Work>
Answer Answered(Work work) noexcept {
    Answer answer{};
    try {
        using Result = decltype(work());
        if constexpr (std::is_same_v<Result, IssuedSheet>) {
            const IssuedSheet one = work();
            Fill(answer, &one, 1);
            answer.Total = 1;
        } else if constexpr (std::is_same_v<Result, void>) {
            work();
        } else {
            std::vector<IssuedSheet>& pending = Pending();
            pending.clear();
            pending = work();
            answer.Total = pending.size();
            Fill(answer, pending.data(), std::min(pending.size(), PieceRows));
        }
    } catch (...) {
        answer.Count = 0;
        Failed(answer);
    }
    return answer;
}

// The name of the sheet of a point as a text datum in PostgreSQL memory,
// the one answer of sheet_of built with no list around it. Null with the
// answer's Error set when the point cannot be placed.
text* SheetNameText(std::span<const unsigned char> ewkb, int32 denominator,
                    Answer& answer) noexcept {
    text* out = nullptr;
    answer = Answered([&] {
        static std::string name;  // keeps its room from row to row
        name.clear();
        pg::AppendSheetName(ewkb, denominator, name);
        out = static_cast<text*>(Room(name.size() + VARHDRSZ));
        SET_VARSIZE(out, name.size() + VARHDRSZ);
        std::memcpy(VARDATA(out), name.data(), name.size());
    });
    return out;
}

// The piece of Pending from `from` on.
Answer PendingPiece(size_t from) noexcept {
    Answer answer{};
    try {
        const std::vector<IssuedSheet>& pending = Pending();
        Fill(answer, pending.data() + from, std::min(pending.size() - from, PieceRows));
    } catch (...) {
        answer.Count = 0;
        Failed(answer);
    }
    return answer;
}

void ForgetPending() noexcept {
    std::vector<IssuedSheet>().swap(Pending());
}

// A sheet's outline as EWKB, in PostgreSQL memory (a bytea); null with
// `error` set when memory ran out.
bytea* OutlineOfSheet(const IssuedSheet& sheet, const char** error) noexcept {
    try {
        const std::string ewkb = pg::OutlineEwkb(sheet, 4284);
        bytea* out = static_cast<bytea*>(Room(ewkb.size() + VARHDRSZ));
        SET_VARSIZE(out, ewkb.size() + VARHDRSZ);
        std::memcpy(VARDATA(out), ewkb.data(), ewkb.size());
        return out;
    } catch (...) {
        *error = "out of memory";
        return nullptr;
    }
}

// A named sheet's outline as EWKB, in PostgreSQL memory (a bytea); null
// with the answer's Error set when the name is none.
bytea* OutlineOfName(const char* name, Answer& answer) noexcept {
    bytea* out = nullptr;
    answer = Answered([&] {
        const std::string ewkb = pg::OutlineEwkb(pg::Named(name), 4284);
        out = static_cast<bytea*>(Room(ewkb.size() + VARHDRSZ));
        SET_VARSIZE(out, ewkb.size() + VARHDRSZ);
        std::memcpy(VARDATA(out), ewkb.data(), ewkb.size());
    });
    return out;
}

// The planner's estimate of the sheets a geometry (EWKB) chooses at the
// finest of `denominators`; 0 when it cannot say.
double EstimateRows(std::span<const unsigned char> ewkb,
                    std::span<const int32_t> denominators) noexcept {
    try {
        struct Extent final : pg::EwkbSink {
            double Box[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};  // west, south, east, north
            void Add(const pg::Xy& p) {
                Box[0] = std::min(Box[0], p[0]);
                Box[1] = std::min(Box[1], p[1]);
                Box[2] = std::max(Box[2], p[0]);
                Box[3] = std::max(Box[3], p[1]);
            }
            void Point(pg::Xy p) override { Add(p); }
            void Line(std::span<const pg::Xy> line) override {
                for (const pg::Xy& p : line)
                    Add(p);
            }
            void Polygon(std::span<const std::vector<pg::Xy>> rings) override { Line(rings[0]); }
        } extent;
        pg::ReadEwkb(ewkb, extent, sheetpick::MaxAreaVertices);
        if (!(extent.Box[0] <= extent.Box[2]))
            return 0;
        sheetpick::ScaleSet scales{0};
        for (int32_t d : denominators)
            try {
                scales.Bits |= pg::ScalesOf(std::span<const int32_t>(&d, 1)).Bits;
            } catch (const std::invalid_argument&) {
            }
        // Projected coordinates (beyond any longitude and latitude) taken as
        // metres, MetresPerDegree a degree.
        constexpr double MetresPerDegree = 111'000;
        double* b = extent.Box;
        if (std::fabs(b[0]) > 540 || std::fabs(b[2]) > 540 || std::fabs(b[1]) > 90 ||
            std::fabs(b[3]) > 90)
            for (int i = 0; i < 4; ++i)
                b[i] /= MetresPerDegree;
        return pg::EstimatedSheets(b[1], b[0], b[3], b[2], scales);
    } catch (...) {
        return 0;
    }
}

bool StopAsked() {
    return QueryCancelPending || ProcDiePending;
}

// The definitions of an SRID, copied out of the backend's memory.
void DefineSrid(int32 srid, char** definitions, int count, Answer& answer) noexcept {
    try {
        std::vector<std::string> list(definitions, definitions + count);
        answer = Answered([&] { pg::DefineSrid(srid, list); });
    } catch (...) {
        answer.Error = "out of memory";
        answer.ErrorCode = ERRCODE_OUT_OF_MEMORY;
    }
}

// --- PostgreSQL's side: plain data only from here on ---

// PostGIS's functions and types, by OID.
struct Postgis {
    bool Ready;
    Oid Schema;
    char* SchemaName;  // quoted
    Oid Geometry, Geography, Box2d;
    FmgrInfo AsEwkb, HasArc, CurveToLine, IsValidReason, FromEwkb, AsText, FromGeography, Box2dIn,
        GeometryIn;
    Oid Box2dParam, GeometryParam;
};
Postgis postgis;

void Forget(Datum, int, uint32) {
    postgis.Ready = false;
}

Oid PostgisSchema() {
    const Oid extension = get_extension_oid("postgis", true);
    if (!OidIsValid(extension))
        ereport(ERROR, (errcode(ERRCODE_UNDEFINED_OBJECT),
                        errmsg("the extension postgis is not installed in this database")));
    Relation rel = table_open(ExtensionRelationId, AccessShareLock);
    ScanKeyData key;
    ScanKeyInit(&key, Anum_pg_extension_oid, BTEqualStrategyNumber, F_OIDEQ,
                ObjectIdGetDatum(extension));
    SysScanDesc scan = systable_beginscan(rel, ExtensionOidIndexId, true, nullptr, 1, &key);
    HeapTuple tuple = systable_getnext(scan);
    const Oid schema = HeapTupleIsValid(tuple)
                           ? reinterpret_cast<Form_pg_extension>(GETSTRUCT(tuple))->extnamespace
                           : InvalidOid;
    systable_endscan(scan);
    table_close(rel, AccessShareLock);
    return schema;
}

Oid PostgisType(const char* name) {
    const Oid type = GetSysCacheOid2(TYPENAMENSP, Anum_pg_type_oid, CStringGetDatum(name),
                                     ObjectIdGetDatum(postgis.Schema));
    if (!OidIsValid(type))
        ereport(ERROR, (errcode(ERRCODE_UNDEFINED_OBJECT),
                        errmsg("PostGIS has no type %s in its schema", name)));
    return type;
}

void PostgisFunction(FmgrInfo* info, const char* name, int nargs, const Oid* types) {
    const char* schema = get_namespace_name(postgis.Schema);
    List* qualified = list_make2(makeString(pstrdup(schema)), makeString(pstrdup(name)));
    const Oid function = LookupFuncName(qualified, nargs, types, false);
    fmgr_info_cxt(function, info, TopMemoryContext);
}

const Postgis& PostGIS() {
    if (postgis.Ready)
        return postgis;
    static bool registered = false;
    if (!registered) {
        CacheRegisterSyscacheCallback(PROCOID, Forget, 0);
        registered = true;
    }
    postgis.Schema = PostgisSchema();
    postgis.SchemaName =
        MemoryContextStrdup(TopMemoryContext, quote_identifier(get_namespace_name(postgis.Schema)));
    postgis.Geometry = PostgisType("geometry");
    postgis.Geography = PostgisType("geography");
    postgis.Box2d = PostgisType("box2d");
    const Oid geometry[] = {postgis.Geometry, FLOAT8OID, INT4OID, INT4OID};
    const Oid bytes[] = {BYTEAOID};
    const Oid geography[] = {postgis.Geography};
    PostgisFunction(&postgis.AsEwkb, "st_asewkb", 1, geometry);
    PostgisFunction(&postgis.HasArc, "st_hasarc", 1, geometry);
    PostgisFunction(&postgis.CurveToLine, "st_curvetoline", 4, geometry);
    PostgisFunction(&postgis.IsValidReason, "st_isvalidreason", 1, geometry);
    PostgisFunction(&postgis.AsText, "st_astext", 1, geometry);
    PostgisFunction(&postgis.FromEwkb, "st_geomfromewkb", 1, bytes);
    PostgisFunction(&postgis.FromGeography, "geometry", 1, geography);
    Oid input = InvalidOid;
    getTypeInputInfo(postgis.Box2d, &input, &postgis.Box2dParam);
    fmgr_info_cxt(input, &postgis.Box2dIn, TopMemoryContext);
    getTypeInputInfo(postgis.Geometry, &input, &postgis.GeometryParam);
    fmgr_info_cxt(input, &postgis.GeometryIn, TopMemoryContext);
    postgis.Ready = true;
    return postgis;
}

char* Utf8Text(text* value) {
    char* server = text_to_cstring(value);
    return pg_server_to_any(server, static_cast<int>(std::strlen(server)), PG_UTF8);
}

text* ServerText(const char* utf8) {
    return cstring_to_text(pg_any_to_server(utf8, static_cast<int>(std::strlen(utf8)), PG_UTF8));
}

// A geometry in EWKB, curves drawn as PostGIS draws them (ST_CurveToLine).
struct Geometry {
    Datum Value;  // the geometry itself, linear
    std::span<const unsigned char> Ewkb;
};

Geometry Read(FunctionCallInfo fcinfo, int arg, bool mayCurve) {
    const Postgis& pgis = PostGIS();
    Datum value = PG_GETARG_DATUM(arg);
    const Oid type = get_fn_expr_argtype(fcinfo->flinfo, arg);
    // Text (a literal of no type, say) is read as PostGIS reads a geometry's.
    if (type == TEXTOID)
        value = InputFunctionCall(const_cast<FmgrInfo*>(&pgis.GeometryIn),
                                  text_to_cstring(DatumGetTextPP(value)), pgis.GeometryParam, -1);
    else if (type == pgis.Geography)
        value = FunctionCall1(const_cast<FmgrInfo*>(&pgis.FromGeography), value);
    if (mayCurve && DatumGetBool(FunctionCall1(const_cast<FmgrInfo*>(&pgis.HasArc), value)))
        value = FunctionCall4(const_cast<FmgrInfo*>(&pgis.CurveToLine), value, Float8GetDatum(32),
                              Int32GetDatum(0), Int32GetDatum(0));
    bytea* ewkb = DatumGetByteaPP(FunctionCall1(const_cast<FmgrInfo*>(&pgis.AsEwkb), value));
    return {value,
            {reinterpret_cast<const unsigned char*>(VARDATA_ANY(ewkb)),
             static_cast<size_t>(VARSIZE_ANY_EXHDR(ewkb))}};
}

// WKB and an SRID apart (version 1.0.0's calls), as EWKB: the SRID put in
// the first header. No geometry to name in messages.
Geometry FromWkb(bytea* wkb, int32 srid) {
    const size_t n = VARSIZE_ANY_EXHDR(wkb);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(VARDATA_ANY(wkb));
    if (n < 5)
        return {static_cast<Datum>(0), {in, n}};
    unsigned char* out = static_cast<unsigned char*>(palloc(n + 4));
    const bool little = in[0] == 1;
    uint32_t type;
    std::memcpy(&type, in + 1, 4);
    if (!little)
        type = __builtin_bswap32(type);
    // ISO's thousands for heights and measures as EWKB's flags.
    uint32_t code = type % 1000, iso = (type % 4000) / 1000;
    type = code | ((iso == 1 || iso == 3) ? 0x80000000u : 0) | (iso >= 2 ? 0x40000000u : 0) |
           0x20000000u;
    uint32_t sridWord = static_cast<uint32_t>(srid);
    if (!little) {
        type = __builtin_bswap32(type);
        sridWord = __builtin_bswap32(sridWord);
    }
    out[0] = in[0];
    std::memcpy(out + 1, &type, 4);
    std::memcpy(out + 5, &sridWord, 4);
    std::memcpy(out + 9, in + 5, n - 5);
    return {static_cast<Datum>(0), {out, n + 4}};
}

// The geometry as WKT, cut after a few dozen characters, to name it in a message.
const char* Abridged(const Geometry& g) {
    constexpr size_t Shown = 80;
    char* wkt = text_to_cstring(
        DatumGetTextPP(FunctionCall1(const_cast<FmgrInfo*>(&PostGIS().AsText), g.Value)));
    if (std::strlen(wkt) > Shown) {
        size_t cut = Shown;
        while (cut > 0 && (static_cast<unsigned char>(wkt[cut]) & 0xC0) == 0x80)
            --cut;
        std::strcpy(wkt + cut, "...");
    }
    return wkt;
}

// Polygons are checked by PostGIS (GEOS) before their sheets are chosen.
const char* Invalid(const Geometry& g) {
    const uint32_t type = [&] {
        uint32_t t = 0;
        if (g.Ewkb.size() >= 5) {
            std::memcpy(&t, g.Ewkb.data() + 1, 4);
            if (g.Ewkb[0] == 0)
                t = __builtin_bswap32(t);
        }
        return t & 0x0fffffffu;
    }();
    if (type != 3 && type != 6 && type != 7)
        return nullptr;
    char* reason = text_to_cstring(
        DatumGetTextPP(FunctionCall1(const_cast<FmgrInfo*>(&PostGIS().IsValidReason), g.Value)));
    if (std::strcmp(reason, "Valid Geometry") == 0)
        return nullptr;
    return "not a valid polygon (a ring crosses itself or another)";
}

// Makes sure the backend can transform the geometry's SRID: its row of
// PostGIS's spatial_ref_sys gives the definitions, the authority's code first.
const char* KnowSrid(const Geometry& g, int* code) {
    const int32 srid = pg::SridOf(g.Ewkb);
    if (srid <= 0 || pg::KnowsSrid(srid))
        return nullptr;
    const Postgis& pgis = PostGIS();
    char* definitions[3];
    int count = 0;
    if (SPI_connect() != SPI_OK_CONNECT)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("SPI_connect failed")));
    // The table and the operator by their schemas: nothing on the caller's
    // search_path can stand in for them.
    const char* query = psprintf(
        "SELECT auth_name, auth_srid, srtext, proj4text FROM %s.spatial_ref_sys "
        "WHERE srid OPERATOR(pg_catalog.=) $1",
        pgis.SchemaName);
    Oid types[] = {INT4OID};
    Datum values[] = {Int32GetDatum(srid)};
    if (SPI_execute_with_args(query, 1, types, values, nullptr, true, 1) != SPI_OK_SELECT)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("spatial_ref_sys cannot be read")));
    if (SPI_processed == 1) {
        HeapTuple row = SPI_tuptable->vals[0];
        TupleDesc desc = SPI_tuptable->tupdesc;
        const char* authority = SPI_getvalue(row, desc, 1);
        const char* number = SPI_getvalue(row, desc, 2);
        const char* wkt = SPI_getvalue(row, desc, 3);
        const char* proj = SPI_getvalue(row, desc, 4);
        if (authority && number && *authority && *number)
            definitions[count++] =
                static_cast<char*>(SPI_palloc(std::strlen(authority) + std::strlen(number) + 2));
        if (count == 1)
            snprintf(definitions[0], std::strlen(authority) + std::strlen(number) + 2, "%s:%s",
                     authority, number);
        for (const char* text : {wkt, proj})
            if (text && *text) {
                definitions[count] = static_cast<char*>(SPI_palloc(std::strlen(text) + 1));
                std::strcpy(definitions[count++], text);
            }
    }
    SPI_finish();
    for (int i = 0; i < count; ++i)
        definitions[i] = pg_server_to_any(definitions[i],
                                          static_cast<int>(std::strlen(definitions[i])), PG_UTF8);
    Answer answer{};
    DefineSrid(srid, definitions, count, answer);
    *code = answer.ErrorCode;
    return answer.Error;
}

[[noreturn]] void Report(int code, const char* utf8) {
    ereport(ERROR,
            (errcode(code),
             errmsg("%s", pg_any_to_server(utf8, static_cast<int>(std::strlen(utf8)), PG_UTF8))));
    pg_unreachable();
}

// The message of a failed answer, the geometry named where it is about it.
const char* Message(const Answer& answer, const Geometry* g) {
    if (answer.AboutGeometry && g && g->Value)
        return psprintf("%s: %s", answer.Error, Abridged(*g));
    return answer.Error;
}

void ReportIfFailed(const Answer& answer, const Geometry* g = nullptr) {
    if (!answer.Error)
        return;
    if (answer.Stopped) {
        // The cancel or timeout itself, with PostgreSQL's own message.
        CHECK_FOR_INTERRUPTS();
    }
    Report(answer.ErrorCode, Message(answer, g));
}

// What the choice of sheets does with bad input: raise (the default), or
// coerce it to no answer (NULL, no rows).
bool Coerce(text* errors) {
    const char* given = text_to_cstring(errors);
    if (std::strcmp(given, "raise") == 0)
        return false;
    if (std::strcmp(given, "coerce") == 0)
        return true;
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("errors => '%s' is neither 'raise' nor 'coerce'", given)));
    pg_unreachable();
}

void CheckScale(int32 denominator) {
    const Answer answer = Answered([=] { pg::ScaleOf(denominator); });
    ReportIfFailed(answer);
}

// The denominators of an int[]; a NULL among them is refused.
std::span<const int32_t> Denominators(ArrayType* array) {
    Datum* elements = nullptr;
    bool* nulls = nullptr;
    int count = 0;
    deconstruct_array(array, INT4OID, sizeof(int32), true, TYPALIGN_INT, &elements, &nulls, &count);
    int32_t* denominators = static_cast<int32_t*>(palloc(sizeof(int32_t) * (count + 1)));
    for (int i = 0; i < count; ++i) {
        if (nulls[i])
            ereport(ERROR, (errcode(ERRCODE_NULL_VALUE_NOT_ALLOWED),
                            errmsg("scale %d of the list is NULL", i + 1)));
        denominators[i] = DatumGetInt32(elements[i]);
        CheckScale(denominators[i]);
    }
    return {denominators, static_cast<size_t>(count)};
}

// The answer for one geometry: checks, the SRID known, then `work`. With
// `coerce`, bad input gives an answer with Error set and Count 0, and the
// caller gives NULL or no rows.
template <class Work>
Answer GeometryAnswer(const Geometry& g, bool checkValid, Work work) {
    Answer answer{};
    if (checkValid) {
        if (const char* invalid = Invalid(g)) {
            answer.Error = invalid;
            answer.ErrorCode = ERRCODE_INVALID_PARAMETER_VALUE;
            answer.AboutGeometry = true;
            return answer;
        }
    }
    int code = 0;
    if (const char* error = KnowSrid(g, &code)) {
        answer.Error = error;
        answer.ErrorCode = code;
        return answer;
    }
    if constexpr (std::is_same_v<decltype(work()), Answer>) {
        return work();
    } else {
        return Answered(work);
    }
}

bool Coercible(const Answer& answer) {
    return answer.Error && answer.ErrorCode == ERRCODE_INVALID_PARAMETER_VALUE;
}

// The columns a set-returning function gives, in this order.
enum Columns { ScaleColumn = 1, NameColumn = 2, EdgeColumns = 4, OutlineColumn = 8 };

Datum Outline(const char* utf8Name) {
    Answer answer{};
    bytea* ewkb = OutlineOfName(utf8Name, answer);
    ReportIfFailed(answer);
    return FunctionCall1(const_cast<FmgrInfo*>(&PostGIS().FromEwkb), PointerGetDatum(ewkb));
}

// Puts the answer's rows into the function's tuple store, a piece at a time.
Datum Rows(FunctionCallInfo fcinfo, Answer answer, int columns) {
    InitMaterializedSRF(fcinfo, MAT_SRF_USE_EXPECTED_DESC);
    ReturnSetInfo* set = reinterpret_cast<ReturnSetInfo*>(fcinfo->resultinfo);
    Datum values[7];
    bool nulls[7] = {false, false, false, false, false, false, false};
    const size_t total = answer.Total;
    // Each further piece in memory of its own, let go before the next; each
    // row's values in memory let go once the tuple store holds its copy.
    MemoryContext pieces = nullptr;
    MemoryContext row =
        AllocSetContextCreate(CurrentMemoryContext, "sheetpick row", ALLOCSET_SMALL_SIZES);
    size_t done = 0;
    for (;;) {
        for (int i = 0; i < answer.Count; ++i) {
            MemoryContext caller = MemoryContextSwitchTo(row);
            int k = 0;
            if (columns & ScaleColumn)
                values[k++] = Int32GetDatum(answer.Denominators[i]);
            if (columns & NameColumn)
                values[k++] = PointerGetDatum(ServerText(answer.Names[i]));
            if (columns & OutlineColumn) {
                const char* error = nullptr;
                bytea* ewkb = OutlineOfSheet(answer.Sheets[i], &error);
                if (!ewkb)
                    Report(ERRCODE_OUT_OF_MEMORY, error);
                values[k++] = FunctionCall1(const_cast<FmgrInfo*>(&PostGIS().FromEwkb),
                                            PointerGetDatum(ewkb));
            }
            if (columns & EdgeColumns)
                for (double edge : answer.Edges[i])
                    values[k++] = Float8GetDatum(edge);
            MemoryContextSwitchTo(caller);
            tuplestore_putvalues(set->setResult, set->setDesc, values, nulls);
            MemoryContextReset(row);
        }
        done += static_cast<size_t>(answer.Count);
        if (done >= total || answer.Count == 0)
            break;
        CHECK_FOR_INTERRUPTS();
        if (pieces)
            MemoryContextReset(pieces);
        else
            pieces = AllocSetContextCreate(CurrentMemoryContext, "sheetpick rows",
                                           ALLOCSET_DEFAULT_SIZES);
        MemoryContext old = MemoryContextSwitchTo(pieces);
        answer = PendingPiece(done);
        MemoryContextSwitchTo(old);
        ReportIfFailed(answer);
    }
    if (pieces)
        MemoryContextDelete(pieces);
    MemoryContextDelete(row);
    if (total > PieceRows)
        ForgetPending();  // a small answer's room is kept for the next call
    return static_cast<Datum>(0);
}

Datum OneName(const Answer& answer) {
    ReportIfFailed(answer);
    if (answer.Count != 1)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                        errmsg("one sheet was expected, %d came", answer.Count)));
    PG_RETURN_TEXT_P(ServerText(answer.Names[0]));
}

// sheet_of(geom, scale[, errors]) and sheet_error(geom, scale).
enum class SheetOfMode { Raise, Coerce, Reason };

Datum SheetOfCall(FunctionCallInfo fcinfo, SheetOfMode mode) {
    const int32 scale = PG_GETARG_INT32(1);
    if (mode != SheetOfMode::Reason)
        CheckScale(scale);
    const Geometry g = Read(fcinfo, 0, false);
    text* name = nullptr;
    const Answer answer = GeometryAnswer(g, false, [&] {
        Answer a{};
        name = SheetNameText(g.Ewkb, scale, a);
        return a;
    });
    if (mode == SheetOfMode::Reason) {
        if (!answer.Error)
            PG_RETURN_NULL();
        if (answer.Stopped)
            ReportIfFailed(answer);
        PG_RETURN_TEXT_P(ServerText(Message(answer, &g)));
    }
    if (mode == SheetOfMode::Coerce && Coercible(answer))
        PG_RETURN_NULL();
    ReportIfFailed(answer, &g);
    // UTF-8 as it stands in a UTF-8 database, else converted.
    if (GetDatabaseEncoding() == PG_UTF8)
        PG_RETURN_TEXT_P(name);
    PG_RETURN_TEXT_P(ServerText(text_to_cstring(name)));
}

Datum SheetsCall(FunctionCallInfo fcinfo, std::span<const int32_t> scales, bool coerce,
                 int columns) {
    const Geometry g = Read(fcinfo, 0, true);
    Answer answer =
        GeometryAnswer(g, true, [&] { return pg::SheetsOf(g.Ewkb, pg::ScalesOf(scales)); });
    if (coerce && Coercible(answer))
        answer = Answer{};
    ReportIfFailed(answer, &g);
    return Rows(fcinfo, answer, columns);
}

std::span<const int32_t> OneScale(FunctionCallInfo fcinfo, int arg) {
    int32_t* one = static_cast<int32_t*>(palloc(sizeof(int32_t)));
    *one = PG_GETARG_INT32(arg);
    CheckScale(*one);
    return {one, 1};
}

}  // namespace

extern "C" {

// sheetpick.max_sheets: the most sheets one call may choose, a bound of the
// memory a call takes outside work_mem (some 60 bytes a sheet at its peak).
// Set by a superuser (or ALTER SYSTEM, ALTER DATABASE), so that no role can
// raise it for itself.
static int maxSheets = static_cast<int>(pg::DefaultMaxSheets);

static void MaxSheetsChanged(int value, void*) {
    pg::SetMaxSheets(static_cast<uint64_t>(value));
}

void _PG_init(void) {
    pg::SetStopCheck(StopAsked);
    DefineCustomIntVariable(
        "sheetpick.max_sheets", "The most map sheets one call of sheetpick's functions may choose.",
        "A bound of the memory one call takes outside work_mem, some 60 bytes a sheet.", &maxSheets,
        static_cast<int>(pg::DefaultMaxSheets), 1, INT_MAX, PGC_SUSET, 0, nullptr, MaxSheetsChanged,
        nullptr);
    MarkGUCPrefixReserved("sheetpick");
}

// --- the functions of this version ---

// sheet_of(geom geometry|geography, scale int) -> text
PG_FUNCTION_INFO_V1(sheetpick_sheet_of_geometry);
Datum sheetpick_sheet_of_geometry(PG_FUNCTION_ARGS) {
    return SheetOfCall(fcinfo, SheetOfMode::Raise);
}

// sheet_of(geom, scale int, errors text) -> text
PG_FUNCTION_INFO_V1(sheetpick_sheet_of_lenient);
Datum sheetpick_sheet_of_lenient(PG_FUNCTION_ARGS) {
    return SheetOfCall(fcinfo,
                       Coerce(PG_GETARG_TEXT_PP(2)) ? SheetOfMode::Coerce : SheetOfMode::Raise);
}

// sheet_error(geom, scale int) -> text: why sheet_of refuses the point, or NULL
PG_FUNCTION_INFO_V1(sheetpick_sheet_error);
Datum sheetpick_sheet_error(PG_FUNCTION_ARGS) {
    return SheetOfCall(fcinfo, SheetOfMode::Reason);
}

// sheets_error(geom, scales int[]) -> text: why sheets() refuses the geometry, or NULL
PG_FUNCTION_INFO_V1(sheetpick_sheets_error);
Datum sheetpick_sheets_error(PG_FUNCTION_ARGS) {
    const std::span<const int32_t> scales = Denominators(PG_GETARG_ARRAYTYPE_P(1));
    const Geometry g = Read(fcinfo, 0, true);
    const Answer answer =
        GeometryAnswer(g, true, [&] { return pg::SheetsOf(g.Ewkb, pg::ScalesOf(scales)); });
    ForgetPending();
    if (!answer.Error)
        PG_RETURN_NULL();
    if (answer.Stopped)
        ReportIfFailed(answer);
    PG_RETURN_TEXT_P(ServerText(Message(answer, &g)));
}

// sheets(geom, scale int) -> setof text
PG_FUNCTION_INFO_V1(sheetpick_sheets_one);
Datum sheetpick_sheets_one(PG_FUNCTION_ARGS) {
    const bool coerce = PG_NARGS() > 2 && Coerce(PG_GETARG_TEXT_PP(2));
    return SheetsCall(fcinfo, OneScale(fcinfo, 1), coerce, NameColumn);
}

// sheets(geom, scales int[]) -> table(scale int, name text)
PG_FUNCTION_INFO_V1(sheetpick_sheets_many);
Datum sheetpick_sheets_many(PG_FUNCTION_ARGS) {
    const bool coerce = PG_NARGS() > 2 && Coerce(PG_GETARG_TEXT_PP(2));
    return SheetsCall(fcinfo, Denominators(PG_GETARG_ARRAYTYPE_P(1)), coerce,
                      ScaleColumn | NameColumn);
}

// grid(area, scale int) -> table(name text, geom geometry)
PG_FUNCTION_INFO_V1(sheetpick_grid);
Datum sheetpick_grid(PG_FUNCTION_ARGS) {
    const bool coerce = PG_NARGS() > 2 && Coerce(PG_GETARG_TEXT_PP(2));
    return SheetsCall(fcinfo, OneScale(fcinfo, 1), coerce, NameColumn | OutlineColumn);
}

// sheet_geom(name text) -> geometry
PG_FUNCTION_INFO_V1(sheetpick_sheet_geom);
Datum sheetpick_sheet_geom(PG_FUNCTION_ARGS) {
    return Outline(Utf8Text(PG_GETARG_TEXT_PP(0)));
}

// sheet_bounds(name text) -> box2d
PG_FUNCTION_INFO_V1(sheetpick_sheet_bounds);
Datum sheetpick_sheet_bounds(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    const Answer answer = Answered([=] { return pg::Named(name); });
    ReportIfFailed(answer);
    const float8* e = answer.Edges[0];
    char* box = psprintf("BOX(%.17g %.17g,%.17g %.17g)", e[1], e[0], e[3], e[2]);
    const Postgis& pgis = PostGIS();
    return InputFunctionCall(const_cast<FmgrInfo*>(&pgis.Box2dIn), box, pgis.Box2dParam, -1);
}

// The planner's estimate of the rows of sheets() and grid(): from the
// geometry's extent when it is a constant, else what the declaration says.
PG_FUNCTION_INFO_V1(sheetpick_support);
Datum sheetpick_support(PG_FUNCTION_ARGS) {
    Node* request = reinterpret_cast<Node*>(PG_GETARG_POINTER(0));
    if (!IsA(request, SupportRequestRows))
        PG_RETURN_POINTER(nullptr);
    SupportRequestRows* rows = reinterpret_cast<SupportRequestRows*>(request);
    if (!rows->node || !IsA(rows->node, FuncExpr))
        PG_RETURN_POINTER(nullptr);
    List* args = reinterpret_cast<FuncExpr*>(rows->node)->args;
    if (list_length(args) < 2)
        PG_RETURN_POINTER(nullptr);
    Node* geom = estimate_expression_value(rows->root, static_cast<Node*>(linitial(args)));
    Node* scale = estimate_expression_value(rows->root, static_cast<Node*>(lsecond(args)));
    if (!IsA(geom, Const) || !IsA(scale, Const) || reinterpret_cast<Const*>(geom)->constisnull ||
        reinterpret_cast<Const*>(scale)->constisnull)
        PG_RETURN_POINTER(nullptr);
    const Const* g = reinterpret_cast<Const*>(geom);
    const Const* s = reinterpret_cast<Const*>(scale);
    const Postgis& pgis = PostGIS();
    if (g->consttype != pgis.Geometry)
        PG_RETURN_POINTER(nullptr);
    // The extent as PostGIS gives it: a box2d's text "BOX(w s,e n)".
    bytea* ewkb =
        DatumGetByteaPP(FunctionCall1(const_cast<FmgrInfo*>(&pgis.AsEwkb), g->constvalue));
    const std::span<const unsigned char> bytes(
        reinterpret_cast<const unsigned char*>(VARDATA_ANY(ewkb)),
        static_cast<size_t>(VARSIZE_ANY_EXHDR(ewkb)));
    int32_t one = 0;
    std::span<const int32_t> scales;
    if (s->consttype == INT4OID) {
        one = DatumGetInt32(s->constvalue);
        scales = {&one, 1};
    } else {
        Datum* elements = nullptr;
        bool* nulls = nullptr;
        int count = 0;
        deconstruct_array(DatumGetArrayTypeP(s->constvalue), INT4OID, sizeof(int32), true,
                          TYPALIGN_INT, &elements, &nulls, &count);
        int32_t* list = static_cast<int32_t*>(palloc(sizeof(int32_t) * (count + 1)));
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (!nulls[i])
                list[n++] = DatumGetInt32(elements[i]);
        scales = {list, static_cast<size_t>(n)};
    }
    const double estimate = EstimateRows(bytes, scales);
    if (estimate <= 0)
        PG_RETURN_POINTER(nullptr);
    rows->rows = estimate;
    PG_RETURN_POINTER(rows);
}

// --- the functions of version 1.0.0, which called these with PostGIS's WKB
// and the SRID apart: served until ALTER EXTENSION sheetpick UPDATE replaces them ---

PG_FUNCTION_INFO_V1(sheetpick_sheet_of);
Datum sheetpick_sheet_of(PG_FUNCTION_ARGS) {
    const Geometry g = FromWkb(PG_GETARG_BYTEA_PP(0), PG_GETARG_INT32(1));
    const int32 scale = PG_GETARG_INT32(2);
    CheckScale(scale);
    const Answer answer = GeometryAnswer(g, false, [&] { return pg::SheetOf(g.Ewkb, scale); });
    ReportIfFailed(answer);
    return OneName(answer);
}

PG_FUNCTION_INFO_V1(sheetpick_sheets);
Datum sheetpick_sheets(PG_FUNCTION_ARGS) {
    const Geometry g = FromWkb(PG_GETARG_BYTEA_PP(0), PG_GETARG_INT32(1));
    const std::span<const int32_t> scales = Denominators(PG_GETARG_ARRAYTYPE_P(2));
    const Answer answer =
        GeometryAnswer(g, false, [&] { return pg::SheetsOf(g.Ewkb, pg::ScalesOf(scales)); });
    ReportIfFailed(answer);
    return Rows(fcinfo, answer, ScaleColumn | NameColumn | EdgeColumns);
}

PG_FUNCTION_INFO_V1(sheetpick_outline);
Datum sheetpick_outline(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    const Answer answer = Answered([=] { return pg::Named(name); });
    ReportIfFailed(answer);
    return Rows(fcinfo, answer, EdgeColumns);
}

// parent(name text, scale int) -> text
PG_FUNCTION_INFO_V1(sheetpick_parent);
Datum sheetpick_parent(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    const int32 scale = PG_GETARG_INT32(1);
    return OneName(Answered([=] { return pg::ParentOf(name, scale); }));
}

// children(name text, scale int) -> setof text
PG_FUNCTION_INFO_V1(sheetpick_children);
Datum sheetpick_children(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    const int32 scale = PG_GETARG_INT32(1);
    const Answer answer = Answered([=] { return pg::ChildrenOf(name, scale); });
    ReportIfFailed(answer);
    return Rows(fcinfo, answer, NameColumn);
}

// neighbours(name text) -> setof text
PG_FUNCTION_INFO_V1(sheetpick_neighbours);
Datum sheetpick_neighbours(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    const Answer answer = Answered([=] { return pg::NeighboursOf(name); });
    ReportIfFailed(answer);
    return Rows(fcinfo, answer, NameColumn);
}

// issued(name text) -> text
PG_FUNCTION_INFO_V1(sheetpick_issued);
Datum sheetpick_issued(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    return OneName(Answered([=] { return pg::IssuedOf(name); }));
}

}  // extern "C"
