// arsenal-import SOURCE LINKFILE against a real PostgreSQL server: the Access fixtures and an SQLite
// register with the values that are easy to lose (dates at both ends of the range, exact numbers,
// binary data, a table with a blank in its name) copied and compared value by value with what the
// server engine shows; the schema the copy makes; a database that already holds a table of one of
// the names refused and left as it was; values the server cannot keep exactly refused; a copy
// that reads back differently rolled back. The source's bytes stay the same throughout.

#include "DamagedRegisters.h"
#include "FileChecks.h"
#include "Fixtures.h"
#include "ImportRuns.h"
#include "Registers.h"
#include "ServerImportCase.h"
#include "ShownTable.h"

#include "data/import/CopyRegisterFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace arsenal::test;

namespace {

// Runs the import tool as a user would and judges it from outside, by its exit code, its messages
// and what the database holds afterwards. The tests make or fetch a source file, get a new
// database and a link to it from NewDatabase, and call RunImport with the two. After a successful
// copy, ExpectShownAlike opens source and link through the same dataset code and compares them,
// and direct queries check what that view cannot show. After a refusal, the tests look for the
// reason in the error text and for a database without leftovers. Whatever must be there
// beforehand, such as a clashing table, a trigger or the source's hash, has to be prepared before
// RunImport.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The register of the tests: the three tables of the program and two of the values and keys a
// copy most easily gets wrong.
std::string MakeEdgeRegister(const TempDir& dir) {
    const std::string file = dir.Path("edge.mdb");
    // Several values sit where a conversion would lose something: 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, and 5e-324 is the smallest positive double. An empty string and
    // an empty blob stand beside NULLs so that the two cannot be confused. Kontrol has no key of
    // its own, and Partii has a key of two fields with rows inserted out of key order. The tests
    // below count on these exact rows: 3 + 3 + 4 + 3 + 3 = 16.
    ExecSql(file, R"(
        CREATE TABLE "Sotrudniki" ("ID_S" INTEGER PRIMARY KEY, "FIO" TEXT(50) NOT NULL, "Telefon" TEXT(20),
                                   "Adress" TEXT(100), "License" TEXT(30));
        CREATE TABLE "Guns" ("ID_G" INTEGER PRIMARY KEY, "Model_guns" TEXT(50) NOT NULL,
                             "№_Identifick" TEXT(30) UNIQUE, "ID_S" INTEGER REFERENCES "Sotrudniki" ("ID_S"));
        CREATE TABLE "Kontrol" ("ID_S" INTEGER REFERENCES "Sotrudniki" ("ID_S"),
                                "ID_G" INTEGER REFERENCES "Guns" ("ID_G"), "Date_take" DATETIME, "Date_put" DATETIME);
        CREATE INDEX "Kontrol_ID_G" ON "Kontrol" ("ID_G");
        CREATE TABLE "Учёт патронов" ("Код" INTEGER PRIMARY KEY, "Калибр" DECIMAL(10,3), "Цена" CURRENCY,
                                      "Вес, г" DOUBLE, "Выдано" BOOLEAN NOT NULL DEFAULT 0, "Фото" BLOB,
                                      "Примечание" TEXT, "Записано" DATETIME DEFAULT CURRENT_TIMESTAMP,
                                      "Проверено" DATETIME DEFAULT (datetime('now')));
        CREATE TABLE "Partii" ("Партия" TEXT(10) NOT NULL, "Номер" INTEGER NOT NULL, "Количество" INTEGER,
                               PRIMARY KEY ("Партия", "Номер"));

        INSERT INTO "Sotrudniki" VALUES (1, 'Иванов Иван Иванович', '+7 (912) 000-00-01', 'г. Москва', 'УЧО 77 № 1'),
                                        (2, 'Петрова Ольга Сергеевна', NULL, 'г. Химки', NULL),
                                        (3, 'Сидоров Пётр Ильич', NULL, NULL, NULL);
        INSERT INTO "Guns" VALUES (1, 'ИЖ-71', 'ИЛ 001', 1), (2, 'МР-133', 'ИЛ 002', 2), (3, 'Сайга-410К', NULL, NULL);
        INSERT INTO "Kontrol" VALUES (1, 1, '0100-01-01 00:00:00', '9999-12-31 23:59:59'),
                                     (2, 2, '02.03.2026', NULL),
                                     (1, 2, '2026-03-01 08:00:00.25', '2026-03-01T20:00'),
                                     (3, 3, NULL, NULL);
        INSERT INTO "Учёт патронов" VALUES
            (1, 9.0, 0.1, 1e300, 1, x'00ff10', 'строка' || char(10) || 'вторая	с табуляцией и \ чертой',
             '2026-01-01 00:00:00', NULL),
            (2, 5.45, 922337203685.4775, 5e-324, 0, NULL, '', NULL, '2026-01-02 03:04:05'),
            (3, 9007199254740993, -12.5, -2.5e-300, 0, x'', 'Вне BMP: 😀', '1999-12-31 23:59:59', NULL);
        INSERT INTO "Partii" VALUES ('Б-2', 1, 500), ('А-1', 2, NULL), ('А-1', 1, 20);
    )");
    return file;
}

// The rows in an order of their own (the engines open a table with a text key in different
// orders), and the fields the datasets cannot show as text (binary) left empty.
std::vector<std::vector<std::string>> Comparable(const Shown& shown) {
    std::vector<std::vector<std::string>> rows = shown.rows;
    for (auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Blanking the cell instead of removing it keeps the columns aligned. A difference in
            // such a field goes unnoticed here, so binary data needs a check of its own, as the
            // fixture test does with md5.
            if (shown.types[i] == ftUnknown) {
                row[i].clear();
            }
        }
    }
    // Whole rows are sorted as text, field by field from the left. Duplicates stay, so a row
    // copied twice or dropped still changes the count.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Both sides go through Show, so this proves that the program displays the copy like the source,
// not how the server stores it. A failed ASSERT here leaves only this function; the calling test
// goes on to its next table.
void ExpectShownAlike(const std::string& source, const std::string& link, const std::string& table) {
    SCOPED_TRACE(table);
    const Shown read = Show(source, table);
    const Shown copied = Show(link, table);
    EXPECT_EQ(copied.names, read.names);
    // The types have to agree for the row comparison to mean anything, because Comparable blanks
    // cells by the types of its own side.
    EXPECT_EQ(copied.types, read.types);
    const auto a = Comparable(read);
    const auto b = Comparable(copied);
    // Must stay an ASSERT placed before the loop: the loop runs to the size of a and indexes b
    // with the same number.
    ASSERT_EQ(b.size(), a.size());
    for (size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(b[r], a[r]) << "row " << r;
    }
}

// Adds nothing to the base; it gives these tests their own suite name. GoogleTest builds a new
// object for each test, so dir_ is not shared between tests, but it is shared by the loop passes
// within one.
class ServerImport : public ServerImportCase {};

TEST_F(ServerImport, AccessFixturesCopyAsTheReaderShowsThem) {
    const struct {
        const char* fixture;
        std::vector<std::string> tables;
        const char* summary;
    } fixtures[] = {
        {"DateTestDatabase.mdb", {"DateTest"}, "таблиц — 1, строк — 6"},
        {"ASampleDatabase.accdb", {"Asset Items"}, "таблиц — 1, строк — 65"},
        {"nwind.mdb",
         {"Order Details", "Orders", "Products", "Shippers", "Categories", "Customers", "Employees", "Suppliers",
          "Umsätze"},
         "таблиц — 9, строк — 4 032"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.fixture);
        ARSENAL_REQUIRE_FIXTURE(f.fixture);
        const std::string access = CopyFixture(dir_, f.fixture);
        const std::string before = Sha256(access);
        std::string db;
        // The link file is named after the new database, so the links made in one loop can lie
        // side by side in dir_.
        const std::string link = NewDatabase("access", &db);
        const ToolRun run = RunImport({access, link}, dir_);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, f.summary)) << run.out;
        // The report has to name the database that was filled, which the user otherwise sees only
        // as a link file.
        EXPECT_TRUE(Contains(run.out, "\"" + db + "\"")) << run.out;
        for (const std::string& table : f.tables) {
            ExpectShownAlike(access, link, table);
        }
        // Binary values byte for byte, against the Access file's own copy.
        const std::string file = dir_.Path(db + ".sqlite");
        // ExpectShownAlike leaves binary fields out, so the Access file is also copied into an
        // SQLite file, whose blobs can be read with plain SQL and set against the server's.
        arsenal::data::CopyRegisterFile(access, file);
        for (const auto& column : QueryRows(file, "SELECT m.name, c.name FROM sqlite_schema m, "
                                                  "pragma_table_info(m.name) c WHERE m.type = 'table' AND "
                                                  "c.type = 'BLOB'")) {
            SCOPED_TRACE(column[0] + "." + column[1]);
            const std::string t = "\"" + column[0] + "\"";
            const std::string c = "\"" + column[1] + "\"";
            // Both sides turn the values into hex, sort them, join them with commas and let the
            // server take the md5, so row order does not matter. Two details make the texts equal:
            // SQLite's hex writes capitals, hence lower (0A becomes 0a), and COLLATE "C" sorts by
            // bytes as SQLite does by default. The joined text holds just hex digits, commas and
            // dashes, so it can stand in a quoted literal as it is.
            EXPECT_EQ(Server().One("SELECT md5(string_agg(coalesce(encode(" + c + ", 'hex'), '-'), ',' ORDER BY " +
                                       "coalesce(encode(" + c + ", 'hex'), '-') COLLATE \"C\")) FROM " + t,
                                   db),
                      Server().One("SELECT md5('" +
                                   QueryOne(file, "SELECT group_concat(h, ',') FROM (SELECT coalesce(lower(hex(" + c +
                                                      ")), '-') AS h FROM " + t + " ORDER BY h)") +
                                   "')"));
        }
        EXPECT_EQ(Sha256(access), before);
    }
}

TEST_F(ServerImport, AnSqliteRegisterCopiesWithEveryValueAndItsShape) {
    const std::string source = MakeEdgeRegister(dir_);
    const std::string before = Sha256(source);
    std::string db;
    const std::string link = NewDatabase("edge", &db);
    const ToolRun run = RunImport({source, link}, dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "таблиц — 5, строк — 16")) << run.out;
    // A default given as an expression is reported and not carried. CURRENT_TIMESTAMP on the field
    // "Записано" is carried, which the insert near the end of this test shows.
    EXPECT_TRUE(Contains(run.out, "Не перенесено: значение по умолчанию поля \"Проверено\" таблицы \"Учёт патронов\" "
                                  "(datetime('now'))."))
        << run.out;
    EXPECT_EQ(Sha256(source), before);

    for (const char* table : {"Sotrudniki", "Guns", "Kontrol", "Учёт патронов", "Partii"}) {
        ExpectShownAlike(source, link, table);
    }
    // The comparison above would miss a mistake that both engines display alike, so from here on
    // the server is asked directly. The dates come in several spellings: '02.03.2026' is read day
    // first and becomes 2026-03-02 00:00:00, '2026-03-01T20:00' gains its seconds, and the quarter
    // second in 08:00:00.25 survives. Ordering by arsenal_key returns the rows in the order they
    // were inserted into the source.
    PgServer& server = Server();
    // The values as the server keeps them.
    EXPECT_EQ(server.Rows("SELECT \"Date_take\"::text, \"Date_put\"::text FROM \"Kontrol\" ORDER BY arsenal_key", db),
              (std::vector<std::vector<std::string>>{{"0100-01-01 00:00:00", "9999-12-31 23:59:59"},
                                                     {"2026-03-02 00:00:00", "<null>"},
                                                     {"2026-03-01 08:00:00.25", "2026-03-01 20:00:00"},
                                                     {"<null>", "<null>"}}));
    // 9007199254740993 would end in 992 had it passed through a double, and 0.1 must arrive as the
    // decimal 0.1 and not as its binary neighbour. The empty blob of row 3 comes back as empty
    // text, while the missing one of row 2 is <null>. The last column is f three times because the
    // empty note of row 2 must stay an empty string and not turn into NULL.
    EXPECT_EQ(server.Rows("SELECT \"Калибр\"::text, \"Цена\"::text, \"Вес, г\"::text, encode(\"Фото\", 'hex'),"
                          " \"Выдано\"::text, \"Примечание\" IS NULL FROM \"Учёт патронов\" ORDER BY \"Код\"",
                          db),
              (std::vector<std::vector<std::string>>{{"9", "0.1", "1e+300", "00ff10", "true", "f"},
                                                     {"5.45", "922337203685.4775", "5e-324", "<null>", "false", "f"},
                                                     {"9007199254740993", "-12.5", "-2.5e-300", "", "false", "f"}}));
    // A line break, a tab and a backslash in one value show that none of them is taken for a
    // separator or an escape on the way.
    EXPECT_EQ(server.One("SELECT \"Примечание\" FROM \"Учёт патронов\" WHERE \"Код\" = 1", db),
              "строка\nвторая\tс табуляцией и \\ чертой");
    EXPECT_EQ(server.One("SELECT \"Примечание\" FROM \"Учёт патронов\" WHERE \"Код\" = 3", db), "Вне BMP: 😀");

    // Types, keys, required fields, the unique number, references, the indexes by name.
    EXPECT_EQ(server.One("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY attnum)"
                         " FROM pg_attribute WHERE attrelid = '\"Учёт патронов\"'::regclass AND attnum > 0",
                         db),
              "Код bigint, Калибр numeric, Цена numeric, Вес, г double precision, Выдано boolean, Фото bytea, "
              "Примечание text, Записано timestamp without time zone, Проверено timestamp without time zone");
    // In contype, p is a primary key and f a foreign key. Kontrol has its two references and also
    // a primary key, although the source declares none: that one is on the added arsenal_key. The
    // unique weapon number does not appear because it is kept as a unique index, checked below,
    // and not as a constraint.
    EXPECT_EQ(server.One("SELECT string_agg(conrelid::regclass || ':' || contype::text, ' ' ORDER BY "
                         "conrelid::regclass::text COLLATE \"C\", contype) FROM pg_constraint"
                         " WHERE connamespace = 'public'::regnamespace",
                         db),
              "\"Guns\":f \"Guns\":p \"Kontrol\":f \"Kontrol\":f \"Kontrol\":p \"Partii\":p \"Sotrudniki\":p "
              "\"Учёт патронов\":p");
    // ID_S and ID_G are listed once each, from the tables where they are the key. Where they are
    // references they must stay nullable, since the source has a weapon without an owner. The "C"
    // collation fixes the order: Latin capitals, then small letters, then Cyrillic.
    EXPECT_EQ(server.One("SELECT string_agg(attname, ' ' ORDER BY attname COLLATE \"C\") FROM pg_attribute WHERE "
                         "attnotnull AND attnum > 0 AND attrelid IN (SELECT oid FROM pg_class WHERE relkind = 'r' "
                         "AND relnamespace = 'public'::regnamespace)",
                         db),
              "FIO ID_G ID_S Model_guns arsenal_key Выдано Код Номер Партия");
    EXPECT_EQ(server.One("SELECT string_agg(indexrelid::regclass::text, ' ' ORDER BY 1) FROM pg_index WHERE "
                         "indisunique AND NOT indisprimary AND indrelid = '\"Guns\"'::regclass",
                         db),
              "\"Guns_№_Identifick_unique\"");
    EXPECT_EQ(server.One("SELECT count(*) FROM pg_indexes WHERE indexname = 'Kontrol_ID_G'", db), "1");
    // The value a means GENERATED ALWAYS: the server numbers the rows itself and rejects an
    // ordinary INSERT that supplies its own arsenal_key.
    EXPECT_EQ(server.One("SELECT attidentity::text FROM pg_attribute WHERE attrelid = '\"Kontrol\"'::regclass AND "
                         "attname = 'arsenal_key'",
                         db),
              "a");
    // New rows numbered after the copied ones, defaults as in the file.
    server.Exec("INSERT INTO \"Sotrudniki\" (\"FIO\") VALUES ('Новый'); INSERT INTO \"Учёт патронов\" (\"Код\") "
                "VALUES (10)",
                db);
    // The copied keys are 1 to 3, so 4 shows that the numbering was moved past them. Left at its
    // start, it would give 1 and collide with an existing key.
    EXPECT_EQ(server.One("SELECT \"ID_S\" FROM \"Sotrudniki\" WHERE \"FIO\" = 'Новый'", db), "4");
    // The insert names just the key, so false comes from the source's DEFAULT 0 and the filled
    // time from CURRENT_TIMESTAMP.
    EXPECT_EQ(server.One("SELECT \"Выдано\"::text || ' ' || (\"Записано\" IS NOT NULL)::text FROM \"Учёт патронов\" "
                         "WHERE \"Код\" = 10",
                         db),
              "false true");
}

// What an SQLite table declares in SQLite's own words the server keeps as far as it can (values
// computed from other fields, numbers never given twice), and the rest is listed as not carried.
TEST_F(ServerImport, WhatAnSqliteTableDeclaresBeyondItsColumnsIsKeptOrListed) {
    const std::string source = MakeDeclaringRegister(dir_);
    std::string db;
    const std::string link = NewDatabase("declared", &db);
    const ToolRun run = RunImport({source, link}, dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // These losses are reported while the exit code stays 0: the copy is complete in its values,
    // and the user learns which rules no longer apply.
    for (const char* line : {
             "Не перенесено: вычисление поля \"Twice\" таблицы \"Stock\" (перенесены его значения).",
             "Не перенесено: вычисление поля \"Label\" таблицы \"Stock\" (перенесены его значения).",
             "Не перенесено: сравнение NOCASE поля \"Code\" таблицы \"Stock\".",
             "Не перенесено: правила CHECK таблицы \"Stock\".",
             "Не перенесено: сравнение NOCASE в индексе \"Stock_Label\".",
             "Не перенесено: индекс по выражению \"Stock_Lower\".",
             "Не перенесено: частичный индекс \"Stock_Plenty\".",
         }) {
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    }
    PgServer& server = Server();
    // The computed fields hold their values as ordinary data. This has to run before the insert
    // below, which would add a third row.
    EXPECT_EQ(server.Rows("SELECT \"ID\", \"Twice\", \"Label\" FROM \"Stock\" ORDER BY 1", db),
              (std::vector<std::vector<std::string>>{{"1", "10", "ak-5"}, {"2", "14", "pm-7"}}));
    server.Exec("INSERT INTO \"Stock\" (\"Code\", \"Count\") VALUES ('x', 1)", db);
    // The copied rows end at 2, so numbering by the highest key present would give 3. The expected
    // 4 shows that the source's own record of the last number given was carried over.
    EXPECT_EQ(server.One("SELECT max(\"ID\") FROM \"Stock\"", db), "4") << "number 3 was given before";
}

TEST_F(ServerImport, ADatabaseWithATableOfOneOfTheNamesIsRefusedAndLeftAsItWas) {
    const std::string source = MakeEdgeRegister(dir_);
    const std::string before = Sha256(source);
    // The second case differs from the source's "Guns" in letter case alone and is still a clash;
    // the message uses the spelling found in the database. The third shows that a view blocks the
    // copy as a table does, and that the clashing names are reported together.
    const struct {
        const char* there;
        const char* said;
    } cases[] = {
        {"CREATE TABLE \"Guns\" (x integer); INSERT INTO \"Guns\" VALUES (7)", "уже есть таблица \"Guns\""},
        {"CREATE TABLE guns (x integer); INSERT INTO guns VALUES (7)", "уже есть таблица \"guns\""},
        {"CREATE TABLE \"Partii\" (x integer); CREATE VIEW \"KONTROL\" AS SELECT 7 AS x",
         "уже есть таблицы \"KONTROL\", \"Partii\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.there);
        std::string db;
        const std::string link = NewDatabase("taken", &db);
        Server().Exec(c.there, db);
        // TablesIn lists ordinary tables and not views, so in the third case this snapshot holds
        // "Partii" alone.
        const std::string tables = TablesIn(db);
        const ToolRun run = RunImport({source, link}, dir_);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
        EXPECT_TRUE(Contains(run.err, "Ничего не изменено")) << run.err;
        EXPECT_EQ(TablesIn(db), tables);
        // Neither of these names is in the prepared clashes, so finding one would mean that the
        // copy had begun creating tables before it refused. With no filter on relkind, indexes,
        // views and sequences of these names would count too.
        EXPECT_EQ(Server().One("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace AND "
                               "relname IN ('Sotrudniki', 'Учёт патронов')",
                               db),
                  "0");
    }
    EXPECT_EQ(Sha256(source), before);
}

TEST_F(ServerImport, AValueTheServerCannotKeepExactlyIsRefusedAndNothingIsLeft) {
    // SQLite accepts all of these because a declared type there is only a preference: 1.5 stays in
    // an INTEGER field and a blob in a TEXT field. The length limit counts characters, not bytes:
    // 'шесть!' has 6 characters against a limit of 5. Timestamps in PostgreSQL keep microseconds,
    // so a seventh decimal would be rounded, and its text type can hold neither a zero byte nor
    // invalid UTF-8.
    const struct {
        const char* declared;
        const char* value;
        const char* said;
    } cases[] = {
        {"TEXT(5)", "'шесть!'", "в поле помещается не больше 5 символов"},
        {"DATETIME", "'вчера'", "это не дата"},
        {"DATETIME", "'2026-03-01 08:00:00.1234567'", "доли секунды в ней точнее миллионных"},
        {"BOOLEAN", "2", "хранит только 1 (да) и 0 (нет)"},
        {"INTEGER", "1.5", "поле хранит целые числа"},
        {"TEXT", "x'00ff'", "поле хранит текст"},
        {"TEXT", "CAST(x'610062' AS TEXT)", "символ с кодом 0"},
        {"TEXT", "CAST(x'ff' AS TEXT)", "не в кодировке UTF-8"},
        {"DOUBLE", "'много'", "поле хранит числа"},
        {"BLOB", "'текст'", "поле хранит двоичные данные"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.value);
        // A folder for each case, because the source has the same file name, bad.mdb, every time.
        TempDir folder;
        const std::string source = folder.Path("bad.mdb");
        // Row 1 holds a NULL that may be copied, and the bad value comes in row 2. The message
        // therefore has to find the right row, and the refusal comes in a table that also has an
        // acceptable one.
        ExecSql(source, std::string("CREATE TABLE \"Склад\" (\"Код\" INTEGER PRIMARY KEY, \"Поле\" ") + c.declared +
                            "); INSERT INTO \"Склад\" VALUES (1, NULL), (2, " + c.value + ");");
        const std::string before = Sha256(source);
        std::string db;
        const std::string link = NewDatabase("refused", &db);
        const ToolRun run = RunImport({source, link}, dir_);
        EXPECT_EQ(run.exitCode, 1);
        // The message must give three things: the place (field, table and row), the reason, and
        // the outcome that no copy was written.
        for (const std::string& part : {std::string("поля \"Поле\" таблицы \"Склад\" (строка 2)"), std::string(c.said),
                                        std::string("Копия не записана")}) {
            EXPECT_TRUE(Contains(run.err, part)) << run.err;
        }
        EXPECT_EQ(TablesIn(db), "");
        EXPECT_EQ(Sha256(source), before);
    }
}

TEST_F(ServerImport, ADamagedRegisterIsRefusedAndNothingIsLeft) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string source = MakeDamagedRegister(folder, c.damage);
        const std::string before = Sha256(source);
        std::string db;
        const std::string link = NewDatabase("damaged", &db);
        const ToolRun run = RunImport({source, link}, dir_);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        // The message names the source by its full path, so the user can tell that the register is
        // damaged and not the database.
        EXPECT_TRUE(Contains(run.err, "\"" + source + "\" повреждён")) << run.err;
        EXPECT_EQ(TablesIn(db), "");
        EXPECT_EQ(Sha256(source), before);
    }
}

// The whole file's check runs beside the copy: damage the copy's reads never meet (an index the
// rows are not read through) still keeps the copy from being committed.
TEST_F(ServerImport, DamageOnlyTheWholeFilesCheckFindsIsRefusedAndNothingIsLeft) {
    TempDir folder;
    const std::string source = MakeDamagedRegister(folder, Damage::ZeroedIndexPage, "index.mdb", 3000);
    std::string db;
    const std::string link = NewDatabase("index", &db);
    const ToolRun run = RunImport({source, link}, dir_);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(Contains(run.err, "\"" + source + "\" повреждён")) << run.err;
    // An empty list means that not even an empty table was left behind, although the rows
    // themselves could be read.
    EXPECT_EQ(TablesIn(db), "");
}

TEST_F(ServerImport, ANameTheServerWouldCutIsRefusedAndOneThatFitsIsKeptWhole) {
    std::string fits = "N";
    for (int i = 0; i < 31; ++i) {
        fits += "ю"; // two bytes each: 63 in all, the most the server keeps
    }
    // One more two-byte letter makes 65 bytes but just 33 characters, so a check that counted
    // characters would let it through. PostgreSQL cuts longer identifiers to 63 bytes by itself,
    // and the table or field would then bear another name than in the source.
    const std::string cut = fits + "я";
    const struct {
        std::string table;
        std::string column;
        int exitCode;
        std::string said;
    } cases[] = {
        {fits, fits, 0, "таблиц — 1, строк — 1"},
        {cut, "Код", 1, "Имя таблицы \"" + cut + "\" длиннее 63 байт"},
        {"Склад", cut, 1, "Имя поля \"" + cut + "\" таблицы \"Склад\" длиннее 63 байт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        TempDir folder;
        const std::string source = folder.Path("names.mdb");
        ExecSql(source, "CREATE TABLE \"" + c.table + "\" (\"" + c.column + "\" INTEGER); INSERT INTO \"" + c.table +
                            "\" VALUES (7);");
        std::string db;
        const std::string link = NewDatabase("names", &db);
        const ToolRun run = RunImport({source, link}, dir_);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Success is reported on standard output and a refusal on standard error; joining the two
        // lets one check serve both kinds of case.
        EXPECT_TRUE(Contains(run.out + run.err, c.said)) << run.out << run.err;
        EXPECT_EQ(TablesIn(db), c.exitCode == 0 ? c.table : "");
        if (c.exitCode == 0) {
            // Reads the field name back through the server engine, so a name of the full 63 bytes
            // is shown to work in the program as well as in the catalogue.
            EXPECT_EQ(Show(link, c.table).names, std::vector<std::string>{c.column});
        }
    }
}

// A server whose trigger changes what the copy writes: the comparison with the source finds it.
TEST_F(ServerImport, ACopyThatReadsBackDifferentlyIsRolledBack) {
    const std::string source = MakeEdgeRegister(dir_);
    // One row of Partii has number 2, so each trigger body acts once on its three rows. The first
    // changes a value and leaves the count at 3, so only a comparison of contents finds it. The
    // second returns NULL from a BEFORE trigger, which skips the row and leaves 2. The third adds
    // a row, making 4; the new row has number 9, so the trigger does not set itself off again.
    const struct {
        const char* body;
        const char* timing;
        const char* said;
    } cases[] = {
        {"IF NEW.\"Номер\" = 2 THEN NEW.\"Количество\" := 7; END IF; RETURN NEW;", "BEFORE", "отличаются"},
        {"IF NEW.\"Номер\" = 2 THEN RETURN NULL; END IF; RETURN NEW;", "BEFORE", "2 строк вместо 3"},
        {"IF NEW.\"Номер\" = 2 THEN INSERT INTO \"Partii\" VALUES ('В-3', 9, 1); END IF; RETURN NULL;", "AFTER",
         "4 строк вместо 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::string db;
        const std::string link = NewDatabase("spoilt", &db);
        // An ordinary trigger cannot be prepared, because Partii does not exist until the copy
        // creates it. The event trigger fires after each CREATE TABLE and, when the new table is
        // Partii, attaches spoil_row to it before the rows arrive. Its own CREATE TRIGGER command
        // has another tag and so does not fire it again.
        Server().Exec(std::string("CREATE FUNCTION spoil_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ") +
                          c.body +
                          " END $$;"
                          "CREATE FUNCTION spoil_copy() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE object_identity = "
                          "'public.\"Partii\"') THEN CREATE TRIGGER spoil " +
                          c.timing +
                          " INSERT ON \"Partii\" FOR EACH ROW EXECUTE FUNCTION spoil_row(); END IF; END $$;"
                          "CREATE EVENT TRIGGER spoil ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
                          "EXECUTE FUNCTION spoil_copy();",
                      db);
        const ToolRun run = RunImport({source, link}, dir_);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
        EXPECT_TRUE(Contains(run.err, "\"Partii\"")) << run.err;
        // The difference shows only once rows have been written, so an empty list here proves that
        // the finished tables were rolled back, including those that matched the source.
        EXPECT_EQ(TablesIn(db), "");
    }
}

} // namespace
