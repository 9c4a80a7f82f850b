// Every shape of table an SQLite file may hold, made by another program: columns of its own that
// take the rowid's names, tables without a rowid, keys of several columns, unique columns, views,
// virtual tables, rowids with gaps. Each either shows exactly its rows and writes exactly the row
// shown (checked through a second connection), or opens read-only with a reason and changes
// nothing.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One case of the suites below. Each schema has to create something called t with a field called
// "name", because OpenTable and the tests ask for exactly these two.
struct Shape {
    const char* name;
    const char* schema;
    // How the file lists the rows in the order the dataset must show them; empty: the engine's.
    const char* order;
    // Fields an inserted row needs besides name = 'new'.
    std::vector<std::pair<const char*, const char*>> insert;
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the case instead of
// dumping the bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

// Every schema here leaves at least two rows, as the write test edits record 2 and then deletes
// the last one. In the first case the rowids left are 1, 3, 4 and 5, so (7, 'same') stands at both
// ends: deleting the last record must leave its twin at rowid 1 alone.
const Shape kWritable[] = {
    {"a column named RowId, values repeated and empty",
     "CREATE TABLE t (RowId INTEGER, name TEXT);"
     "INSERT INTO t VALUES (7, 'same'), (7, 'same'), (NULL, 'empty'), (1, 'first');"
     "DELETE FROM t WHERE _rowid_ = 2; INSERT INTO t VALUES (7, 'same');",
     "ORDER BY _rowid_",
     {{"RowId", "7"}}},
    {"all three rowid names taken, an INTEGER PRIMARY KEY",
     "CREATE TABLE t (id INTEGER PRIMARY KEY, rowid TEXT, oid TEXT, _rowid_ TEXT, name TEXT);"
     "INSERT INTO t VALUES (10, 'x', 'x', 'x', 'a'), (20, 'x', 'x', 'x', 'b'), (35, NULL, NULL, NULL, 'c');",
     "ORDER BY id",
     {}},
    {"all three rowid names taken, a primary key of two NOT NULL columns",
     "CREATE TABLE t (code TEXT NOT NULL, n INTEGER NOT NULL, rowid INT, oid INT, _rowid_ INT, name TEXT,"
     " PRIMARY KEY (code, n));"
     "INSERT INTO t VALUES ('k', 2, 1, 1, 1, 'a'), ('k', 1, 1, 1, 1, 'b'), ('j', 5, 1, 1, 1, 'c');",
     "ORDER BY code, n",
     {{"code", "z"}, {"n", "1"}}},
    {"all three rowid names taken, a unique NOT NULL column",
     "CREATE TABLE t (rowid INT, oid INT, _rowid_ INT, code TEXT NOT NULL UNIQUE, name TEXT);"
     "INSERT INTO t VALUES (1, 1, 1, 'm', 'a'), (1, 1, 1, 'c', 'b'), (1, 1, 1, 'x', 'c');",
     "ORDER BY code",
     {{"code", "q"}}},
    {"WITHOUT ROWID, one key column",
     "CREATE TABLE t (code TEXT PRIMARY KEY, name TEXT) WITHOUT ROWID;"
     "INSERT INTO t VALUES ('b', 'two'), ('a', 'one'), ('c', 'three');",
     "ORDER BY code",
     {{"code", "d"}}},
    {"WITHOUT ROWID, a key of two columns",
     "CREATE TABLE t (a INTEGER, b TEXT, name TEXT, PRIMARY KEY (a, b)) WITHOUT ROWID;"
     "INSERT INTO t VALUES (2, 'x', 'p'), (1, 'y', 'q'), (1, 'x', 'r'), (2, 'a', 's');",
     "ORDER BY a, b",
     {{"a", "3"}, {"b", "x"}}},
    {"a primary key of two columns beside the rowid",
     "CREATE TABLE t (a INTEGER, b TEXT, name TEXT, PRIMARY KEY (a, b));"
     "INSERT INTO t VALUES (2, 'x', 'p'), (1, 'y', 'q'), (1, 'x', 'r');",
     "ORDER BY rowid",
     {{"a", "3"}, {"b", "x"}}},
    {"INTEGER PRIMARY KEY DESC, which is not the rowid",
     "CREATE TABLE t (id INTEGER PRIMARY KEY DESC, name TEXT);"
     "INSERT INTO t VALUES (5, 'a'), (3, 'b'), (9, 'c');",
     "ORDER BY rowid",
     {{"id", "7"}}},
    {"rowids with gaps",
     "CREATE TABLE t (name TEXT);"
     "INSERT INTO t VALUES ('r1'), ('r2'), ('r3'), ('r4'), ('r5'), ('r6'), ('r7');"
     "DELETE FROM t WHERE rowid IN (2, 3, 5); INSERT INTO t (rowid, name) VALUES (1000000, 'far');",
     "ORDER BY rowid",
     {}},
};

// With no `order` the rows are compared as sorted sets, and `insert` stays empty because no row is
// ever added. The first case has two identical rows and no key, so nothing could tell a write
// which of them is meant.
const Shape kReadOnly[] = {
    {"all three rowid names taken and nothing unique",
     "CREATE TABLE t (rowid INT, oid INT, _rowid_ INT, name TEXT);"
     "INSERT INTO t VALUES (1, 1, 1, 'same'), (1, 1, 1, 'same'), (2, 2, 2, 'other');",
     "",
     {}},
    {"a view",
     "CREATE TABLE base (id INTEGER PRIMARY KEY, name TEXT);"
     "INSERT INTO base VALUES (1, 'a'), (2, 'b'), (3, 'c');"
     "CREATE VIEW t AS SELECT id, name FROM base WHERE id > 1 ORDER BY id DESC;",
     "",
     {}},
    {"a virtual table",
     "CREATE VIRTUAL TABLE t USING fts5(name);"
     "INSERT INTO t VALUES ('a'), ('b');",
     "",
     {}},
};

// Each call gives a dataset of its own, so a test can open t afresh and see what a new reader of
// the file would see.
std::unique_ptr<TADOTable> OpenTable(const std::string& file) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(BuildConnectionString(file));
    t->SetTableName("t");
    t->Open();
    return t;
}

// Quoted names in the dataset's field order, for example "a", "b", "name". The same order in
// Current lets a row of the file be compared with a row of the dataset value by value.
std::string SelectList(const TADOTable& t) {
    std::string list;
    for (int i = 0; i < t.FieldCount(); ++i) {
        list += (i ? ", \"" : "\"") + t.Fields(i)->FieldName() + "\"";
    }
    return list;
}

// The file's rows as the dataset shows them: an empty value as empty text.
Rows Stored(Connection& c, const TADOTable& t, const std::string& order) {
    Rows rows = c.Rows("SELECT " + SelectList(t) + " FROM t " + order);
    for (auto& row : rows) {
        // Connection::Rows marks a NULL as <null>, while the expected field text is empty. After
        // this step a NULL and an empty string compare equal.
        std::replace(row.begin(), row.end(), std::string("<null>"), std::string());
    }
    return rows;
}

std::vector<std::string> Current(TADOTable& t) {
    std::vector<std::string> row;
    for (int i = 0; i < t.FieldCount(); ++i) {
        row.push_back(t.Fields(i)->AsString());
    }
    return row;
}

// Moves the cursor and leaves it past the last row, so a test that still needs the current row
// must read it before calling this.
Rows Shown(TADOTable& t) {
    Rows rows;
    for (t.First(); !t.Eof(); t.Next()) {
        rows.push_back(Current(t));
    }
    return rows;
}

// Takes a copy, so the caller's rows keep their order. Duplicates stay, which makes comparing two
// sorted lists a check of how often each row occurs.
Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// `before` with one copy of `gone` taken out and `added` put in.
Rows Replaced(Rows before, const std::vector<std::string>& gone, const std::vector<std::string>* added) {
    // Only the first match goes. With (7, 'same') stored twice, a write that reached both rows
    // would leave one row fewer than expected here and fail the comparison.
    auto it = std::find(before.begin(), before.end(), gone);
    // An ASSERT cannot be used in a function that returns a value, so the check goes on, and the
    // test below keeps end() from being erased.
    EXPECT_NE(it, before.end());
    if (it != before.end()) {
        before.erase(it);
    }
    if (added) {
        before.push_back(*added);
    }
    return Sorted(before);
}

// Tries the module out in a throwaway database; a failure of any standard kind counts as not
// having it.
bool HasVirtualTables() {
    TempDir dir;
    try {
        ExecSql(dir.Path("probe.db"), "CREATE VIRTUAL TABLE t USING fts5(name)");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// GoogleTest builds a new fixture for each test, so every case starts from its own folder and a
// newly made file, and the writes of one never reach another.
class ShapeTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        // The need for fts5 is read from the SQL text itself, so a new virtual table case must
        // spell VIRTUAL in capitals to be skipped where the module is absent.
        if (std::string(GetParam().schema).find("VIRTUAL") != std::string::npos && !HasVirtualTables()) {
            GTEST_SKIP() << "this SQLite has no fts5 module";
        }
        file = dir.Path("shapes.db");
        ExecSql(file, GetParam().schema);
    }

    void ExpectTheFilesRows() {
        auto t = OpenTable(file);
        Connection other(file);
        const Rows stored = Stored(other, *t, GetParam().order);
        // An empty table would let the comparisons below pass without checking a row. A failure
        // here leaves only this helper; the calling test continues.
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(t->RecordCount(), static_cast<std::int64_t>(stored.size()));
        if (*GetParam().order) {
            EXPECT_EQ(Shown(*t), stored);
        } else {
            EXPECT_EQ(Sorted(Shown(*t)), Sorted(stored));
        }
        // View rows count from 0 and record numbers from 1, so view row 0 is checked against
        // record 1. This covers jumping to a record, where Shown covers stepping through them.
        for (std::int64_t r = 0; r < t->ViewRowCount(); ++r) {
            t->SetRecNo(r + 1);
            EXPECT_EQ(t->ViewText(r, t->FieldByName("name")->Index()), t->FieldByName("name")->AsString());
        }
    }

    TempDir dir;
    std::string file;
};

// Two names for one fixture, because a parameter list is bound to a fixture by name and each list
// has tests of its own.
class WritableShape : public ShapeTest {};
class ReadOnlyShape : public ShapeTest {};

// GoogleTest allows only letters, digits and underscores here: "a view" becomes "a_view". Case
// names must still differ after this replacement. The cast is needed because isalnum is undefined
// for negative char values.
std::string CaseName(const ::testing::TestParamInfo<Shape>& param) {
    std::string name;
    for (const char* c = param.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

} // namespace

TEST_P(WritableShape, ShowsExactlyTheFilesRows) {
    ExpectTheFilesRows();
    EXPECT_TRUE(OpenTable(file)->CanModify());
}

TEST_P(ReadOnlyShape, ShowsExactlyTheFilesRows) {
    ExpectTheFilesRows();
    EXPECT_FALSE(OpenTable(file)->CanModify());
}

// Edits, deletes and appends in turn, reading the file again before each step. For the one-key
// table without a rowid, the rows a, b, c become a, b (changed), d (new).
TEST_P(WritableShape, WritesReachExactlyTheRowShown) {
    Connection other(file);
    auto t = OpenTable(file);
    const std::string order = GetParam().order;

    Rows before = Sorted(Stored(other, *t, order));
    t->SetRecNo(2);
    std::vector<std::string> shown = Current(*t);
    t->Edit();
    t->FieldByName("name")->SetAsString("changed");
    t->Post();
    std::vector<std::string> changed = shown;
    // Only "name" differs from the row read before the edit, so a write that altered another
    // column would show up too.
    changed[static_cast<size_t>(t->FieldByName("name")->Index())] = "changed";
    EXPECT_EQ(Sorted(Stored(other, *t, order)), Replaced(before, shown, &changed));
    EXPECT_EQ(Current(*t), changed);

    before = Sorted(Stored(other, *t, order));
    t->Last();
    // Read before the deletion, since afterwards the cursor can no longer give the values of the
    // row that went.
    shown = Current(*t);
    t->Delete();
    EXPECT_EQ(Sorted(Stored(other, *t, order)), Replaced(before, shown, nullptr));

    before = Sorted(Stored(other, *t, order));
    t->Append();
    t->FieldByName("name")->SetAsString("new");
    for (const auto& [field, value] : GetParam().insert) {
        t->FieldByName(field)->SetAsString(value);
    }
    t->Post();
    Rows after = Sorted(Stored(other, *t, order));
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(Replaced(after, Current(*t), nullptr), before); // the one row added is the one shown
    EXPECT_EQ(t->FieldByName("name")->AsString(), "new");
    // Whatever the grid showed afterwards is the file's rows, in its order.
    if (!order.empty()) {
        EXPECT_EQ(Shown(*t), Stored(other, *t, order));
    }
}

TEST_P(ReadOnlyShape, SaysWhyAndChangesNothing) {
    // Taken before the dataset opens, so that opening counts among the things that must not alter
    // the file.
    const std::string bytes = ReadBytes(file);
    auto t = OpenTable(file);
    EXPECT_TRUE(t->FieldByName("name")->ReadOnly());
    // The four members must share one signature, or the braced list would have no single type to
    // loop over.
    for (auto op : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
        try {
            (t.get()->*op)();
            // Records the failure without throwing, so the state check below and the remaining
            // operations still run.
            ADD_FAILURE() << "allowed";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::ReadOnly);
            EXPECT_NE(message.find("\"t\""), std::string::npos) << message;
            EXPECT_NE(message.find("только просматривать"), std::string::npos) << message;
        }
        EXPECT_EQ(t->State(), dsBrowse);
    }
    // Closed before the comparison, so a write made while closing would be caught as well.
    t->Close();
    EXPECT_EQ(ReadBytes(file), bytes);
}

// The full name of a test reads like
// Shapes/WritableShape.ShowsExactlyTheFilesRows/rowids_with_gaps.
INSTANTIATE_TEST_SUITE_P(Shapes, WritableShape, ::testing::ValuesIn(kWritable), CaseName);
INSTANTIATE_TEST_SUITE_P(Shapes, ReadOnlyShape, ::testing::ValuesIn(kReadOnly), CaseName);
