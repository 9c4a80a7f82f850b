// What the datasets and the SQLite engine say when something fails, the texts the windows show:
// each a Russian sentence, SQLite's and the system's English left out.

#include "RussianText.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

#include <functional>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

// Each case runs one failing action through ErrorMessage, which returns an empty string when
// nothing is thrown. A case that stops failing is therefore caught by the search for its expected
// fragment.
TEST(DatasetMessages, EveryFailureIsARussianSentence) {
    TempDir dir;
    const std::string file = MakeRegister(dir);
    const std::string good = ReadBytes(file);
    const std::string damaged = dir.Path("damaged.mdb");
    // The first 100 bytes, the length of SQLite's file header, stay as they were and all the rest
    // becomes 0xEE at the same total size. The file still looks like a database from its header,
    // so the damage shows only in what follows.
    WriteBytes(damaged, good.substr(0, 100) + std::string(good.size() - 100, '\xEE'));

    TADOTable unconnected;
    unconnected.SetName("ADOTable1");
    unconnected.SetTableName("Guns");
    TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(BuildConnectionString(file));
    table.SetTableName("Guns");
    TADODataSet command;
    command.SetName("ADODataSet1");
    // The cases share one command, so it is closed and given its file and text anew on each call,
    // whatever the last query left behind.
    auto query = [&](const std::string& db, const std::string& sql) {
        command.Close();
        command.SetConnectionString(BuildConnectionString(db));
        command.SetCommandText(sql);
        command.Open();
    };

    struct Case {
        const char* what;
        std::function<void()> fails;
        const char* says;
    };
    const Case cases[] = {
        {"a query before any connect",
         [&] {
             TADODataSet none;
             none.SetCommandText("SELECT * FROM Guns WHERE Model_guns = :m");
             none.Open();
         },
         "База данных не подключена"},
        {"an insert before any connect", [&] { unconnected.Insert(); }, "не открыта: база данных не подключена"},
        {"a count of a closed table", [&] { table.RecordCount(); }, "Таблица \"Guns\" не открыта"},
        {"a parameter the query lacks", [&] { command.Parameters().ParamByName("Model"); }, "нет параметра \"Model\""},
        {"a field number past the last",
         [&] {
             // The loop closes the table before each case, so this one has to open it itself to
             // get as far as the field lookup.
             table.Open();
             table.Fields(7);
         },
         "Поля с номером 7 нет"},
        {"a damaged file", [&] { query(damaged, "SELECT * FROM Guns"); }, "повреждён"},
        {"a query SQLite cannot read", [&] { query(file, "SELEKT 1"); }, "ошибка в тексте запроса у «SELEKT»"},
        {"a function no engine gives", [&] { query(file, "SELECT nosuch(1)"); }, "не выполнен"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count case needs the table closed and the field case leaves it open, so closing here
        // keeps the cases independent of their order.
        table.Close();
        const std::string error = ErrorMessage(c.fails);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Comparing with an empty list makes a failure print the very words that were found.
        EXPECT_EQ(NonRussianWords(error, {file, damaged}), std::vector<std::string>{}) << error;
    }
}
