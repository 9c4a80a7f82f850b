#include "tools/mkdemo/ServerDemo.h"

#include "data/pg/Bound.h"
#include "data/pg/LinkState.h"
#include "data/pg/Secret.h"
#include "data/pg/ServerLink.h"
#include "data/pg/Session.h"

#include <cstdio>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace arsenal::tools {

namespace {

using arsenal::data::Value;
using arsenal::data::pg::ArrayLiteral;
using arsenal::data::pg::Param;
using arsenal::data::pg::Session;

// Rows go to the server in batches, each one statement over arrays of the batch's values.
constexpr size_t kBatch = 5000;

struct Column {
    std::string type;
    std::vector<Value> values;
};

class Batch {
public:
    Batch(Session& db, std::string insert, std::vector<std::string> types) : db_(db), insert_(std::move(insert)) {
        for (std::string& t : types) {
            columns_.push_back({std::move(t), {}});
        }
    }
    void Add(std::vector<Value> row) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            columns_[i].values.push_back(std::move(row[i]));
        }
        if (columns_[0].values.size() >= kBatch) {
            Flush();
        }
    }
    void Flush() {
        if (columns_[0].values.empty()) {
            return;
        }
        std::string arrays;
        std::vector<Param> params;
        for (size_t i = 0; i < columns_.size(); ++i) {
            std::vector<const Value*> values;
            for (const Value& v : columns_[i].values) {
                values.push_back(&v);
            }
            params.push_back(ArrayLiteral(values));
            arrays += (i ? ", $" : "$") + std::to_string(i + 1) + "::" + columns_[i].type + "[]";
            columns_[i].values.clear();
        }
        db_.Exec(insert_ + " SELECT * FROM unnest(" + arrays + ")", params);
    }

private:
    Session& db_;
    std::string insert_;
    std::vector<Column> columns_;
};

class ServerSink : public DemoSink {
public:
    explicit ServerSink(Session& db)
        : employees_(db, "INSERT INTO \"Sotrudniki\" (\"ID_S\", \"FIO\", \"Telefon\", \"Adress\", \"License\")",
                     {"integer", "text", "text", "text", "text"}),
          guns_(db, "INSERT INTO \"Guns\" (\"ID_G\", \"Model_guns\", \"№_Identifick\", \"ID_S\")",
                {"integer", "text", "text", "integer"}),
          uses_(db, "INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\", \"Date_put\")",
                {"integer", "integer", "timestamp", "timestamp"}) {}

    void Employee(const DemoEmployee& e) override {
        employees_.Add({Value::FromInteger(e.id), Value::FromText(e.fio), Value::FromText(e.phone),
                        Value::FromText(e.address), Value::FromText(e.license)});
    }
    void Gun(const DemoGun& g) override {
        employees_.Flush();
        guns_.Add({Value::FromInteger(g.id), Value::FromText(g.model), Value::FromText(g.serial),
                   g.holder ? Value::FromInteger(g.holder) : Value()});
    }
    void Use(const DemoUse& u) override {
        guns_.Flush();
        uses_.Add({Value::FromInteger(u.employee), Value::FromInteger(u.gun), Value::FromText(u.take),
                   u.put.empty() ? Value() : Value::FromText(u.put)});
    }
    void Finish() {
        employees_.Flush();
        guns_.Flush();
        uses_.Flush();
    }

private:
    Batch employees_, guns_, uses_;
};

struct OptionsFree {
    void operator()(PQconninfoOption* o) const noexcept { PQconninfoFree(o); }
};

} // namespace

void WriteServerDemo(const std::string& uri, const std::string& linkPath, const DemoOptions& options) {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> parsed(PQconninfoParse(uri.c_str(), &error));
    PQfreemem(error);
    if (!parsed) {
        throw std::runtime_error("адрес сервера \"" + uri + "\" записан с ошибкой.");
    }
    data::pg::ServerLink link;
    link.path = linkPath;
    std::string password;
    for (PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        if (!o->val || !*o->val) {
            continue;
        }
        if (std::string(o->keyword) == "password") {
            password = o->val;
        } else {
            link.params.emplace_back(o->keyword, o->val);
        }
    }
    if (link.Param("dbname").empty()) {
        throw std::runtime_error("в адресе сервера не указана база данных: например postgresql://сервер/chop.");
    }
    // A password given in the address is what the session is told when the server asks.
    auto secret = std::make_shared<data::pg::Secret>(password);
    data::pg::PasswordPrompt prompt;
    if (!password.empty()) {
        prompt = [secret](const std::string&) { return std::optional<std::string>(secret->Value()); };
    }
    data::pg::Secret::Wipe(password);
    try {
        std::shared_ptr<Session> db = data::pg::LinkState::For(link, prompt)->Lease();
        auto existing = db->Exec("SELECT string_agg(relname, ', ') FROM pg_catalog.pg_class"
                                 " WHERE relname IN ('Sotrudniki', 'Guns', 'Kontrol')"
                                 " AND pg_catalog.pg_table_is_visible(oid)");
        if (!existing.IsNull(0, 0)) {
            throw std::runtime_error("в базе данных \"" + link.DatabaseName() + "\" на сервере \"" + link.ServerName() +
                                     "\" уже есть таблицы " + existing.Text(0, 0) +
                                     ": демонстрационная схема создаётся только в пустой базе.");
        }
        db->ExecOnce("BEGIN");
        db->ExecScript(kServerSchema);
        ServerSink sink(*db);
        GenerateDemo(options, sink);
        sink.Finish();
        // The identities go on after the numbers the demo gave.
        db->ExecScript("SELECT setval(pg_get_serial_sequence('\"Sotrudniki\"', 'ID_S'),"
                       " coalesce((SELECT max(\"ID_S\") FROM \"Sotrudniki\"), 0) + 1, false);"
                       "SELECT setval(pg_get_serial_sequence('\"Guns\"', 'ID_G'),"
                       " coalesce((SELECT max(\"ID_G\") FROM \"Guns\"), 0) + 1, false);"
                       "COMMIT");
        db.reset();
    } catch (const EDatabaseError& e) {
        data::pg::LinkState::CloseAll();
        throw std::runtime_error(e.what());
    }
    data::pg::LinkState::CloseAll();

    const std::string temp = linkPath + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << data::pg::LinkUri(link.params) << "\n";
        if (!out.flush()) {
            std::remove(temp.c_str());
            throw std::runtime_error("не удаётся записать файл \"" + linkPath + "\".");
        }
    }
    if (std::rename(temp.c_str(), linkPath.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("не удаётся записать файл \"" + linkPath + "\".");
    }
}

} // namespace arsenal::tools
