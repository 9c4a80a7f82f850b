/*
 * Sets up a register in a new PostgreSQL database and writes the link files that lead to one. The
 * order matters: roles must exist before they are granted rights, and the schema before its rows
 * and grants.
 */
#include "ServerRegister.h"

namespace arsenal::test {

std::string MakeServerRegister(PgServer& server, const std::string& prefix) {
    const std::string db = server.CreateDatabase(prefix);
    server.CreateRole("clerk");
    server.CreateRole("viewer");
    server.CreateRole("keeper", kKeeperPassword);
    server.Exec(ReadBytes(ARSENAL_SERVER_SCHEMA), db);
    // Explicit ids don't advance the sequences, so without setval the next generated id could be 1
    // and collide; after it, the next is 4. The grants come last because ALL TABLES covers just
    // the tables existing at that moment.
    server.Exec(R"(
        INSERT INTO "Sotrudniki" VALUES (1, 'Иванов Иван Иванович', '+7 (912) 000-00-01', 'г. Москва', 'УЧО 77 № 1'),
                                        (2, 'Петрова Ольга Сергеевна', '+7 (912) 000-00-02', 'г. Химки', 'УЧО 77 № 2'),
                                        (3, 'Сидоров Пётр Ильич', NULL, NULL, NULL);
        INSERT INTO "Guns" VALUES (1, 'ИЖ-71', 'ИЛ 001', 1), (2, 'МР-133', 'ИЛ 002', 2), (3, 'Сайга-410К', 'ИЛ 003', NULL);
        INSERT INTO "Kontrol" ("ID_S", "ID_G", "Date_take", "Date_put")
            VALUES (1, 1, '2026-03-01 08:00:00', '2026-03-01 20:00:00'), (2, 2, '2026-03-02 00:00:00', NULL);
        SELECT setval(pg_get_serial_sequence('"Sotrudniki"', 'ID_S'), 3);
        SELECT setval(pg_get_serial_sequence('"Guns"', 'ID_G'), 3);
        GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO clerk, keeper;
        GRANT SELECT ON ALL TABLES IN SCHEMA public TO viewer;
    )",
                db);
    return db;
}

// Adds the line end itself, so `uri` should come without one.
std::string WriteLink(const TempDir& folder, const std::string& uri, const std::string& name) {
    const std::string path = folder.Path(name);
    WriteBytes(path, uri + "\n");
    return path;
}

} // namespace arsenal::test
