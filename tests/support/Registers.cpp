/*
 * Writes small SQLite databases for tests and returns the path of the file made. Most row sets are
 * fixed scripts run by ExecSql; the demo set comes from a separate program. The fixed sets share
 * the tables Sotrudniki, Guns and Kontrol, where ID_S and ID_G tie people, guns and periods
 * together, but differ in constraints and edge cases, so a changed row can alter what a test
 * finds.
 */
#include "Registers.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace arsenal::test {

namespace {

// The one script of the four with foreign keys and a UNIQUE number, so parents are inserted before
// the rows that refer to them. Person 3 has only a name, gun 3 has no holder, and the second
// Kontrol row has no Date_put.
const char* const kEngineRows = R"(
        CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20),
                                 Adress TEXT(100), License TEXT(30));
        CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, "№_Identifick" TEXT(30) UNIQUE,
                           ID_S INTEGER REFERENCES Sotrudniki (ID_S));
        CREATE TABLE Kontrol (ID_S INTEGER REFERENCES Sotrudniki (ID_S), ID_G INTEGER REFERENCES Guns (ID_G),
                              Date_take DATETIME, Date_put DATETIME);
        INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван Иванович', '+7 (912) 000-00-01', 'г. Москва', 'УЧО 77 № 1');
        INSERT INTO Sotrudniki VALUES (2, 'Петрова Ольга Сергеевна', '+7 (912) 000-00-02', 'г. Химки', 'УЧО 77 № 2');
        INSERT INTO Sotrudniki VALUES (3, 'Сидоров Пётр Ильич', NULL, NULL, NULL);
        INSERT INTO Guns VALUES (1, 'ИЖ-71', 'ИЛ 001', 1);
        INSERT INTO Guns VALUES (2, 'МР-133', 'ИЛ 002', 2);
        INSERT INTO Guns VALUES (3, 'Сайга-410К', 'ИЛ 003', NULL);
        INSERT INTO Kontrol VALUES (1, 1, '2026-03-01 08:00:00', '2026-03-01 20:00:00');
        INSERT INTO Kontrol VALUES (2, 2, '2026-03-02 00:00:00', NULL);
    )";

// Gun numbers start at 10 and share no value with the person numbers, so a mix-up of ID_G and ID_S
// finds nothing. Gun 11 has a holder but no Kontrol row; person 3 has neither.
const char* const kWindowsRows = R"(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20), Adress TEXT(100),
                         License TEXT(30));
CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, "№_Identifick" TEXT(30), ID_S INTEGER);
CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Sotrudniki VALUES (1, 'Иванов', '111', 'ул. Ленина', 'Л-1'), (2, 'Петрова', '222', 'ул. Мира', 'Л-2'),
                              (3, 'Сидоров', '333', 'ул. Садовая', 'Л-3');
INSERT INTO Guns VALUES (10, 'ИЖ-71', 'ИЛ 001', 1), (11, 'МР-133', 'ИЛ 002', 2);
INSERT INTO Kontrol VALUES (1, 10, '2026-03-01 08:00:00', '2026-03-01 20:00:00');
)";

// Person 1 holds gun 7 and has the single, closed Kontrol row; person 2 appears in no other table.
const char* const kEditorRows = R"sql(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20), Adress TEXT(80),
                         License TEXT(20));
INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван', '111', 'ул. Ленина, 1', 'A-1');
INSERT INTO Sotrudniki VALUES (2, 'Петров Пётр', '222', 'ул. Мира, 2', 'A-2');
CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50), "№_Identifick" TEXT(20), ID_S INTEGER);
INSERT INTO Guns VALUES (7, 'ПМ', 'ГА 1001', 1);
CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Kontrol VALUES (1, 7, '2024-03-12 08:00:00', '2024-03-15 20:00:00');
)sql";

// Names hold what a pattern search can trip over: the LIKE wildcards % and _, an apostrophe, and
// Cyrillic in both cases, which SQLite's own LIKE does not fold. Gun 5 has an empty model, gun 6 a
// NULL one. Against 10 to 20 March 2024, Kontrol row 1 lies inside, 2 ends on the first day, 3
// starts on the last, 4 encloses the span, 5 ends an hour before it and 6 starts after it. Rows 7
// and 8 are open and name guns that Guns lacks, so an inner join drops them.
const char* const kSearchesRows = R"sql(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50), Telefon TEXT(20), Adress TEXT(80), License TEXT(20));
INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван Иванович', '111', 'ул. Ленина, 1', 'A-1');
INSERT INTO Sotrudniki VALUES (2, 'Петров Пётр Петрович', '222', 'ул. Мира, 2', 'A-2');
INSERT INTO Sotrudniki VALUES (3, 'ИВАНОВА Мария', '333', 'ул. Мира, 3', 'A-3');
INSERT INTO Sotrudniki VALUES (4, 'Smith John', '444', 'Baker St, 4', 'B-4');
INSERT INTO Sotrudniki VALUES (5, 'Сидоров 100% надёжный', '555', 'пр. Победы, 5', 'B-5');
INSERT INTO Sotrudniki VALUES (6, 'O''Brien Пётр', '666', 'пр. Победы, 6', 'B-6');
INSERT INTO Sotrudniki VALUES (7, 'Иванов_Сергей', '777', 'ул. Садовая, 7', 'C-7');

CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50), "№_Identifick" TEXT(20), ID_S INTEGER);
INSERT INTO Guns VALUES (1, 'ПМ', 'ГА 1001', 1);
INSERT INTO Guns VALUES (2, 'ПМ', 'ГА 1002', 2);
INSERT INTO Guns VALUES (3, 'ИЖ-71', 'ИЖ 2001', 3);
INSERT INTO Guns VALUES (4, 'O''Neil-9', 'ON 3001', 4);
INSERT INTO Guns VALUES (5, '', 'ХХ 4001', 5);
INSERT INTO Guns VALUES (6, NULL, 'ХХ 4002', 6);

CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Kontrol VALUES (1, 1, '2024-03-12 08:00:00', '2024-03-15 20:00:00');
INSERT INTO Kontrol VALUES (2, 2, '2024-03-01 08:00:00', '2024-03-10 09:00:00');
INSERT INTO Kontrol VALUES (3, 3, '2024-03-20 18:00:00', '2024-03-25 08:00:00');
INSERT INTO Kontrol VALUES (4, 4, '2024-02-01 08:00:00', '2024-04-01 08:00:00');
INSERT INTO Kontrol VALUES (5, 5, '2024-02-05 08:00:00', '2024-03-09 23:00:00');
INSERT INTO Kontrol VALUES (6, 6, '2024-03-21 08:00:00', '2024-03-30 08:00:00');
INSERT INTO Kontrol VALUES (7, 7, '2024-03-05 08:00:00', NULL);
INSERT INTO Kontrol VALUES (1, 8, '2024-03-25 08:00:00', NULL);
)sql";

// Single quotes keep paths with blanks in one piece for the shell. Any status but zero throws, be
// it from the shell or from the program.
void RunMkdemo(const std::string& file, int kontrolRows) {
    const std::string command =
        std::string("'") + ARSENAL_MKDEMO + "' '" + file + "' --kontrol-rows " + std::to_string(kontrolRows);
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("mkdemo failed: " + command);
    }
}

} // namespace

// A new kind of rows needs a case of its own: without one the path would come back with nothing
// written to it.
std::string MakeRegister(const TempDir& dir, const std::string& name, RegisterRows rows) {
    const std::string file = dir.Path(name);
    switch (rows) {
    case RegisterRows::Engine:
        ExecSql(file, kEngineRows);
        break;
    case RegisterRows::Windows:
        ExecSql(file, kWindowsRows);
        break;
    case RegisterRows::Editor:
        ExecSql(file, kEditorRows);
        break;
    case RegisterRows::Searches:
        ExecSql(file, kSearchesRows);
        break;
    case RegisterRows::Demo:
        RunMkdemo(file, 20);
        break;
    }
    return file;
}

// Packs many kinds of declaration into one table. The row 'ak' with Count 5 gets Twice 10,
// computed when read, and Label 'ak-5', which is stored. Deleting ID 3 leaves AUTOINCREMENT's
// counter at 3, so the next row gets 4. Stock_Plenty is a partial index and holds no row, as both
// remaining counts are below 100.
std::string MakeDeclaringRegister(const TempDir& dir, const std::string& name) {
    const std::string file = dir.Path(name);
    ExecSql(file, R"(
        CREATE TABLE Stock (ID INTEGER PRIMARY KEY AUTOINCREMENT, Code TEXT COLLATE NOCASE UNIQUE,
                            Count INT CHECK (Count >= 0), Twice INT AS (Count * 2),
                            Label TEXT GENERATED ALWAYS AS (Code || '-' || Count) STORED,
                            CHECK (Count < 1000)) STRICT;
        INSERT INTO Stock (Code, Count) VALUES ('ak', 5), ('pm', 7), ('ij', 9);
        DELETE FROM Stock WHERE ID = 3;
        CREATE INDEX Stock_Label ON Stock (Label COLLATE NOCASE DESC);
        CREATE INDEX Stock_Lower ON Stock (lower(Code));
        CREATE UNIQUE INDEX Stock_Plenty ON Stock (Code) WHERE Count > 100;
    )");
    return file;
}

// The recursion starts at 1 and adds one while below the limit: 3 gives 1, 2, 3. The first row is
// there regardless, so a limit of 0 still yields one. ID_S is distinct in each row, while ID_G
// runs from 0 to 96 and repeats: row 97 gets 0, row 98 gets 1.
std::string MakeLongKontrol(const TempDir& dir, int rows, const std::string& name) {
    const std::string file = dir.Path(name);
    std::ostringstream sql;
    // One INSERT fills the table, hence a single transaction instead of one per row, which keeps
    // large counts quick.
    sql << "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        << rows << ") INSERT INTO Kontrol SELECT i, i % 97, '2026-01-01 08:00:00', NULL FROM n;";
    ExecSql(file, sql.str());
    return file;
}

} // namespace arsenal::test
