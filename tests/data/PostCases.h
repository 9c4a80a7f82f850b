#pragma once
// What the tests of posts on a long log share on both engines: the log Kontrol of thousands of
// rows with gaps in its keys, the views a clerk has of it (the table's own order, by a date either
// way, filtered), another clerk's connection that tells the truth about the table, and how much of
// the table the program's engine read for a step (pages of a file, rows on a server).

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/ValueFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::test {

// Rows 1 to kLogRows: taken a minute apart from 2024-01-01 00:01, each put back half an hour
// later, by the employees and weapons 1 to 3 in turn; every 97th key deleted again.
inline constexpr int kLogRows = 60000;

struct LogRegister {
    std::string reg;                                     // the file or the link the program opens
    std::string key;                                     // the log's key column as SQL names it: rowid, arsenal_key
    std::function<void(const std::string&)> exec;        // another clerk's statement
    std::function<std::int64_t(const std::string&)> one; // another clerk's count
    // How much of the table the program's engine has read so far; `settle` first makes what it
    // holds in memory count for nothing (another clerk's write, on a file).
    std::function<std::int64_t()> work;
    std::function<void()> settle;
    // The most a post may read: a few pages of a file; on a server the rows of one chunk of keys
    // and one page of rows around the posted row, which the grid reads to show it anyway, the
    // keys beside a new row that tell other clerks' rows posted since, and a few seeks; never the
    // table.
    std::int64_t postWork = 0;
};

struct LogView {
    const char* name;
    const char* order; // IndexFieldNames
    bool filtered;     // only weapon 2
    // The rows before the row with key `k` and values `taken`: as another clerk counts them.
    std::string Before(const LogRegister& r, const std::string& k, const std::string& taken) const {
        const std::string filter = filtered ? "\"ID_G\" = 2 AND " : "";
        const std::string t = "'" + taken + "'";
        std::string where = r.key + " < " + k;
        if (std::string(order) == "Date_take") {
            where = "\"Date_take\" < " + t + " OR (\"Date_take\" = " + t + " AND " + r.key + " < " + k + ")";
        } else if (std::string(order) == "Date_take DESC") {
            where = "\"Date_take\" > " + t + " OR (\"Date_take\" = " + t + " AND " + r.key + " < " + k + ")";
        }
        return "SELECT count(*) FROM \"Kontrol\" WHERE " + filter + "(" + where + ")";
    }
    std::string Count() const {
        return std::string("SELECT count(*) FROM \"Kontrol\"") + (filtered ? " WHERE \"ID_G\" = 2" : "");
    }
};

inline const LogView kLogViews[] = {
    {"the table's own order", "", false},
    {"by the day taken", "Date_take", false},
    {"by the day taken, latest first", "Date_take DESC", false},
    {"weapon 2 only", "", true},
};

inline std::unique_ptr<TADOTable> OpenLog(const LogRegister& r, const LogView& view) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(data::BuildConnectionString(r.reg));
    t->SetTableName("Kontrol");
    t->SetIndexFieldNames(view.order);
    t->Open();
    if (view.filtered) {
        t->SetFilter({TFilterCondition::EqualTo("ID_G", data::Value::FromInteger(2))}, false);
    }
    return t;
}

inline std::string Taken(TDataSet& t) {
    return t.FieldByName("Date_take")->AsString();
}

// Half a minute past a time the grid shows, as stored: between two rows of the log.
inline std::string HalfAMinutePast(const std::string& shown) {
    const std::optional<data::DateTime> at = data::ParseDateTime(shown);
    EXPECT_TRUE(at) << shown;
    std::string stored = data::FormatDateTimeStorage(at.value_or(data::DateTime{}));
    stored.replace(stored.size() - 2, 2, "30");
    return stored;
}

// A time the grid shows, as stored.
inline std::string StoredTime(const std::string& shown) {
    const std::optional<data::DateTime> at = data::ParseDateTime(shown);
    EXPECT_TRUE(at) << shown;
    return data::FormatDateTimeStorage(at.value_or(data::DateTime{}));
}

// The dataset stands on the row taken at `taken` (as stored), at the position another clerk
// counts for it, and shows as many rows as that clerk counts.
inline void ExpectAt(const LogRegister& r, const LogView& view, TDataSet& t, const std::string& taken) {
    const std::int64_t key = r.one("SELECT " + r.key + " FROM \"Kontrol\" WHERE \"Date_take\" = '" + taken + "'");
    EXPECT_EQ(t.RecordCount(), r.one(view.Count()));
    EXPECT_EQ(t.RecNo(), r.one(view.Before(r, std::to_string(key), taken)) + 1);
    EXPECT_EQ(Taken(t), arsenal::data::DisplayText(ftDateTime, arsenal::data::Value::FromText(taken)));
}

// A row posted, changed so that it moves, and deleted, each placed and counted as another clerk
// sees the table, and none reading more of the table than a post must.
inline void PostsKeepTheirPlaceAndCount(const LogRegister& r) {
    for (const LogView& view : kLogViews) {
        SCOPED_TRACE(view.name);
        std::unique_ptr<TADOTable> t = OpenLog(r, view);
        // Beside a row in the middle of the log: a minute's rows are far apart, so the new row's
        // time falls between two of them.
        t->SetRecNo(t->RecordCount() / 2 + 10);
        const std::string later = HalfAMinutePast(Taken(*t));
        t->MoveBy(-10);
        const std::string taken = HalfAMinutePast(Taken(*t));

        r.settle();
        std::int64_t before = r.work();
        t->Append();
        t->FieldByName("ID_S")->SetAsString("2");
        t->FieldByName("ID_G")->SetAsString("2");
        t->FieldByName("Date_take")->SetAsString(taken);
        t->Post();
        EXPECT_LE(r.work() - before, r.postWork) << "the insert";
        ExpectAt(r, view, *t, taken);

        // Moved past ten of its neighbours.
        r.settle();
        before = r.work();
        t->Edit();
        t->FieldByName("Date_take")->SetAsString(later);
        t->Post();
        EXPECT_LE(r.work() - before, r.postWork) << "the update";
        ExpectAt(r, view, *t, later);

        const std::int64_t shown = t->RecordCount();
        r.settle();
        before = r.work();
        t->Delete();
        EXPECT_LE(r.work() - before, r.postWork) << "the delete";
        EXPECT_EQ(t->RecordCount(), shown - 1);
        EXPECT_EQ(t->RecordCount(), r.one(view.Count()));
    }
}

// Another clerk deletes a row a little above the clerk's, on a page the clerk has seen, and the
// clerk's post does not meet it: the row the clerk posted is the one shown where the dataset stands,
// whatever else shows the table as it was until the refresh, which shows it as it is.
inline void PostedRowsStayShownAfterAnUnseenChange(const LogRegister& r) {
    for (const LogView& view : kLogViews) {
        SCOPED_TRACE(view.name);
        std::unique_ptr<TADOTable> t = OpenLog(r, view);
        t->SetRecNo(600); // the pages around the clerk's rows, read as the grid scrolls
        Taken(*t);
        t->SetRecNo(900);
        const std::string gone = StoredTime(Taken(*t));
        t->SetRecNo(1000);
        const std::string edited = Taken(*t);
        r.exec("DELETE FROM \"Kontrol\" WHERE \"Date_take\" = '" + gone + "'");

        t->Edit();
        t->FieldByName("ID_S")->SetAsString("1");
        t->Post();
        EXPECT_EQ(Taken(*t), edited) << "the row edited";
        EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "1");

        t->MoveBy(-3 - 10 * (&view - kLogViews)); // a time of its own for each view's new row
        const std::string taken = HalfAMinutePast(Taken(*t));
        t->Append();
        t->FieldByName("ID_S")->SetAsString("2");
        t->FieldByName("ID_G")->SetAsString("2");
        t->FieldByName("Date_take")->SetAsString(taken);
        t->Post();
        EXPECT_EQ(StoredTime(Taken(*t)), taken) << "the row inserted";

        t->Refresh();
        ExpectAt(r, view, *t, taken);
    }
}

// Another clerk's rows: the post that meets them shows the table as it is, as a refresh does,
// learning them from the rows beside its own, without counting the table, as clerks posting at
// once on a long log meet one another's rows at nearly every post.
inline void AnotherClerksRowsShowAsTheyAre(const LogRegister& r, const std::string& insert) {
    std::unique_ptr<TADOTable> t = OpenLog(r, kLogViews[0]);
    t->Last();
    Taken(*t); // the last rows on the screen
    for (int i = 0; i < 3; ++i) {
        r.exec(insert);
    }
    r.settle();
    const std::int64_t before = r.work();
    t->Append();
    t->FieldByName("ID_S")->SetAsString("3");
    t->FieldByName("ID_G")->SetAsString("3");
    t->FieldByName("Date_take")->SetAsString("2031-01-02 08:00:00");
    t->Post();
    EXPECT_LE(r.work() - before, r.postWork) << "the post that met the other clerk's rows";
    EXPECT_EQ(t->RecordCount(), r.one("SELECT count(*) FROM \"Kontrol\""));
    ExpectAt(r, kLogViews[0], *t, "2031-01-02 08:00:00");
    for (int i = 0; i < 3; ++i) {
        t->Prior();
        EXPECT_EQ(Taken(*t), "01.01.2031 08:00:00") << "the other clerk's rows, before the clerk's own";
    }
    t->Prior();
    EXPECT_NE(Taken(*t), "01.01.2031 08:00:00");
    t->Next(); // the first of the other clerk's rows

    // Rows the clerk's posts never met show at a refresh.
    r.exec("DELETE FROM \"Kontrol\" WHERE " + r.key + " IN (SELECT " + r.key + " FROM \"Kontrol\" ORDER BY " + r.key +
           " LIMIT 5)");
    t->Refresh();
    ExpectAt(r, kLogViews[0], *t, "2031-01-01 08:00:00");
}

} // namespace arsenal::test
