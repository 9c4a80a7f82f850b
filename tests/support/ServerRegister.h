#pragma once
// The register on the test's own server: the schema Arsenal gives administrators
// (tools/mkdemo/schema-postgresql.sql) with a few rows, the roles a firm would make for it, and
// link files to reach it.
//
//   Sotrudniki 1 "Иванов Иван Иванович", 2 "Петрова Ольга Сергеевна", 3 "Сидоров Пётр Ильич"
//   Guns 1 "ИЖ-71" (ИЛ 001, of 1), 2 "МР-133" (ИЛ 002, of 2), 3 "Сайга-410К" (ИЛ 003, nobody's)
//   Kontrol (1, 1, 2026-03-01 08:00, 2026-03-01 20:00), (2, 2, 2026-03-02, open)
//
// Roles: `clerk` reads and writes the three tables, `viewer` only reads them, `keeper` reads and
// writes and logs in with the password kKeeperPassword (scram-sha-256).

#include "PgServer.h"
#include "TestSupport.h"

#include <string>

namespace arsenal::test {

inline constexpr const char* kKeeperPassword = "Пароль-хранителя 7";

// A new database of `server` holding the register; returns its name.
std::string MakeServerRegister(PgServer& server, const std::string& prefix = "chop");

// A link file `name` in the folder whose one line is `uri`.
std::string WriteLink(const TempDir& folder, const std::string& uri, const std::string& name = "chop.mdb");

} // namespace arsenal::test
