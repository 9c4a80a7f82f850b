// The transaction guard on a real file: what is not committed is rolled back when the guard goes,
// whether the work threw or the commit itself was refused, and the connection is free for the next
// transaction afterwards.

#include "data/sqlite/Transaction.h"
#include "TestFiles.h"
#include "data/sqlite/Sqlite.h"

#include <gtest/gtest.h>

using arsenal::data::Execute;
using arsenal::data::SqliteHandle;
using arsenal::data::Transaction;
using namespace arsenal::test;

namespace {

// The guard works on the engine's bare handle, which the support's connection keeps to itself: one
// with the engine's extended codes and foreign keys but no busy timeout, so a held lock shows at once.
SqliteHandle Open(const std::string& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    sqlite3_extended_result_codes(db.get(), 1);
    Execute(db.get(), "PRAGMA foreign_keys = ON", file);
    return db;
}

} // namespace

TEST(Transaction, WhatIsNotCommittedIsRolledBack) {
    TempDir dir;
    std::string file = dir.Path("t.db");
    ExecSql(file, "CREATE TABLE p (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE c (p INTEGER REFERENCES p (id) DEFERRABLE INITIALLY DEFERRED)");
    SqliteHandle db = Open(file);
    {
        Transaction tx(db.get(), file);
        Execute(db.get(), "INSERT INTO p VALUES (1)", file);
        tx.Commit();
    }
    try {
        Transaction tx(db.get(), file);
        Execute(db.get(), "INSERT INTO p VALUES (2)", file);
        Execute(db.get(), "INSERT INTO p VALUES (1)", file); // refused: the guard rolls back both
        tx.Commit();
        ADD_FAILURE() << "committed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ExtendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    {
        // A reference checked only at the commit: the commit fails and the guard still rolls back.
        Transaction tx(db.get(), file);
        Execute(db.get(), "INSERT INTO p VALUES (3)", file);
        Execute(db.get(), "INSERT INTO c VALUES (99)", file);
        EXPECT_THROW(tx.Commit(), EDatabaseError);
    }
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
    EXPECT_EQ(QueryRows(file, "SELECT id FROM p"), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM c"), "0");
    {
        Transaction tx(db.get(), file); // the connection is free for the next one
        Execute(db.get(), "INSERT INTO p VALUES (4)", file);
        tx.Commit();
    }
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM p"), "2");
}

TEST(Transaction, AWriterWaitingForAnotherProgramIsToldTheFileIsBusy) {
    TempDir dir;
    std::string file = dir.Path("t.db");
    ExecSql(file, "CREATE TABLE p (id INTEGER PRIMARY KEY)");
    SqliteHandle db = Open(file);
    Connection other(file);
    other.Exec("BEGIN IMMEDIATE");
    try {
        Transaction tx(db.get(), file);
        ADD_FAILURE() << "began";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::Busy);
        EXPECT_NE(std::string(e.what()).find("занят другой программой"), std::string::npos) << e.what();
    }
    other.Exec("ROLLBACK");
    Transaction tx(db.get(), file);
    tx.Commit();
}
