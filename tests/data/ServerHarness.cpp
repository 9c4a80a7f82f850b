// The harness of the server engine: the register in a database of the suite's own PostgreSQL
// server, reached through a clerk's link; the second connection is the server's superuser.

#include "EngineHarness.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/pg/LinkState.h"

namespace arsenal::test {

namespace {

class ServerHarness : public EngineHarness {
public:
    ServerHarness()
        : db_(MakeServerRegister(Server())), path_(WriteLink(dir_, Server().SocketUri(db_, "clerk"))),
          other_(Server().AdminConnInfo(db_)) {}
    // The program's idle connections and the password they keep go with the case.
    ~ServerHarness() override { data::pg::LinkState::CloseAll(); }

    const std::string& Path() const override { return path_; }
    const ContractTable& Table() const override { return kRegisterEmployees; }
    bool Writable() const override { return true; }
    TextRows Read(const std::string& sql) override { return other_.Rows(sql); }
    void Write(const std::string& sql) override { other_.Exec(sql); }
    void AddRows(int count) override {
        Write("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
              ") INSERT INTO \"Sotrudniki\" (\"FIO\", \"Adress\") SELECT 'Сотрудник ' || i, 'Строка ' || i FROM n");
    }
    std::vector<std::pair<std::string, std::string>> NewRow(int n) const override {
        return {{"FIO", "Новый сотрудник " + std::to_string(n)}};
    }
    std::vector<ReadOnlyTable> ReadOnlyTables() override {
        Write("CREATE VIEW \"Просмотр\" AS SELECT * FROM \"Sotrudniki\"; GRANT SELECT ON \"Просмотр\" TO clerk");
        return {{path_, "Просмотр", {"\"Просмотр\"", "представление, а не таблица", "только просматривать"}},
                {WriteLink(dir_, Server().SocketUri(db_, "viewer"), "viewer.mdb"),
                 "Sotrudniki",
                 {"Пользователь \"viewer\" может только читать таблицу \"Sotrudniki\"", "INSERT, UPDATE, DELETE"}}};
    }

private:
    static PgServer& Server() { return PgServer::Shared(); }

    TempDir dir_;
    std::string db_;
    std::string path_;
    PgClient other_;
};

} // namespace

std::unique_ptr<EngineHarness> MakeServerHarness(std::string&) {
    return std::make_unique<ServerHarness>();
}

} // namespace arsenal::test
