// The server engine's client library, loaded when a server link is first used rather than with the
// program: a clerk who works on a file never pays for loading libpq and what it needs (TLS,
// Kerberos, LDAP: milliseconds at every start), and a machine without it still opens files. The
// program links none of libpq; these definitions of the functions it calls forward to the library
// loaded at the first call, and a missing library is a clear message at that call.

#include "data/DatabaseError.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <string>

namespace {

// The handle is opened once, by whichever caller comes first; C++ makes other threads wait for a
// function's static to be initialised. Nothing closes it, so the function addresses that the
// forwarders keep stay valid until the process ends. RTLD_NOW resolves the library's undefined
// symbols here, so an unusable dependency shows as a failed load and not in the middle of a later
// call.
void* Library() {
    static void* library = [] {
        // RTLD_LOCAL: only these forwarders see its symbols, so they never find themselves.
        return ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    }();
    return library;
}

// Both failures, no library and no such function in it, end here as a Connection error, so callers
// handle them as they would a server that cannot be reached. It throws on every path, which is why
// Entry goes on without a null check after it.
[[noreturn]] void Missing(const std::string& what) {
    throw EDatabaseError("Для работы с реестром на сервере PostgreSQL нужна библиотека libpq (пакет libpq5), а " +
                             what + ": установите пакет libpq5 и повторите.",
                         EDatabaseError::Kind::Connection);
}

// Turns a function's name into a typed pointer. Function comes from decltype of the declaration in
// libpq-fe.h, so arguments that do not match the header fail to compile. It throws instead of
// returning null, and a static whose initialiser throws stays uninitialised, so the forwarder asks
// again at its next call.
template <class Function> Function Entry(const char* name) {
    void* library = Library();
    if (!library) {
        Missing("её не удаётся загрузить");
    }
    // An older libpq.so.5 may load and still lack a newer function, such as those of pipeline
    // mode. Names are looked up one by one at first use, so such a library serves until one of
    // those is called.
    void* entry = ::dlsym(library, name);
    if (!entry) {
        Missing(std::string("в ней нет функции ") + name);
    }
    return reinterpret_cast<Function>(entry);
}

} // namespace

// The library's function of the same name, looked up once (again after a failed look-up).
#define ARSENAL_FORWARD(name, ...)                                                                                     \
    static const auto entry = Entry<decltype(&::name)>(#name);                                                         \
    return entry(__VA_ARGS__)

extern "C" {

// A forwarder may throw EDatabaseError, which the C function it stands for never does. By the time
// there is a result to clear the library has been loaded, so only this one name is left to find.
void PQclear(PGresult* res) {
    ARSENAL_FORWARD(PQclear, res);
}

// The count comes as text owned by the result, empty for commands that affect no rows; it goes
// with PQclear.
char* PQcmdTuples(PGresult* res) {
    ARSENAL_FORWARD(PQcmdTuples, res);
}

// Both arrays end with a null pointer and run in parallel. The call only starts connecting: the
// caller then drives PQconnectPoll, and must pass even a failed connection to PQfinish.
PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    ARSENAL_FORWARD(PQconnectStartParams, keywords, values, expand_dbname);
}

// Between calls the caller waits for the socket to become readable or writable, as the last answer
// asked, until the answer is OK or FAILED.
PostgresPollingStatusType PQconnectPoll(PGconn* conn) {
    ARSENAL_FORWARD(PQconnectPoll, conn);
}

int PQenterPipelineMode(PGconn* conn) {
    ARSENAL_FORWARD(PQenterPipelineMode, conn);
}

int PQexitPipelineMode(PGconn* conn) {
    ARSENAL_FORWARD(PQexitPipelineMode, conn);
}

int PQpipelineSync(PGconn* conn) {
    ARSENAL_FORWARD(PQpipelineSync, conn);
}

PGVerbosity PQsetErrorVerbosity(PGconn* conn, PGVerbosity verbosity) {
    ARSENAL_FORWARD(PQsetErrorVerbosity, conn, verbosity);
}

PQconninfoOption* PQconndefaults() {
    // Written out because the macro takes at least one argument after the name, and this function
    // has none.
    static const auto entry = Entry<decltype(&::PQconndefaults)>("PQconndefaults");
    return entry();
}

PGconn* PQconnectdb(const char* conninfo) {
    ARSENAL_FORWARD(PQconnectdb, conninfo);
}

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    ARSENAL_FORWARD(PQconnectdbParams, keywords, values, expand_dbname);
}

int PQconnectionNeedsPassword(const PGconn* conn) {
    ARSENAL_FORWARD(PQconnectionNeedsPassword, conn);
}

int PQconnectionUsedPassword(const PGconn* conn) {
    ARSENAL_FORWARD(PQconnectionUsedPassword, conn);
}

// Frees the arrays that PQconndefaults and PQconninfoParse return.
void PQconninfoFree(PQconninfoOption* connOptions) {
    ARSENAL_FORWARD(PQconninfoFree, connOptions);
}

// On a syntax error the result is null and errmsg receives a message the caller frees with
// PQfreemem.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    ARSENAL_FORWARD(PQconninfoParse, conninfo, errmsg);
}

// Reads what has arrived without waiting for more; PQisBusy and PQnotifies see only input already
// read this way.
int PQconsumeInput(PGconn* conn) {
    ARSENAL_FORWARD(PQconsumeInput, conn);
}

// The text belongs to the connection and later calls on it may change it, so copy it before going
// on.
char* PQerrorMessage(const PGconn* conn) {
    ARSENAL_FORWARD(PQerrorMessage, conn);
}

PGresult* PQexec(PGconn* conn, const char* query) {
    ARSENAL_FORWARD(PQexec, conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    ARSENAL_FORWARD(PQexecParams, conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                    resultFormat);
}

void PQfinish(PGconn* conn) {
    ARSENAL_FORWARD(PQfinish, conn);
}

// Gives 1 while some output is still unsent on a nonblocking connection; call it again once the
// socket is ready.
int PQflush(PGconn* conn) {
    ARSENAL_FORWARD(PQflush, conn);
}

int PQfmod(const PGresult* res, int field_num) {
    ARSENAL_FORWARD(PQfmod, res, field_num);
}

char* PQfname(const PGresult* res, int field_num) {
    ARSENAL_FORWARD(PQfname, res, field_num);
}

// Memory that libpq allocated goes back through libpq itself, so that the allocator that made it
// frees it.
void PQfreemem(void* ptr) {
    ARSENAL_FORWARD(PQfreemem, ptr);
}

Oid PQftable(const PGresult* res, int field_num) {
    ARSENAL_FORWARD(PQftable, res, field_num);
}

Oid PQftype(const PGresult* res, int field_num) {
    ARSENAL_FORWARD(PQftype, res, field_num);
}

// Call it until it returns null before sending the next command outside pipeline mode; each result
// needs its own PQclear.
PGresult* PQgetResult(PGconn* conn) {
    ARSENAL_FORWARD(PQgetResult, conn);
}

int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    ARSENAL_FORWARD(PQgetisnull, res, tup_num, field_num);
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    ARSENAL_FORWARD(PQgetlength, res, tup_num, field_num);
}

// A NULL field reads as an empty string here, so PQgetisnull must tell the two apart. The pointer
// lives as long as the result.
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    ARSENAL_FORWARD(PQgetvalue, res, tup_num, field_num);
}

char* PQhost(const PGconn* conn) {
    ARSENAL_FORWARD(PQhost, conn);
}

int PQisBusy(PGconn* conn) {
    ARSENAL_FORWARD(PQisBusy, conn);
}

int PQnfields(const PGresult* res) {
    ARSENAL_FORWARD(PQnfields, res);
}

// The notification returned is the caller's to free with PQfreemem; null means none is waiting.
PGnotify* PQnotifies(PGconn* conn) {
    ARSENAL_FORWARD(PQnotifies, conn);
}

int PQnparams(const PGresult* res) {
    ARSENAL_FORWARD(PQnparams, res);
}

int PQntuples(const PGresult* res) {
    ARSENAL_FORWARD(PQntuples, res);
}

PGPing PQping(const char* conninfo) {
    ARSENAL_FORWARD(PQping, conninfo);
}

PGPing PQpingParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    ARSENAL_FORWARD(PQpingParams, keywords, values, expand_dbname);
}

int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    ARSENAL_FORWARD(PQputCopyData, conn, buffer, nbytes);
}

// A null errormsg ends the copy normally; a text makes the server fail it with that message.
int PQputCopyEnd(PGconn* conn, const char* errormsg) {
    ARSENAL_FORWARD(PQputCopyEnd, conn, errormsg);
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
    ARSENAL_FORWARD(PQresultErrorField, res, fieldcode);
}

char* PQresultErrorMessage(const PGresult* res) {
    ARSENAL_FORWARD(PQresultErrorMessage, res);
}

ExecStatusType PQresultStatus(const PGresult* res) {
    ARSENAL_FORWARD(PQresultStatus, res);
}

int PQsendDescribePrepared(PGconn* conn, const char* stmt) {
    ARSENAL_FORWARD(PQsendDescribePrepared, conn, stmt);
}

int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
    ARSENAL_FORWARD(PQsendPrepare, conn, stmtName, query, nParams, paramTypes);
}

int PQsendQuery(PGconn* conn, const char* query) {
    ARSENAL_FORWARD(PQsendQuery, conn, query);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                      int resultFormat) {
    ARSENAL_FORWARD(PQsendQueryParams, conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                    resultFormat);
}

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                        const int* paramLengths, const int* paramFormats, int resultFormat) {
    ARSENAL_FORWARD(PQsendQueryPrepared, conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                    resultFormat);
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
    ARSENAL_FORWARD(PQsetNoticeProcessor, conn, proc, arg);
}

int PQsetnonblocking(PGconn* conn, int arg) {
    ARSENAL_FORWARD(PQsetnonblocking, conn, arg);
}

int PQsocket(const PGconn* conn) {
    ARSENAL_FORWARD(PQsocket, conn);
}

ConnStatusType PQstatus(const PGconn* conn) {
    ARSENAL_FORWARD(PQstatus, conn);
}

PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
    ARSENAL_FORWARD(PQtransactionStatus, conn);
}

char* PQuser(const PGconn* conn) {
    ARSENAL_FORWARD(PQuser, conn);
}

} // extern "C"
