// The copy of an SQLite register into a new one: its shape and rows, what a neutral copy leaves
// out, and a copy that reads back differently from its source, which is thrown away.

#include "FileChecks.h"
#include "TestFiles.h"
#include "data/DatabaseError.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/SqliteRegister.h"
#include "data/sqlite/PeriodOfUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace arsenal::test;
namespace data = arsenal::data;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Counts what lies directly in the folder, without going into subfolders. The empty braces make
// the end iterator.
size_t Entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A writer that loses a row, changes a value or adds one before the copy is read back: the
// comparison must find it.
class FaultyTarget : public data::RegisterTarget {
public:
    enum Fault { LoseRow, ChangeValue, AddRow };
    FaultyTarget(const std::string& path, Fault fault) : target_(data::SqliteTarget::NewFile(path)), fault_(fault) {}

    void CreateTables(const std::vector<data::CopyTable>& tables) override { target_->CreateTables(tables); }
    void BeginRows(size_t table) override {
        table_ = table;
        row_ = 0;
        target_->BeginRows(table);
    }
    void Write(const data::CopyRow& row) override {
        // Row 2 counted from 0 in the first table copied. The counter moves only while that table
        // is written, because && stops before row_++ for the others, and it passes 2 once, so a
        // single row is hit.
        const bool hit = table_ == 0 && row_++ == 2; // Сидоров, whom no other row names
        if (hit && fault_ == LoseRow) {
            return;
        }
        data::CopyRow written = row;
        if (hit && fault_ == ChangeValue) {
            // The table still has 3 rows after this, so only a comparison of the values can find
            // the fault.
            written[1].bytes = "Сидоров Пётр Ильич!";
        }
        target_->Write(written);
        if (hit && fault_ == AddRow) {
            // The extra row gets an identifier of its own, so that it is written as a further row
            // and does not clash with the one just written.
            written[0].integer = 99;
            target_->Write(written);
        }
    }
    void Finish() override { target_->Finish(); }
    // The read-back comes from the real target and shows what was truly written, faults included.
    std::unique_ptr<data::RegisterSource> ReadBack() override { return target_->ReadBack(); }
    void Commit() override { target_->Commit(); }

private:
    std::unique_ptr<data::SqliteTarget> target_;
    Fault fault_;
    size_t table_ = 0;
    int row_ = 0;
};

} // namespace

TEST(RegisterCopy, AnSqliteRegisterCopiesWithItsShapeAndEveryRow) {
    TempDir dir;
    const std::string source = MakeRegister(dir);
    ExecSql(source, R"(
        CREATE TABLE Photos (ID INTEGER PRIMARY KEY, Picture BLOB, Price REAL DEFAULT 1.5, Seen BOOLEAN NOT NULL);
        INSERT INTO Photos VALUES (1, x'00ff10', 2.25, 1), (2, NULL, 1e300, 0);
        CREATE TABLE Shadowed (rowid TEXT, oid TEXT, _rowid_ TEXT, Note TEXT);
        INSERT INTO Shadowed VALUES ('c', 'b', 'a', 'третья'), ('a', 'c', 'b', 'первая');
        CREATE TABLE Pairs (A INTEGER, B TEXT, PRIMARY KEY (A, B)) WITHOUT ROWID;
        INSERT INTO Pairs VALUES (2, 'б'), (1, 'а');
        CREATE VIEW Armed AS SELECT FIO FROM Sotrudniki JOIN Guns USING (ID_S);
        CREATE TRIGGER Stamp AFTER INSERT ON Kontrol BEGIN SELECT 1; END;
        CREATE VIRTUAL TABLE Notes USING fts5(Body);
        INSERT INTO Notes VALUES ('не переносится');
    )");
    const std::string before = Sha256(source);
    const std::string copy = dir.Path("copy.mdb");
    std::vector<std::string> leftOut;
    data::CopySummary summary = data::CopyRegisterFile(source, copy, {}, &leftOut);
    EXPECT_EQ(summary.tables, 6u);
    EXPECT_EQ(summary.rows, 14);
    EXPECT_EQ(Sha256(source), before);

    // The log gains the indexes the search by period of use needs, as every register made has them.
    std::vector<std::vector<std::string>> logIndexes;
    std::string logIndexList;
    for (const auto& index : data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put")) {
        logIndexes.push_back({index.name});
        logIndexList += (logIndexList.empty() ? "'" : ", '") + index.name + "'";
    }
    std::sort(logIndexes.begin(), logIndexes.end());
    const std::string kontrolIndexes =
        "SELECT name FROM pragma_index_list('Kontrol') WHERE name NOT IN (" + logIndexList + ") ORDER BY name";
    for (const std::string& sql : std::vector<std::string>{
             "SELECT * FROM Sotrudniki ORDER BY ID_S",
             "SELECT * FROM Guns ORDER BY ID_G",
             "SELECT * FROM Kontrol ORDER BY rowid",
             "SELECT ID, hex(Picture), typeof(Picture), Price, Seen FROM Photos ORDER BY ID",
             "SELECT * FROM Shadowed ORDER BY _rowid_",
             "SELECT * FROM Pairs",
             "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('Photos')",
             "SELECT name, type, \"notnull\", pk FROM pragma_table_info('Guns')",
             "SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list('Kontrol') ORDER BY \"from\"",
             "SELECT \"unique\" FROM pragma_index_list('Guns') WHERE \"unique\"",
             kontrolIndexes,
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(QueryRows(copy, sql), QueryRows(source, sql));
    }
    EXPECT_EQ(QueryRows(copy, "SELECT name FROM pragma_index_list('Kontrol') WHERE name IN (" + logIndexList +
                                  ") ORDER BY name"),
              logIndexes);
    EXPECT_EQ(QueryOne(copy, "SELECT group_concat(Note, ', ') FROM Shadowed"), "третья, первая")
        << "in the source's order";
    EXPECT_EQ(leftOut, (std::vector<std::string>{"представление \"Armed\"", "триггер \"Stamp\"",
                                                 "виртуальная таблица \"Notes\""}));
    EXPECT_EQ(QueryOne(copy, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'Notes%'"), "0")
        << "the tables a virtual table keeps its contents in go with it";
    EXPECT_EQ(QueryOne(copy, "SELECT sql FROM sqlite_schema WHERE name = 'Pairs'"),
              QueryOne(source, "SELECT sql FROM sqlite_schema WHERE name = 'Pairs'"))
        << "a table without a row key stays one";
}

// What an SQLite table declares beyond its columns and keys is carried into an SQLite copy, and
// keeps working there: values computed from other fields, checks, comparison without regard to
// case, numbers never given twice, strict types, indexes on expressions and on some rows.
TEST(RegisterCopy, EverythingAnSqliteTableDeclaresIsCarried) {
    TempDir dir;
    const std::string source = MakeDeclaringRegister(dir);
    const std::string copy = dir.Path("copy.mdb");
    std::vector<std::string> leftOut;
    data::CopyRegisterFile(source, copy, {}, &leftOut);
    EXPECT_EQ(leftOut, std::vector<std::string>{});
    for (const char* sql : {
             "SELECT ID, Code, Count, Twice, Label FROM Stock ORDER BY ID",
             "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name",
             "SELECT * FROM sqlite_sequence",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(QueryRows(copy, sql), QueryRows(source, sql));
    }
    Connection db(copy);
    const struct {
        const char* what;
        const char* values;
    } refused[] = {
        {"a code that differs only in case", "('AK', 1)"},
        {"a count below the column's check", "('x', -1)"},
        {"a count above the table's check", "('x', 1000)"},
        {"text where the strict table wants a number", "('x', 'many')"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_THROW(db.Exec(std::string("INSERT INTO Stock (Code, Count) VALUES ") + r.values), std::runtime_error);
    }
    db.Exec("INSERT INTO Stock (Code, Count) VALUES ('x', 1)");
    EXPECT_EQ(db.One("SELECT max(ID) || ' ' || Label FROM Stock"), "4 x-1") << "number 3 was given before";
}

// Shapes an SQLite register may have that a copy made by the description stumbled on: an index
// named like the one a UNIQUE rule is given, a key declared INTEGER PRIMARY KEY DESC (no row key,
// so text may stand in it); both copy as they are. A reference to fields that are neither the
// key nor unique, which no engine can check, is refused saying so.
TEST(RegisterCopy, OddShapesCopyAndAReferenceThatCannotWorkIsNamed) {
    const struct {
        const char* what;
        const char* sql;
        const char* refused; // nullptr: copied as it is
    } cases[] = {
        {"an index named like a unique rule's",
         "CREATE TABLE t (a UNIQUE, b); CREATE INDEX t_a_unique ON t (b); INSERT INTO t VALUES (1, 2);", nullptr},
        {"a descending integer key",
         "CREATE TABLE t (id INTEGER PRIMARY KEY DESC, v TEXT); INSERT INTO t VALUES (3, 'c'), (1, 'a'), "
         "('x', 'строка');",
         nullptr},
        {"a reference to a field that is not unique",
         "CREATE TABLE P (a INT, b INT); CREATE TABLE C (x INT REFERENCES P (b)); INSERT INTO P VALUES (1, 2);"
         "INSERT INTO C VALUES (2);",
         "ссылка таблицы \"C\" на таблицу \"P\" (поле \"b\") не действует: поля, на которые она ссылается, не "
         "ключ этой таблицы и не единственны в ней"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = dir.Path("odd.mdb");
        ExecSql(source, c.sql);
        const std::string copy = dir.Path("copy.mdb");
        const std::string said = ErrorMessage([&] { data::CopyRegisterFile(source, copy); });
        if (c.refused) {
            EXPECT_EQ(said, "В файле \"" + source + "\" " + c.refused + ". Копия не записана.");
            EXPECT_FALSE(std::filesystem::exists(copy));
            continue;
        }
        EXPECT_EQ(said, "");
        const char* all = "SELECT type, name, sql FROM sqlite_schema ORDER BY name";
        EXPECT_EQ(QueryRows(copy, all), QueryRows(source, all));
        EXPECT_EQ(QueryRows(copy, "SELECT * FROM t ORDER BY 1"), QueryRows(source, "SELECT * FROM t ORDER BY 1"));
    }
}

// The copy gives the log the indexes the search by period needs, under names of its own. A source
// index of such a name gives way to the copy's when it only speeds reads; when it is a rule (a
// unique index) it is the source's own, and stays.
TEST(RegisterCopy, ARuleUnderTheNameOfALogIndexStays) {
    const std::string name = data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put").front().name;
    const struct {
        const char* what;
        std::string sql;
        const char* copied; // unique, then the columns
    } cases[] = {
        {"a plain index", "CREATE INDEX " + name + " ON Kontrol (ID_G)", "0|Date_take"},
        {"a rule", "CREATE UNIQUE INDEX " + name + " ON Kontrol (ID_G, Date_take)", "1|ID_G,Date_take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = MakeRegister(dir);
        ExecSql(source, "DROP INDEX IF EXISTS " + name + "; " + c.sql);
        const std::string copy = dir.Path("copy.mdb");
        data::CopyRegisterFile(source, copy);
        EXPECT_EQ(QueryOne(copy, "SELECT \"unique\" || '|' || (SELECT group_concat(name) FROM pragma_index_info('" +
                                     name + "')) FROM pragma_index_list('Kontrol') WHERE name = '" + name + "'"),
                  c.copied);
    }
}

TEST(RegisterCopy, AnEmptyValueAndAnEmptyFieldStayApart) {
    TempDir dir;
    const std::string source = dir.Path("empty.mdb");
    ExecSql(source, "CREATE TABLE Scans (ID INTEGER PRIMARY KEY, Picture BLOB, Note TEXT);"
                    "INSERT INTO Scans VALUES (1, x'', ''), (2, NULL, NULL), (3, x'00', 'а');");
    const std::string copy = dir.Path("copy.mdb");
    data::CopyRegisterFile(source, copy);
    const char* sql = "SELECT ID, typeof(Picture), length(Picture), typeof(Note), length(Note) FROM Scans ORDER BY ID";
    EXPECT_EQ(QueryRows(copy, sql), QueryRows(source, sql));
    EXPECT_EQ(QueryOne(copy, "SELECT typeof(Picture) || ' ' || typeof(Note) FROM Scans WHERE ID = 1"), "blob text");
}

TEST(RegisterCopy, ACopyThatReadsBackDifferentlyIsAnErrorAndIsRemoved) {
    const struct {
        FaultyTarget::Fault fault;
        const char* said;
    } cases[] = {
        {FaultyTarget::LoseRow, "2 строк вместо 3"},
        {FaultyTarget::ChangeValue, "отличаются"},
        {FaultyTarget::AddRow, "4 строк вместо 3"},
    };
    // Every case works in a folder of its own, so what one leaves behind cannot change the count
    // of files in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        TempDir dir;
        const std::string source = MakeRegister(dir);
        const std::string copy = dir.Path("copy.mdb");
        try {
            // The source and the target live inside the try block, so the exception destroys both
            // before the handler runs. The checks on the folder below are made after that.
            std::unique_ptr<data::SqliteSource> from = data::SqliteSource::Open(source);
            FaultyTarget to(copy, c.fault);
            data::CopyRegister(*from, to, source);
            ADD_FAILURE() << "the difference went unnoticed";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Sotrudniki"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(copy));
        // The one entry left is the source register, so no side file of the copy stays behind
        // either.
        EXPECT_EQ(Entries(dir.Dir()), 1u) << "the half-made copy is gone";
    }
}
