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

// Checks which notices pass from a dataset through its data sources to the links bound to them,
// and in what order. A recording link writes each callback down as a short text; the fixture binds
// one table, one source and one link while the table is still closed. A test then drives the
// table, takes the recorded texts and compares them with the expected list, which also shows that
// nothing extra was told. Handlers set on a link let a test write data, throw, unbind or destroy
// things in the middle of a notice.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> events;
    // When not empty, the text of an exception thrown from LayoutChanged. The event is recorded
    // first, so the list shows the notice even though the callback failed.
    std::string throwOnLayout;
    std::function<void()> onUpdateData;
    std::function<void()> onScroll;
    // Where every link of a test writes what it hears, each under its tag, to show the order.
    std::vector<std::string>* together = nullptr;
    std::string tag;

    void Hear(const std::string& event) {
        events.push_back(event);
        if (together) {
            together->push_back(tag + " " + event);
        }
    }

    // The text comes from the state the link sees at the moment of the call, so a notice sent
    // before the state has changed would be recorded under the wrong word.
    void ActiveChanged() override { Hear(Active() ? "active" : "inactive"); }
    void LayoutChanged() override {
        Hear("layout");
        if (!throwOnLayout.empty()) {
            throw EDatabaseError(throwOnLayout);
        }
    }
    void DataSetChanged() override { Hear("dataset"); }
    void DataSetScrolled(int distance) override {
        Hear("scroll " + std::to_string(distance));
        if (onScroll) {
            onScroll();
        }
    }
    // A null field is written as "*", which keeps it apart from a notice about one named field.
    void RecordChanged(TField* field) override { Hear("record " + (field ? field->FieldName() : "*")); }
    void EditingChanged() override { Hear(Editing() ? "editing" : "browsing"); }
    void UpdateData() override {
        Hear("update");
        if (onUpdateData) {
            onUpdateData();
        }
    }
    // Hands over what was heard and leaves the list empty, so that each expectation covers only
    // the events since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

using Events = std::vector<std::string>;

class DataLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = MakeRegister(dir);
        table.SetName("ADOTable1");
        table.SetConnectionString(arsenal::data::BuildConnectionString(file));
        table.SetTableName("Sotrudniki");
        source.SetDataSet(&table);
        link.SetDataSource(&source);
    }
    // Members are destroyed in reverse order: the link, the source and the table go before the
    // directory that holds the open file.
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
    // The steps share one table of three rows, so each starts where the last one ended and their
    // order matters. The distance is rows really moved: "last" goes from row 2 to 3 and gives 1,
    // "first" goes from 3 to 1 and gives -2. A Next that only sets Eof gives 0, and one more gives
    // no event.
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
        EXPECT_EQ(link.Take(), s.expected);
    }
}

TEST_F(DataLinkTest, PendingTextWrittenInUpdateDataIsPosted) {
    table.Open();
    link.onUpdateData = [&] {
        // Writes once, and only into a row still untouched in edit mode. Without this text the
        // Next below would abandon the row instead of storing it.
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
    // The link that throws was bound before the second one, so the second list proves that the
    // remaining notices are still delivered before the exception reaches the caller of Open.
    link.throwOnLayout = "DBEdit5: Field 'License' not found";
    try {
        table.Open();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "DBEdit5: Field 'License' not found");
    }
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
    // Unbinding the source looks like a closing to its link, though the table stays open and goes
    // on telling the first source.
    other.SetDataSet(nullptr);
    EXPECT_EQ(otherLink.Take(), (Events{"inactive"}));
    table.Next();
    EXPECT_EQ(otherLink.Take(), Events{});
    EXPECT_EQ(link.Take(), Events{"scroll 1"});
}

// A control told of a change may let others go (a window closing a part of itself): a link let go
// hears nothing more, nor do the links of a data source destroyed meanwhile, even by its own link.
TEST_F(DataLinkTest, WhatIsLetGoWhileAChangeIsToldHearsNoMore) {
    RecordingLink second;
    second.SetDataSource(&source);
    auto laterSource = std::make_unique<TDataSource>();
    laterSource->SetDataSet(&table);
    RecordingLink third;
    RecordingLink fourth;
    third.SetDataSource(laterSource.get());
    fourth.SetDataSource(laterSource.get());
    table.Open();
    for (RecordingLink* l : {&link, &second, &third, &fourth}) {
        EXPECT_EQ(l->Take(), (Events{"active", "layout", "dataset"}));
    }
    // The first link hears the scroll before the second, and lets it go before its turn: the
    // second hears "inactive" from the unbinding but no scroll. The third link destroys its own
    // source while that source is telling it, so the fourth, bound to the same source, is left
    // unbound and hears nothing.
    link.onScroll = [&] { second.SetDataSource(nullptr); };
    third.onScroll = [&] { laterSource.reset(); };
    table.Next();
    EXPECT_EQ(link.Take(), Events{"scroll 1"});
    EXPECT_EQ(second.Take(), Events{"inactive"});
    EXPECT_EQ(third.Take(), Events{"scroll 1"});
    EXPECT_EQ(fourth.Take(), Events{});
    EXPECT_EQ(fourth.DataSource(), nullptr);

    link.onScroll = nullptr;
    table.Next();
    EXPECT_EQ(link.Take(), Events{"scroll 1"});
    EXPECT_EQ(second.Take(), Events{});
    EXPECT_EQ(third.Take(), Events{});
}

// Each change is told whole to every data source, in the order they were bound, before the next
// change is told: a form's second view never sees a layout its first has not seen yet.
TEST_F(DataLinkTest, EachChangeReachesEverySourceBeforeTheNext) {
    TDataSource other;
    RecordingLink otherLink;
    other.SetDataSet(&table);
    otherLink.SetDataSource(&other);
    // One list for both links: their separate lists could not show how the notices interleave.
    std::vector<std::string> heard;
    link.together = &heard;
    link.tag = "first";
    otherLink.together = &heard;
    otherLink.tag = "second";
    table.Open();
    EXPECT_EQ(heard, (Events{"first active", "second active", "first layout", "second layout", "first dataset",
                             "second dataset"}));
    heard.clear();
    table.Edit();
    table.FieldByName("Telefon")->SetAsString("5");
    table.Post();
    EXPECT_EQ(heard, (Events{"first editing", "second editing", "first record Telefon", "second record Telefon",
                             "first update", "second update", "first browsing", "second browsing", "first dataset",
                             "second dataset"}));
}

TEST_F(DataLinkTest, EitherSideMayGoFirst) {
    table.Open();
    link.Take();
    {
        RecordingLink shortLived;
        shortLived.SetDataSource(&source);
        // A link bound to a table already open is told "active" alone, without the layout and
        // dataset notices that an opening brings.
        EXPECT_EQ(shortLived.Take(), Events{"active"});
    }
    table.Next(); // the destroyed link is no longer told
    EXPECT_EQ(link.Take(), Events{"scroll 1"});

    auto ds = std::make_unique<TDataSource>();
    RecordingLink orphan;
    ds->SetDataSet(&table);
    orphan.SetDataSource(ds.get());
    // The source goes before both its dataset and its link; the link must then answer as unbound,
    // and the table's next move must not reach the destroyed source.
    ds.reset();
    EXPECT_EQ(orphan.DataSource(), nullptr);
    EXPECT_FALSE(orphan.Active());
    table.Next();

    auto owned = std::make_unique<TADOTable>();
    TDataSource s2;
    RecordingLink l2;
    s2.SetDataSet(owned.get());
    l2.SetDataSource(&s2);
    // Now the dataset goes first: the source and the link outlive it and must hold no pointer to
    // it.
    owned.reset();
    EXPECT_EQ(s2.DataSet(), nullptr);
    EXPECT_EQ(l2.DataSet(), nullptr);
    EXPECT_EQ(s2.State(), dsInactive);
}

TEST_F(DataLinkTest, DataSourceEditFollowsAutoEditAndCanModify) {
    EXPECT_FALSE(source.Edit()); // closed
    table.Open();
    source.SetAutoEdit(false);
    EXPECT_FALSE(source.Edit());
    EXPECT_EQ(table.State(), dsBrowse);
    source.SetAutoEdit(true);
    // The link's request goes through its source, so it succeeds only now that AutoEdit is on
    // again.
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
    // A dataset opened from this SELECT refuses editing quietly: Edit returns false and the state
    // stays at browsing.
    EXPECT_FALSE(qs.Edit());
    EXPECT_EQ(query.State(), dsBrowse);
}
