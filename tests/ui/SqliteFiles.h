#pragma once
// The register files the grid and window tests open; the folder and the second connection that
// reads back what the windows stored come from the shared test support.

#include "TestSupport.h"

#include <string>

namespace arsenal::test {

// The three tables with a few rows:
//   Sotrudniki: (1 Иванов, 2 Петрова, 3 Сидоров), FIO required
//   Guns: (10 ИЖ-71, 11 МР-133)
//   Kontrol: (1, 10, 2026-03-01 08:00, 2026-03-01 20:00)
std::string MakeRegister(const TempDir& folder, const std::string& name = "chop.mdb");
// A file with one table "Kontrol" of `rows` rows whose ID_S runs 1..rows.
std::string MakeLongKontrol(const TempDir& folder, int rows, const std::string& name = "long.mdb");

} // namespace arsenal::test
