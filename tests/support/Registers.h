#pragma once
// The register files the suites open: the three tables with one of a few fixed row sets, which
// the tests assert on, so a set is never changed for one suite's sake; a suite that needs other
// rows writes its own file through the second connection.

#include "TestSupport.h"

#include <string>

namespace arsenal::test {

enum class RegisterRows {
    // Full names, keys, references and a unique weapon number, as on the server register:
    //   Sotrudniki 1 "Иванов Иван Иванович", 2 "Петрова Ольга Сергеевна", 3 "Сидоров Пётр Ильич"
    //              (3 has no phone, address or licence); FIO required
    //   Guns 1 "ИЖ-71" (ИЛ 001, of 1), 2 "МР-133" (ИЛ 002, of 2), 3 "Сайга-410К" (ИЛ 003, nobody's)
    //   Kontrol (1, 1, 2026-03-01 08:00, 2026-03-01 20:00), (2, 2, 2026-03-02, open)
    Engine,
    // Surnames and no references, for the grid and the main window:
    //   Sotrudniki (1 Иванов 111, 2 Петрова 222, 3 Сидоров 333), FIO required
    //   Guns (10 ИЖ-71, 11 МР-133)
    //   Kontrol (1, 10, 2026-03-01 08:00, 2026-03-01 20:00)
    Windows,
    // For the record editor:
    //   Sotrudniki (1 "Иванов Иван" 111, 2 "Петров Пётр" 222), FIO required
    //   Guns (7 ПМ "ГА 1001" of 1)
    //   Kontrol (1, 7, 2024-03-12 08:00, 2024-03-15 20:00)
    Editor,
    // For the inspector's searches: seven employees whose names try case, ё, %, _ and quotes;
    // six weapons, two of model ПМ, one with an empty model and one with none; eight periods of
    // March 2024 around them, two still open. The rows are listed in Registers.cpp.
    Searches,
    // The demo register mkdemo writes (30 employees, 60 weapons), with 20 log rows.
    Demo,
};

// A new file `name` in the folder holding the register with `rows`; returns its path.
std::string MakeRegister(const TempDir& dir, const std::string& name = "chop.mdb",
                         RegisterRows rows = RegisterRows::Engine);

// A file with one table "Stock" that declares what SQLite can beyond its columns: ID INTEGER
// PRIMARY KEY AUTOINCREMENT (rows 1 and 2; 3 given and deleted), Code TEXT COLLATE NOCASE UNIQUE
// ('ak', 'pm'), Count INT CHECK (Count >= 0) (5, 7), Twice INT AS (Count * 2), Label TEXT
// GENERATED ALWAYS AS (Code || '-' || Count) STORED, CHECK (Count < 1000), STRICT; and the indexes
// Stock_Label (Label COLLATE NOCASE DESC), Stock_Lower (lower(Code)) and Stock_Plenty (Code, of
// the rows with Count > 100, unique).
std::string MakeDeclaringRegister(const TempDir& dir, const std::string& name = "stock.mdb");

// A file with one table "Kontrol" of `rows` rows whose ID_S runs 1..rows.
std::string MakeLongKontrol(const TempDir& dir, int rows, const std::string& name = "long.mdb");

} // namespace arsenal::test
