/*
 * Creates the demo tables in a PostgreSQL database, streams the rows of GenerateDemo into them and
 * writes a link file for the connection. The address is split by libpq into link parameters and a
 * password, which goes only to the prompt. ServerSink passes rows to one TableRows per table, and
 * each of these runs a COPY. A connection carries one COPY at a time, so the sink depends on
 * GenerateDemo sending employees, weapons and log in that order. The link file comes after the
 * commit.
 */
#include "tools/mkdemo/ServerDemo.h"

#include "data/pg/CopyIn.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgLink.h"
#include "data/pg/RegisterSchema.h"
#include "data/pg/Secret.h"

#include <cstdio>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace arsenal::tools {

namespace {

using arsenal::data::Value;
using arsenal::data::pg::CopyIn;
using arsenal::data::pg::PgConnection;

// Each table's rows go in through one COPY, begun at the table's first row and finished before
// the next table's, so that the references find their rows.
class TableRows {
public:
    TableRows(PgConnection& db, std::string table, std::vector<std::string> columns)
        : db_(db), table_(std::move(table)), columns_(std::move(columns)) {}
    void Add(const std::vector<Value>& row) {
        // Begun only when a row comes, so a table without rows starts no COPY and leaves the
        // connection free for the others.
        if (!copy_) {
            copy_ = std::make_unique<CopyIn>(db_, table_, columns_);
        }
        for (const Value& v : row) {
            const data::pg::Param text = data::pg::ParamFromValue(v);
            if (text) {
                copy_->Field(*text);
            } else {
                copy_->Null();
            }
        }
        copy_->EndRow();
    }
    void Finish() {
        if (copy_) {
            copy_->Finish();
            // Dropping the finished COPY makes a further Finish do nothing, which lets ServerSink
            // call it for every row of the next table.
            copy_.reset();
        }
    }

private:
    PgConnection& db_;
    std::string table_;
    std::vector<std::string> columns_;
    std::unique_ptr<CopyIn> copy_;
};

class ServerSink : public DemoSink {
public:
    explicit ServerSink(PgConnection& db)
        : employees_(db, "Sotrudniki", {"ID_S", "FIO", "Telefon", "Adress", "License"}),
          guns_(db, "Guns", {"ID_G", "Model_guns", "№_Identifick", "ID_S"}),
          uses_(db, "Kontrol", {"ID_S", "ID_G", "Date_take", "Date_put"}) {}

    void Employee(const DemoEmployee& e) override {
        employees_.Add({Value::FromInteger(e.id), Value::FromText(e.fio), Value::FromText(e.phone),
                        Value::FromText(e.address), Value::FromText(e.license)});
    }
    void Gun(const DemoGun& g) override {
        employees_.Finish();
        guns_.Add({Value::FromInteger(g.id), Value::FromText(g.model), Value::FromText(g.serial),
                   g.holder ? Value::FromInteger(g.holder) : Value()});
    }
    void Use(const DemoUse& u) override {
        // The employees need no Finish here: a log row exists only if there are weapons, and the
        // first weapon ended that COPY.
        guns_.Finish();
        uses_.Add({Value::FromInteger(u.employee), Value::FromInteger(u.gun), Value::FromText(u.take),
                   u.put.empty() ? Value() : Value::FromText(u.put)});
    }
    // Ends whichever COPY is still open, which depends on the options: without log rows it is the
    // weapons' one. It must run before any other command on the connection, the commit included.
    void Finish() {
        employees_.Finish();
        guns_.Finish();
        uses_.Finish();
    }

private:
    TableRows employees_, guns_, uses_;
};

struct OptionsFree {
    void operator()(PQconninfoOption* o) const noexcept { PQconninfoFree(o); }
};

} // namespace

void WriteServerDemo(const std::string& uri, const std::string& linkPath, const DemoOptions& options) {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> parsed(PQconninfoParse(uri.c_str(), &error));
    // libpq allocates the message when parsing fails; freeing a null pointer is allowed, so both
    // outcomes pass here.
    PQfreemem(error);
    if (!parsed) {
        throw std::runtime_error("адрес сервера \"" + uri + "\" записан с ошибкой.");
    }
    data::pg::PgLink link;
    link.path = linkPath;
    std::string password;
    // libpq lists every option it knows, set or not, and ends the array with a null keyword.
    for (PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        if (!o->val || !*o->val) {
            continue;
        }
        // Kept out of link.params, because those are written to the link file below.
        if (std::string(o->keyword) == "password") {
            password = o->val;
        } else {
            link.params.emplace_back(o->keyword, o->val);
        }
    }
    // Without a name libpq would fall back on a database called after the user.
    if (link.Param("dbname").empty()) {
        throw std::runtime_error("в адресе сервера не указана база данных: например postgresql://сервер/chop.");
    }
    // A password given in the address is what the connection is told when the server asks.
    auto secret = std::make_shared<data::pg::Secret>(password);
    data::pg::PasswordPrompt prompt;
    if (!password.empty()) {
        prompt = [secret](const std::string&) { return std::optional<std::string>(secret->Value()); };
    }
    // Wiped only now, since the secret is made from this string and the test above reads it.
    data::pg::Secret::Wipe(password);
    try {
        std::shared_ptr<PgConnection> db = data::pg::LinkState::For(link, prompt)->Lease();
        auto existing = db->Exec("SELECT string_agg(relname, ', ') FROM pg_catalog.pg_class"
                                 " WHERE relname IN ('Sotrudniki', 'Guns', 'Kontrol')"
                                 " AND pg_catalog.pg_table_is_visible(oid)");
        // string_agg over no rows gives NULL, so NULL means that none of the names is taken.
        if (!existing.IsNull(0, 0)) {
            throw std::runtime_error("в базе данных \"" + link.DatabaseName() + "\" на сервере \"" + link.ServerName() +
                                     "\" уже есть таблицы " + existing.Text(0, 0) +
                                     ": демонстрационная схема создаётся только в пустой базе.");
        }
        // Opened before the schema is made, so that tables, rows and identities are committed
        // together.
        data::pg::BulkTransaction transaction(*db);
        db->ExecScript(kServerSchema);
        ServerSink sink(*db);
        GenerateDemo(options, sink);
        sink.Finish();
        // The identities go on after the numbers the demo gave.
        data::pg::ContinueIdentity(*db, "Sotrudniki", "ID_S");
        // Log rows are sent without a number of their own, so Kontrol has no identity to continue
        // here.
        data::pg::ContinueIdentity(*db, "Guns", "ID_G");
        transaction.Commit();
    } catch (const EDatabaseError& e) {
        data::pg::LinkState::CloseAll();
        throw std::runtime_error(e.what());
    }
    data::pg::LinkState::CloseAll();

    const std::string temp = linkPath + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << data::pg::LinkUri(link.params) << "\n";
        // The flush brings out a failed open or a full disk before the rename can replace a good
        // link file.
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
