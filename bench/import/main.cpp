// import FILE [LINKFILE]
// Copies the register FILE into a new file the way arsenal-import does (checked value by value),
// then again with `sqlite3 FILE .dump | sqlite3 NEW` in the same run. A FILE that does not exist
// is written first: the demo register with a 1,000,000-row Kontrol. The first line gives the
// figures: import_s=… rows=… sqlite3_s=… ratio=… (the copy should take at most 1.5 times sqlite3).
//
// With LINKFILE, a link to an empty scratch database, the register is also copied onto that
// server the way arsenal-import does, then each table's rows again with psql's COPY from
// `sqlite3 -csv`, without checks, in a schema of their own, twice: into bare tables of the same
// types (psql_copy_s), and into the same schema as the copy made, its keys, indexes and references
// made after the rows as a restore makes them (psql_schema_s). The second line:
//   server_import_s=… rows=… psql_copy_s=… psql_schema_s=… ratio=… bare_ratio=…
// where ratio is server_import_s / psql_schema_s and bare_ratio server_import_s / psql_copy_s.
// Both copies are dropped afterwards.
#include "data/SqlText.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/CopyRegisterToServer.h"
#include "data/import/SqliteRegister.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgColumns.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgLink.h"
#include "tools/mkdemo/DemoData.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
namespace data = arsenal::data;

constexpr const char* kBaselineSchema = "arsenal_bench_copy";

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("не выполнилась команда: " + command);
    }
}

// The tables of the file, as the copy sees them.
std::vector<data::CopyTable> TablesOf(const std::string& file) {
    return data::SqliteSource::Open(file)->Tables();
}

// Each table's rows through psql's \copy into the table of that name in the baseline schema.
void CopyWithPsql(const std::string& file, const std::string& conninfo, const std::vector<data::CopyTable>& tables) {
    for (const data::CopyTable& t : tables) {
        std::string columns;
        for (const data::CopyColumn& c : t.columns) {
            columns += (columns.empty() ? "" : ", ") + data::QuoteName(c.name);
        }
        Run("sqlite3 -csv " + Quoted(file) + " " + Quoted("SELECT " + columns + " FROM " + data::QuoteName(t.name)) +
            " | psql -X -q -v ON_ERROR_STOP=1 " + Quoted(conninfo) + " -c " +
            Quoted("\\copy " + std::string(kBaselineSchema) + "." + data::QuoteName(t.name) + " (" + columns +
                   ") FROM STDIN (FORMAT csv)"));
    }
}

// What the copy made besides the tables and their columns: the keys and unique constraints, the
// other indexes, then the references, as statements for the tables of the baseline schema.
std::vector<std::string> SchemaOfTheCopy(data::pg::PgConnection& db, const std::string& tableList) {
    std::vector<std::string> statements;
    const std::string tables =
        "(SELECT oid FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relname IN (" + tableList + "))";
    db.ExecOnce("SET search_path = public");
    data::pg::Result constraints =
        db.ExecOnce("SELECT conrelid::regclass::text, quote_ident(conname), pg_get_constraintdef(oid), contype = 'f'"
                    " FROM pg_constraint WHERE conrelid IN " +
                    tables + " AND contype IN ('p', 'u', 'f') ORDER BY contype = 'f', conrelid, conname");
    data::pg::Result indexes = db.ExecOnce(
        "SELECT replace(pg_get_indexdef(indexrelid), ' ON public.', ' ON ') FROM pg_index WHERE indrelid IN " + tables +
        " AND NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conindid = indexrelid) ORDER BY indrelid, indexrelid");
    std::vector<std::string> references;
    for (int i = 0; i < constraints.RowCount(); ++i) {
        std::string sql = "ALTER TABLE " + constraints.Text(i, 0) + " ADD CONSTRAINT " + constraints.Text(i, 1) + " " +
                          constraints.Text(i, 2);
        (constraints.Bool(i, 3) ? references : statements).push_back(sql);
    }
    for (int i = 0; i < indexes.RowCount(); ++i) {
        statements.push_back(indexes.Text(i, 0));
    }
    statements.insert(statements.end(), references.begin(), references.end());
    db.ExecOnce("RESET search_path");
    return statements;
}

void NewBaselineSchema(data::pg::PgConnection& db) {
    db.ExecScript(std::string("DROP SCHEMA IF EXISTS ") + kBaselineSchema + " CASCADE; CREATE SCHEMA " +
                  kBaselineSchema);
}

// The copy onto the server, then psql's COPY of the same rows, into bare tables and into the same
// schema; every copy dropped again.
void CompareOnServer(const std::string& file, const std::string& link) {
    const std::vector<data::CopyTable> tables = TablesOf(file);
    const Clock::time_point start = Clock::now();
    const data::CopySummary summary = data::CopyRegisterToServer(file, link, {});
    const Clock::time_point copied = Clock::now();

    std::shared_ptr<data::pg::PgConnection> db = data::pg::LinkState::For(data::pg::ReadPgLink(link), {})->Lease();
    std::string drop;
    std::string names;
    for (const data::CopyTable& t : tables) {
        drop += (drop.empty() ? "" : ", ") + data::QuoteName(t.name);
        names += (names.empty() ? "'" : ", '") + t.name + "'";
    }
    const std::vector<std::string> schema = SchemaOfTheCopy(*db, names);
    const std::string conninfo = data::pg::LinkUri(data::pg::ReadPgLink(link).params);

    // The same tables, columns, defaults and identities, without keys, indexes or references.
    NewBaselineSchema(*db);
    for (const data::CopyTable& t : tables) {
        db->ExecScript("CREATE TABLE " + std::string(kBaselineSchema) + "." + data::QuoteName(t.name) + " (LIKE " +
                       data::QuoteName(t.name) + " INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING GENERATED)");
    }
    db->ExecScript("DROP TABLE " + drop + " CASCADE");
    const Clock::time_point schemaStart = Clock::now();
    CopyWithPsql(file, conninfo, tables);
    db->ExecOnce(std::string("SET search_path = ") + kBaselineSchema);
    for (const std::string& sql : schema) {
        db->ExecOnce(sql);
    }
    db->ExecOnce("RESET search_path");
    const Clock::time_point schemaDone = Clock::now();

    // Bare tables of the same types.
    NewBaselineSchema(*db);
    for (const data::CopyTable& t : tables) {
        std::string columns;
        for (const data::CopyColumn& c : t.columns) {
            columns += (columns.empty() ? "" : ", ") + data::QuoteName(c.name) + " " +
                       data::pg::PgColumn::For(c.type).TypeSql();
        }
        db->ExecScript("CREATE TABLE " + std::string(kBaselineSchema) + "." + data::QuoteName(t.name) + " (" + columns +
                       ")");
    }
    const Clock::time_point bareStart = Clock::now();
    CopyWithPsql(file, conninfo, tables);
    const Clock::time_point bareDone = Clock::now();
    db->ExecScript(std::string("DROP SCHEMA ") + kBaselineSchema + " CASCADE");
    db.reset();
    data::pg::LinkState::CloseAll();

    const double ours = Seconds(start, copied);
    const double bare = Seconds(bareStart, bareDone);
    const double same = Seconds(schemaStart, schemaDone);
    std::printf("server_import_s=%.2f rows=%lld psql_copy_s=%.2f psql_schema_s=%.2f ratio=%.2f bare_ratio=%.2f\n", ours,
                static_cast<long long>(summary.rows), bare, same, ours / same, ours / bare);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "Использование: import ФАЙЛ [ССЫЛКА_НА_СЕРВЕР]\n";
        return 2;
    }
    const std::string file = argv[1];
    namespace fs = std::filesystem;
    std::string work = (fs::temp_directory_path() / "arsenal-import-bench-XXXXXX").string();
    if (!::mkdtemp(work.data())) {
        std::cerr << "import: не удаётся создать временную папку.\n";
        return 1;
    }
    int status = 0;
    try {
        if (!fs::exists(file)) {
            arsenal::tools::DemoOptions options;
            options.kontrolRows = 1000000;
            arsenal::tools::WriteDemoDatabase(file, options);
        }
        const Clock::time_point start = Clock::now();
        data::CopySummary summary = data::CopyRegisterFile(file, work + "/copy.mdb");
        const Clock::time_point copied = Clock::now();
        Run("sqlite3 " + Quoted(file) + " .dump | sqlite3 " + Quoted(work + "/dump.mdb"));
        const Clock::time_point dumped = Clock::now();
        const double ours = Seconds(start, copied);
        const double theirs = Seconds(copied, dumped);
        std::printf("import_s=%.2f rows=%lld sqlite3_s=%.2f ratio=%.2f\n", ours, static_cast<long long>(summary.rows),
                    theirs, ours / theirs);
        std::fflush(stdout);
        if (argc == 3) {
            CompareOnServer(file, argv[2]);
        }
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        status = 1;
    }
    fs::remove_all(work);
    return status;
}
