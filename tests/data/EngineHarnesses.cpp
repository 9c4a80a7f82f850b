// The harnesses of the engines that read files: an SQLite register, the editable copy the program
// makes of an Access file, and the Access file itself, which is only read.

#include "EngineHarness.h"
#include "Fixtures.h"
#include "Registers.h"

#include "data/import/CopyRegisterFile.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace arsenal::test {

// Must stay outside the unnamed namespace below: inside it the name would get internal linkage,
// and the entry in EngineHarnesses() would not reach the definition.
std::unique_ptr<EngineHarness> MakeServerHarness(std::string& why);

// Filled by position in the order of ContractTable's members, so a member added in the middle
// shifts the rest. The key, ID_S, is numbered by the engine, while the required field is FIO; the
// date field lives in another table, Kontrol.
const ContractTable kRegisterEmployees = {
    "Sotrudniki", {"ID_S", "FIO", "Telefon", "Adress", "License"},
    "ID_S",       "ORDER BY \"ID_S\"",
    "Adress",     "Telefon",
    "FIO",        "Kontrol",
    "Date_take",
};

// Doubles each single quote, the only character SQL needs escaped in a literal: O'Neil becomes
// 'O''Neil', and an empty value becomes ''.
std::string SqlText(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

// The same doubling for the double quote: a"b becomes "a""b". Without it a quote in a name would
// end the name early.
std::string SqlName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

namespace {

namespace fs = std::filesystem;

// `count` rows numbered from 1 into the columns, their values given by SQL of `i`.
std::string NumberedRows(int count, const std::string& table, const std::string& columns, const std::string& values) {
    // The recursion starts from 1 and adds i + 1 while i is below count, so a count of 3 gives 1,
    // 2, 3. The first row comes before any comparison, so count has to be 1 or more. Only the
    // table is quoted here: columns and values go in as they are, already written as SQL.
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO " + SqlName(table) + " (" + columns + ") SELECT " + values + " FROM n";
}

class SqliteHarness : public EngineHarness {
public:
    SqliteHarness() : path_(MakeRegister(dir_)) {}

    const std::string& Path() const override { return path_; }
    const ContractTable& Table() const override { return kRegisterEmployees; }
    bool Writable() const override { return true; }
    TextRows Read(const std::string& sql) override { return QueryRows(path_, sql); }
    void Write(const std::string& sql) override { ExecSql(path_, sql); }
    void AddRows(int count) override {
        // ID_S is left out, so the file numbers the new rows itself.
        Write(NumberedRows(count, "Sotrudniki", "\"FIO\", \"Adress\"", "'Сотрудник ' || i, 'Строка ' || i"));
    }
    std::vector<std::pair<std::string, std::string>> NewRow(int n) const override {
        return {{"FIO", "Новый сотрудник " + std::to_string(n)}};
    }
    std::vector<ReadOnlyTable> ReadOnlyTables() override {
        // Neither this statement nor the copy below allows for a name already taken, so one
        // harness can be asked for its read-only tables only once.
        Write("CREATE VIEW \"Просмотр\" AS SELECT * FROM \"Sotrudniki\"");
        const std::string locked = dir_.Path("readonly.mdb");
        // The mode is taken from a copy, never from the register itself: the register must stay
        // writable, so that its view is refused for being a view and not for the file's
        // permissions.
        fs::copy_file(path_, locked);
        ::chmod(locked.c_str(), 0444);
        return {{path_, "Просмотр", {"\"Просмотр\"", "представление, а не таблица", "только просматривать"}},
                {locked, "Sotrudniki", {"\"" + locked + "\" доступен только для чтения"}}};
    }

private:
    // Declared before path_ because members are built in this order and path_ is made from the
    // folder.
    TempDir dir_;
    std::string path_;
};

constexpr const char* kAccessFixture = "ASampleDatabase.accdb";

// The Access fixture's one table, as the reader shows it and its copy keeps it.
const ContractTable kAssets = {
    "Asset Items",
    {"Asset No", "Asset Category", "Make", "Model", "Description", "Owner", "Serial No", "Acquired", "Cost", "Warranty",
     "Tax Scale", "Supplier No", "Comments"},
    "Asset No",
    "ORDER BY rowid",
    "Description",
    "Make",
    "Asset No",
    "Asset Items",
    "Acquired",
};

// The editable copy the program makes of the Access fixture, made once for the process: every case
// works on a copy of it.
const std::string& AccessCopyOnce() {
    // Declared before the copy, so it exists when the lambda fills it and is destroyed after it.
    // Being static, it is used by the lambda without a capture and lasts until the process ends.
    static TempDir folder;
    static const std::string copy = [] {
        const std::string source = CopyFixture(folder, kAccessFixture);
        const std::string target = folder.Path("ASampleDatabase.arsenal.mdb");
        data::CopyRegisterFile(source, target);
        return target;
    }();
    return copy;
}

class AccessCopyHarness : public EngineHarness {
public:
    // The register goes into a folder of this harness, so what one case writes reaches neither the
    // shared copy nor another case.
    AccessCopyHarness() : path_(dir_.Path("ASampleDatabase.arsenal.mdb")) { fs::copy_file(AccessCopyOnce(), path_); }

    const std::string& Path() const override { return path_; }
    const ContractTable& Table() const override { return kAssets; }
    bool Writable() const override { return true; }
    TextRows Read(const std::string& sql) override { return QueryRows(path_, sql); }
    void Write(const std::string& sql) override { ExecSql(path_, sql); }
    void AddRows(int count) override {
        // Asset No is both the key and the required field, so it must be supplied here. The
        // padding turns 7 into N0007, which keeps text order equal to number order up to 9999.
        Write(
            NumberedRows(count, "Asset Items", "\"Asset No\", \"Description\"", "printf('N%04d', i), 'Строка ' || i"));
    }
    std::vector<std::pair<std::string, std::string>> NewRow(int n) const override {
        // Row 5 gets Z1005; the leading Z keeps these keys apart from the N keys of AddRows.
        return {{"Asset No", "Z" + std::to_string(1000 + n)}};
    }
    std::vector<ReadOnlyTable> ReadOnlyTables() override {
        Write("CREATE VIEW \"Просмотр\" AS SELECT * FROM \"Asset Items\"");
        return {{path_, "Просмотр", {"\"Просмотр\"", "представление, а не таблица", "только просматривать"}}};
    }

private:
    TempDir dir_;
    std::string path_;
};

// The Access file itself: read through the reader helper, never written. The second connection
// reads the copy the program makes of it, which is checked value by value against the file.
class AccessFileHarness : public EngineHarness {
public:
    AccessFileHarness() : path_(CopyFixture(dir_, kAccessFixture)) {}

    const std::string& Path() const override { return path_; }
    const ContractTable& Table() const override { return kAssets; }
    bool Writable() const override { return false; }
    // Asks the shared copy, not path_. Its rows can stand for the file's only while no harness
    // writes to that copy; AccessCopyHarness writes to its own.
    TextRows Read(const std::string& sql) override { return QueryRows(AccessCopyOnce(), sql); }
    // Throws instead of doing nothing, so a case that writes without asking Writable() first fails
    // at once.
    void Write(const std::string&) override { throw std::logic_error("an Access file is never written"); }
    void AddRows(int) override { throw std::logic_error("an Access file is never written"); }
    std::vector<std::pair<std::string, std::string>> NewRow(int) const override { return {}; }
    std::vector<ReadOnlyTable> ReadOnlyTables() override {
        // Here the file as a whole is read-only, so an ordinary table serves and the refusal names
        // the file, not the table.
        return {{path_, "Asset Items", {"Access \"" + path_ + "\" открыта только для чтения"}}};
    }

private:
    TempDir dir_;
    std::string path_;
};

// An empty reason means the fixture is there and the harness is made; otherwise the reason stays
// in `why` and the null result tells the suite to skip the case. The harness is built only after
// this check, since its constructor already copies the fixture.
template <class Harness> std::unique_ptr<EngineHarness> WithAccessFixture(std::string& why) {
    why = MissingFixture(kAccessFixture);
    return why.empty() ? std::make_unique<Harness>() : nullptr;
}

} // namespace

// The SQLite entry ignores `why` because it makes its register itself and needs no fixture.
std::vector<EngineCase> EngineHarnesses() {
    return {
        {"Sqlite", [](std::string&) -> std::unique_ptr<EngineHarness> { return std::make_unique<SqliteHarness>(); }},
        {"AccessCopy", WithAccessFixture<AccessCopyHarness>},
        {"AccessFile", WithAccessFixture<AccessFileHarness>},
        {"Server", MakeServerHarness},
    };
}

} // namespace arsenal::test
