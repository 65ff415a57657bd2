// The C functions of the extension sheetpick (sheetpick--VERSION.sql declares
// them): PostgreSQL's calling convention on one side, SheetQueries on the
// other.
//
// Two kinds of jump must never meet. A C++ exception must not leave into
// PostgreSQL, and PostgreSQL's errors (ereport and elog jump with longjmp)
// must not pass through a C++ frame whose objects have destructors to run.
// So every function goes in three steps:
//   1. it reads its arguments with PostgreSQL's macros, which may jump, into
//      plain values (pointers, numbers), the text converted to UTF-8;
//   2. it calls Answered(), a noexcept function in which every C++ object
//      lives and dies: it catches every exception and copies the answer (the
//      sheets, or the message) into PostgreSQL memory taken without jumping;
//   3. holding plain data only, it reports the error or builds the result.

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Crs.h"
#include "SheetQueries.h"

extern "C" {
#include "postgres.h"
// postgres.h first, then:
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/tuplestore.h"

PG_MODULE_MAGIC;
}

namespace {

using sheetpick::IssuedSheet;
namespace pg = sheetpick::pg;

// An answer in PostgreSQL memory: plain data, safe to hold while PostgreSQL
// may jump.
struct Answer {
    int Count;
    char** Names;  // UTF-8, the southern mark after a southern sheet
    int32* Denominators;
    float8 (*Edges)[4];  // south, west, north, east in degrees
    const char* Error;   // UTF-8; null when the work succeeded
    int ErrorCode;
};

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

void Fill(Answer& answer, const std::vector<IssuedSheet>& sheets) {
    const size_t n = sheets.size();
    if (n > MaxAllocSize / sizeof(answer.Edges[0]))
        throw std::bad_alloc();
    answer.Names = static_cast<char**>(Room(n * sizeof(char*)));
    answer.Denominators = static_cast<int32*>(Room(n * sizeof(int32)));
    answer.Edges = static_cast<float8(*)[4]>(Room(n * sizeof(answer.Edges[0])));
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
    } catch (const std::logic_error& e) {  // invalid_argument, out_of_range: bad input
        message = e.what();
    } catch (const sheetpick::geo::GeoError& e) {  // a geometry or SRID that cannot be used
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

// Runs `work` (returning a list of sheets or one sheet) where C++ may throw.
template <class Work>
Answer Answered(Work work) noexcept {
    Answer answer{};
    try {
        if constexpr (std::is_same_v<decltype(work()), IssuedSheet>)
            Fill(answer, {work()});
        else
            Fill(answer, work());
    } catch (...) {
        answer.Count = 0;
        Failed(answer);
    }
    return answer;
}

// --- PostgreSQL's side: plain data only from here on ---

char* Utf8Text(text* value) {
    char* server = text_to_cstring(value);
    return pg_server_to_any(server, static_cast<int>(std::strlen(server)), PG_UTF8);
}

text* ServerText(const char* utf8) {
    return cstring_to_text(pg_any_to_server(utf8, static_cast<int>(std::strlen(utf8)), PG_UTF8));
}

void ReportIfFailed(const Answer& answer) {
    if (answer.Error)
        ereport(ERROR, (errcode(answer.ErrorCode),
                        errmsg("%s", pg_any_to_server(answer.Error,
                                                      static_cast<int>(std::strlen(answer.Error)),
                                                      PG_UTF8))));
}

Datum OneName(const Answer& answer) {
    ReportIfFailed(answer);
    if (answer.Count != 1)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                        errmsg("one sheet was expected, %d came", answer.Count)));
    PG_RETURN_TEXT_P(ServerText(answer.Names[0]));
}

// The columns a set-returning function gives, in this order.
enum Columns { ScaleColumn = 1, NameColumn = 2, EdgeColumns = 4 };

Datum Rows(FunctionCallInfo fcinfo, const Answer& answer, int columns) {
    ReportIfFailed(answer);
    InitMaterializedSRF(fcinfo, MAT_SRF_USE_EXPECTED_DESC);
    ReturnSetInfo* set = reinterpret_cast<ReturnSetInfo*>(fcinfo->resultinfo);
    Datum values[6];
    bool nulls[6] = {false, false, false, false, false, false};
    for (int i = 0; i < answer.Count; ++i) {
        if (i % 4096 == 0)
            CHECK_FOR_INTERRUPTS();
        int k = 0;
        if (columns & ScaleColumn)
            values[k++] = Int32GetDatum(answer.Denominators[i]);
        if (columns & NameColumn)
            values[k++] = PointerGetDatum(ServerText(answer.Names[i]));
        if (columns & EdgeColumns)
            for (double edge : answer.Edges[i])
                values[k++] = Float8GetDatum(edge);
        tuplestore_putvalues(set->setResult, set->setDesc, values, nulls);
    }
    return static_cast<Datum>(0);
}

std::span<const unsigned char> Bytes(bytea* value) {
    return {reinterpret_cast<const unsigned char*>(VARDATA_ANY(value)),
            static_cast<size_t>(VARSIZE_ANY_EXHDR(value))};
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
    }
    return {denominators, static_cast<size_t>(count)};
}

}  // namespace

extern "C" {

// _sheet_of(wkb bytea, srid int, scale int) -> text
PG_FUNCTION_INFO_V1(sheetpick_sheet_of);
Datum sheetpick_sheet_of(PG_FUNCTION_ARGS) {
    const std::span<const unsigned char> wkb = Bytes(PG_GETARG_BYTEA_PP(0));
    const int32 srid = PG_GETARG_INT32(1);
    const int32 scale = PG_GETARG_INT32(2);
    return OneName(Answered([=] { return pg::SheetOf(wkb, srid, scale); }));
}

// _sheets(wkb bytea, srid int, scales int[])
//   -> table(scale int, name text, south, west, north, east float8)
PG_FUNCTION_INFO_V1(sheetpick_sheets);
Datum sheetpick_sheets(PG_FUNCTION_ARGS) {
    const std::span<const unsigned char> wkb = Bytes(PG_GETARG_BYTEA_PP(0));
    const int32 srid = PG_GETARG_INT32(1);
    const std::span<const int32_t> scales = Denominators(PG_GETARG_ARRAYTYPE_P(2));
    return Rows(fcinfo, Answered([=] { return pg::SheetsOf(wkb, srid, pg::ScalesOf(scales)); }),
                ScaleColumn | NameColumn | EdgeColumns);
}

// _outline(name text) -> table(south, west, north, east float8)
PG_FUNCTION_INFO_V1(sheetpick_outline);
Datum sheetpick_outline(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    return Rows(fcinfo, Answered([=] { return pg::Named(name); }), EdgeColumns);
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
    return Rows(fcinfo, Answered([=] { return pg::ChildrenOf(name, scale); }), NameColumn);
}

// neighbours(name text) -> setof text
PG_FUNCTION_INFO_V1(sheetpick_neighbours);
Datum sheetpick_neighbours(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    return Rows(fcinfo, Answered([=] { return pg::NeighboursOf(name); }), NameColumn);
}

// issued(name text) -> text
PG_FUNCTION_INFO_V1(sheetpick_issued);
Datum sheetpick_issued(PG_FUNCTION_ARGS) {
    const char* name = Utf8Text(PG_GETARG_TEXT_PP(0));
    return OneName(Answered([=] { return pg::IssuedOf(name); }));
}

}  // extern "C"
