// Data sources and data links: what every bound control is told, in which order, and what
// happens when either side goes first.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/DataSource.h"

#include <gtest/gtest.h>
#include <memory>

using namespace arsenal::test;

namespace {

// Turns each notification into a line of text in order of arrival, so a test can compare a whole
// sequence at once. State is read inside the callback, which shows what a control would see at
// that moment.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> events;
    // Empty means no exception. Otherwise the layout event is recorded first and then this text is
    // thrown.
    std::string throwOnLayout;
    std::function<void()> onUpdateData;

    void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); }
    void LayoutChanged() override {
        events.push_back("layout");
        if (!throwOnLayout.empty()) {
            throw EDatabaseError(throwOnLayout);
        }
    }
    void DataSetChanged() override { events.push_back("dataset"); }
    void DataSetScrolled(int distance) override { events.push_back("scroll " + std::to_string(distance)); }
    // A null field means the change is not tied to one field, and is recorded as an asterisk.
    void RecordChanged(TField* field) override { events.push_back("record " + (field ? field->FieldName() : "*")); }
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    void UpdateData() override {
        events.push_back("update");
        if (onUpdateData) {
            onUpdateData();
        }
    }
    // Swapping empties the record, so the next call returns only what happened since this one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

using Events = std::vector<std::string>;

// Members are destroyed in reverse order: the link, the source, the table and last the directory
// holding the file. Keep this order when adding members.
class DataLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = MakeRegister(dir);
        table.SetName("ADOTable1");
        table.SetConnectionString(arsenal::data::BuildConnectionString(file));
        table.SetTableName("Sotrudniki");
        // Source and link are attached while the table is closed. That must record nothing,
        // because the first step below expects its list to begin with "active".
        source.SetDataSet(&table);
        link.SetDataSource(&source);
    }
    TempDir dir;
    std::string file;
    TADOTable table;
    TDataSource source;
    RecordingLink link;
};

} // namespace

TEST_F(DataLinkTest, EveryOperationIsToldInOrder) {
    struct Step {
        const char* name;
        std::function<void(TADOTable&)> op;
        Events expected;
    };
    // The steps share one table of three rows, so each starts where the previous one stopped. The
    // current row goes 1, 2, 3, 2, 3, stays at 3 when eof is set, and returns to 1, hence the
    // scroll of -2. Closing while editing sends no "update", so pending text is not collected
    // then.
    const Step steps[] = {
        {"open", [](TADOTable& t) { t.Open(); }, {"active", "layout", "dataset"}},
        {"next", [](TADOTable& t) { t.Next(); }, {"scroll 1"}},
        {"last", [](TADOTable& t) { t.Last(); }, {"scroll 1"}},
        {"prior", [](TADOTable& t) { t.Prior(); }, {"scroll -1"}},
        {"next", [](TADOTable& t) { t.Next(); }, {"scroll 1"}},
        {"next at the end sets eof", [](TADOTable& t) { t.Next(); }, {"scroll 0"}},
        {"next past eof", [](TADOTable& t) { t.Next(); }, {}},
        {"first", [](TADOTable& t) { t.First(); }, {"scroll -2"}},
        {"edit", [](TADOTable& t) { t.Edit(); }, {"editing"}},
        {"write", [](TADOTable& t) { t.FieldByName("Telefon")->SetAsString("5"); }, {"record Telefon"}},
        {"post", [](TADOTable& t) { t.Post(); }, {"update", "browsing", "dataset"}},
        {"insert", [](TADOTable& t) { t.Insert(); }, {"editing", "dataset"}},
        {"move abandons", [](TADOTable& t) { t.Next(); }, {"update", "browsing", "dataset", "scroll 1"}},
        {"refresh", [](TADOTable& t) { t.Refresh(); }, {"dataset"}},
        {"filter", [](TADOTable& t) { t.SetFiltered(true); }, {"dataset"}},
        {"edit again", [](TADOTable& t) { t.Edit(); }, {"editing"}},
        {"close", [](TADOTable& t) { t.Close(); }, {"browsing", "inactive"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.op(table);
        // Exact comparison also catches surplus events; an empty list demands silence.
        EXPECT_EQ(link.Take(), s.expected);
    }
}

TEST_F(DataLinkTest, PendingTextWrittenInUpdateDataIsPosted) {
    table.Open();
    link.onUpdateData = [&] {
        // Writes once only: after the first write the row is modified, and in other states there
        // is nothing to fill in.
        if (table.State() == dsEdit && !table.Modified()) {
            table.FieldByName("Adress")->SetAsString("г. Мытищи");
        }
    };
    table.Edit();
    table.Next(); // ending the editing asks the links first; the written text makes the row modified
    EXPECT_EQ(QueryOne(file, "SELECT Adress FROM Sotrudniki WHERE ID_S = 1"), "г. Мытищи");
}

TEST_F(DataLinkTest, AnExceptionFromALinkReachesTheCallerAfterTheChange) {
    RecordingLink second;
    second.SetDataSource(&source);
    // One link fails in the middle of the opening. The second link must still get all three
    // events, and the text must reach the caller unchanged.
    link.throwOnLayout = "DBEdit5: Field 'License' not found";
    try {
        table.Open();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "DBEdit5: Field 'License' not found");
    }
    // The exception does not undo the opening.
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(second.Take(), (Events{"active", "layout", "dataset"}));
}

TEST_F(DataLinkTest, AllDataSourcesOfADatasetAreTold) {
    TDataSource other;
    RecordingLink otherLink;
    other.SetDataSet(&table);
    otherLink.SetDataSource(&other);
    table.Open();
    EXPECT_EQ(link.Take(), (Events{"active", "layout", "dataset"}));
    EXPECT_EQ(otherLink.Take(), (Events{"active", "layout", "dataset"}));
    // Detaching one source tells its links "inactive" although the table stays open; the other
    // source keeps receiving events.
    other.SetDataSet(nullptr);
    EXPECT_EQ(otherLink.Take(), (Events{"inactive"}));
    table.Next();
    EXPECT_EQ(otherLink.Take(), Events{});
    EXPECT_EQ(link.Take(), Events{"scroll 1"});
}

TEST_F(DataLinkTest, EitherSideMayGoFirst) {
    table.Open();
    link.Take();
    {
        RecordingLink shortLived;
        shortLived.SetDataSource(&source);
        // A link that joins an open dataset hears "active" alone, without layout or dataset
        // events.
        EXPECT_EQ(shortLived.Take(), Events{"active"});
    }
    table.Next(); // the destroyed link is no longer told
    EXPECT_EQ(link.Take(), Events{"scroll 1"});

    auto ds = std::make_unique<TDataSource>();
    RecordingLink orphan;
    ds->SetDataSet(&table);
    orphan.SetDataSource(ds.get());
    // The source goes before its link and before the table. The link must drop its pointer, and
    // the later Next must not reach the destroyed source.
    ds.reset();
    EXPECT_EQ(orphan.DataSource(), nullptr);
    EXPECT_FALSE(orphan.Active());
    table.Next();

    auto owned = std::make_unique<TADOTable>();
    TDataSource s2;
    RecordingLink l2;
    s2.SetDataSet(owned.get());
    l2.SetDataSource(&s2);
    // Here the dataset goes first, so both the source and the link must report null instead of a
    // stale pointer.
    owned.reset();
    EXPECT_EQ(s2.DataSet(), nullptr);
    EXPECT_EQ(l2.DataSet(), nullptr);
    EXPECT_EQ(s2.State(), dsInactive);
}

TEST_F(DataLinkTest, DataSourceEditFollowsAutoEditAndCanModify) {
    EXPECT_FALSE(source.Edit()); // closed
    table.Open();
    source.SetAutoEdit(false);
    // With AutoEdit off the request is declined by returning false, not by an exception, and the
    // table stays in browse.
    EXPECT_FALSE(source.Edit());
    EXPECT_EQ(table.State(), dsBrowse);
    source.SetAutoEdit(true);
    // The link passes the request on to its source, which may now start editing.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_TRUE(link.Editing());
    table.Cancel();

    TADODataSet query;
    query.SetConnectionString(table.ConnectionString());
    query.SetCommandText("SELECT * FROM Guns");
    query.Open();
    TDataSource qs;
    qs.SetDataSet(&query);
    // AutoEdit was not switched off here; the refusal comes from the query itself, whose rows
    // cannot be modified.
    EXPECT_FALSE(qs.Edit());
    EXPECT_EQ(query.State(), dsBrowse);
}
