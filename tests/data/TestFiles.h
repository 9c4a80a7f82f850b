#pragma once
// The data tests' register database, written through a connection of its own.

#include "TestSupport.h"

#include <functional>
#include <string>

namespace arsenal::test {

// The three tables of the register with a few rows:
//   Sotrudniki 1 "Иванов Иван Иванович", 2 "Петрова Ольга Сергеевна", 3 "Сидоров Пётр Ильич"
//   Guns 1 "ИЖ-71" (ИЛ 001, of 1), 2 "МР-133" (ИЛ 002, of 2), 3 "Сайга-410К" (ИЛ 003, nobody's)
//   Kontrol (1, 1, 2026-03-01 08:00, 2026-03-01 20:00), (2, 2, 2026-03-02, open)
std::string MakeRegister(const TempDir& dir, const std::string& name = "chop.mdb");

// The message of the EDatabaseError `f` throws; empty when it throws none.
std::string ErrorOf(const std::function<void()>& f);

} // namespace arsenal::test
