// The engine's contract, once for every engine (EngineHarness.h): a table opens by its name in any
// case with its fields and the exact count, every position shows the row of its place, inserts,
// updates and deletes reach exactly the row shown, a row another program changed or deleted since
// it was read is refused and nothing of the other's work is lost, what can only be read says why
// and changes nothing, queries bind their parameters as values, the portable search functions
// find the same rows, and every failure says its kind. Checked through the harness's second
// connection; a case that writes is skipped on an engine that only reads.

#include "EngineHarness.h"
#include "ErrorOf.h"
#include "LinkDatasets.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/SearchText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

using arsenal::test::ColumnOf;
using arsenal::test::CommandDataSet;
using arsenal::test::ContractTable;
using arsenal::test::EngineCase;
using arsenal::test::EngineHarness;
using arsenal::test::ErrorOf;
using arsenal::test::SqlName;
using arsenal::test::SqlText;
using arsenal::test::TextRows;
using Kind = EDatabaseError::Kind;

// Skips the case on an engine whose rows cannot be changed.
#define ARSENAL_REQUIRE_WRITES()                                                                                       \
    if (!H().Writable())                                                                                               \
    GTEST_SKIP() << GetParam().name << " only reads"

namespace {

using Texts = std::vector<std::string>;

// A name as the windows write it in their queries: plain where it can be, quoted where it must.
std::string AsWritten(const std::string& name) {
    const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.begin(), name.end(),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    return plain ? name : SqlName(name);
}

class EngineContract : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override {
        std::string why;
        harness_ = GetParam().make(why);
        if (!harness_) {
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override { harness_.reset(); }

    EngineHarness& H() { return *harness_; }
    const ContractTable& T() { return harness_->Table(); }

    std::unique_ptr<TADOTable> Open(const std::string& table = {}) {
        return arsenal::test::OpenTable(H().Path(), table.empty() ? T().name : table);
    }
    // The table's column in the table's own order, through the second connection; NULL as empty.
    Texts Stored(const std::string& field) {
        Texts values;
        for (const auto& row : H().Read("SELECT " + SqlName(field) + " FROM " + SqlName(T().name) + " " + T().order)) {
            values.push_back(row[0] == "<null>" ? "" : row[0]);
        }
        return values;
    }
    // The stored text of one field of the row with that key; "<null>" for NULL, "<none>" when no row has it.
    std::string StoredAt(const std::string& field, const std::string& key) {
        TextRows rows = H().Read("SELECT " + SqlName(field) + " FROM " + SqlName(T().name) + " WHERE " +
                                 SqlName(T().key) + " = " + SqlText(key));
        return rows.empty() ? "<none>" : rows[0][0];
    }
    std::int64_t StoredCount() { return std::stoll(H().Read("SELECT count(*) FROM " + SqlName(T().name))[0][0]); }
    // The keys of the rows a query of the table finds with `:v` (and `:w`) bound, in the order of
    // the table's rows: a query without an order of its own has none on every engine.
    Texts Found(const std::string& where, const std::string& v, const std::string& w = {}) {
        auto q = CommandDataSet(H().Path(), "SELECT * FROM " + AsWritten(T().name) + " WHERE " + where);
        q->Parameters().ParamByName("v").SetValue(v);
        if (TParameter* p = q->Parameters().FindParam("w")) {
            p->SetValue(w);
        }
        q->Open();
        const Texts found = ColumnOf(*q, T().key);
        EXPECT_EQ(q->RecordCount(), static_cast<std::int64_t>(found.size())) << where << " with " << v;
        Texts keys;
        for (const std::string& key : Stored(T().key)) {
            if (std::count(found.begin(), found.end(), key)) {
                keys.push_back(key);
            }
        }
        EXPECT_EQ(keys.size(), found.size()) << "a row found twice or not stored";
        return keys;
    }
    // The keys of the stored rows whose text passes the test, in the table's order.
    Texts StoredWhere(const std::string& field, const std::function<bool(const std::optional<std::string>&)>& test) {
        Texts keys;
        for (const auto& row : H().Read("SELECT " + SqlName(T().key) + ", " + SqlName(field) + " FROM " +
                                        SqlName(T().name) + " " + T().order)) {
            if (test(row[1] == "<null>" ? std::nullopt : std::optional<std::string>(row[1]))) {
                keys.push_back(row[0]);
            }
        }
        return keys;
    }
    // Makes the row with that key current; false when no row has it.
    bool MoveToKey(TDataSet& t, const std::string& key) {
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.FieldByName(T().key)->AsString() == key) {
                return true;
            }
        }
        return false;
    }
    // Writes `value` into the field of the row with that key, through the second connection.
    void StoreAt(const std::string& field, const std::string& key, const std::optional<std::string>& value) {
        H().Write("UPDATE " + SqlName(T().name) + " SET " + SqlName(field) + " = " +
                  (value ? SqlText(*value) : std::string("NULL")) + " WHERE " + SqlName(T().key) + " = " +
                  SqlText(key));
    }

    std::unique_ptr<EngineHarness> harness_;
};

TEST_P(EngineContract, ATableOpensByItsNameInAnyCaseWithItsFieldsAndTheExactCount) {
    for (const std::string& name : {T().name, arsenal::UpperAscii(T().name), arsenal::FoldCase(T().name)}) {
        SCOPED_TRACE(name);
        auto t = Open(name);
        Texts fields;
        for (int i = 0; i < t->FieldCount(); ++i) {
            fields.push_back(t->Fields(i)->FieldName());
        }
        EXPECT_EQ(fields, T().fields);
        EXPECT_EQ(t->RecordCount(), StoredCount());
    }
    const std::optional<EDatabaseError> missing = ErrorOf([&] { Open("Нет такой таблицы"); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetKind(), Kind::Missing);
    EXPECT_NE(std::string(missing->what()).find("нет таблицы \"Нет такой таблицы\""), std::string::npos)
        << missing->what();
}

// Enough rows for several chunks of keys and pages of rows, with gaps in the keys where the
// engine's rows may be changed.
TEST_P(EngineContract, EveryPositionShowsTheRowOfItsPlaceFromEitherEndAndByJumps) {
    if (H().Writable()) {
        H().AddRows(1400);
        const Texts keys = Stored(T().key);
        for (size_t i = 5; i < keys.size(); i += 97) {
            H().Write("DELETE FROM " + SqlName(T().name) + " WHERE " + SqlName(T().key) + " = " + SqlText(keys[i]));
        }
    }
    const Texts keys = Stored(T().key);
    const Texts texts = Stored(T().text);
    const auto n = static_cast<std::int64_t>(keys.size());
    auto t = Open();
    ASSERT_EQ(t->RecordCount(), n);
    EXPECT_EQ(ColumnOf(*t, T().key), keys);

    Texts backwards;
    for (t->Last(); !t->Bof(); t->Prior()) {
        backwards.push_back(t->FieldByName(T().key)->AsString());
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, keys);

    // Jumps across the chunks and pages, back and forth, and the grid's reads of rows not current.
    for (const std::int64_t recNo : {n, std::int64_t{1}, n / 2, std::int64_t{513}, std::int64_t{512}, n - 1,
                                     std::int64_t{65}, std::int64_t{64}, std::int64_t{2}}) {
        if (recNo < 1 || recNo > n) {
            continue;
        }
        t->SetRecNo(recNo);
        EXPECT_EQ(t->RecNo(), recNo);
        EXPECT_EQ(t->FieldByName(T().key)->AsString(), keys[static_cast<size_t>(recNo - 1)]) << recNo;
        EXPECT_EQ(t->FieldByName(T().text)->AsString(), texts[static_cast<size_t>(recNo - 1)]) << recNo;
        const std::int64_t far = (recNo + n / 3) % n;
        EXPECT_EQ(t->ViewText(far, t->FieldByName(T().key)->Index()), keys[static_cast<size_t>(far)]) << far;
    }
    t->First();
    EXPECT_EQ(t->MoveBy(n + 10), n - 1);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->MoveBy(-(n + 10)), -(n - 1));
    EXPECT_TRUE(t->Bof());
}

TEST_P(EngineContract, InsertsUpdatesAndDeletesReachExactlyTheRowShown) {
    ARSENAL_REQUIRE_WRITES();
    auto t = Open();
    const std::int64_t count = StoredCount();
    Texts texts = Stored(T().text);

    t->SetRecNo(2);
    const std::string second = t->FieldByName(T().key)->AsString();
    t->Edit();
    t->FieldByName(T().text)->SetAsString("Изменено: «ёлка» 'и' \"кавычки\"");
    t->Post();
    texts[1] = "Изменено: «ёлка» 'и' \"кавычки\"";
    EXPECT_EQ(Stored(T().text), texts);
    EXPECT_EQ(t->FieldByName(T().key)->AsString(), second);

    t->Append();
    t->FieldByName(T().text)->SetAsString("Новая строка");
    for (const auto& [field, value] : H().NewRow(1)) {
        t->FieldByName(field)->SetAsString(value);
    }
    t->Post();
    const std::string added = t->FieldByName(T().key)->AsString();
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(StoredCount(), count + 1);
    EXPECT_EQ(StoredAt(T().text, added), "Новая строка");
    EXPECT_EQ(t->RecordCount(), count + 1);

    t->Delete();
    EXPECT_EQ(StoredAt(T().text, added), "<none>");
    EXPECT_EQ(StoredCount(), count);

    // Rows no other row refers to; the next takes the deleted one's place.
    H().AddRows(3);
    t->Refresh();
    const Texts keys = Stored(T().key);
    const auto last = static_cast<std::int64_t>(keys.size());
    t->SetRecNo(last - 1);
    t->Delete();
    EXPECT_EQ(StoredAt(T().key, keys[keys.size() - 2]), "<none>");
    EXPECT_EQ(StoredCount(), last - 1);
    EXPECT_EQ(t->RecNo(), last - 1);
    EXPECT_EQ(t->FieldByName(T().key)->AsString(), keys.back());
}

// What another program does to a row the clerk has read, what the clerk does with it, and what
// the clerk does after an edit is refused.
enum class Other { ChangesTheSameField, ChangesBothFields, ChangesTheOtherField, Deletes };
enum class Clerk { Edits, Deletes };
enum class Then { PostsAgain, Cancels };

struct Meanwhile {
    const char* name;
    bool emptyFirst; // both text fields were empty when the row was read
    Other other;
    Clerk clerk;
    const char* says; // in the refusal; empty when there is none
    Then then;
};

const Meanwhile kMeanwhile[] = {
    {"the same field changed, posted again", false, Other::ChangesTheSameField, Clerk::Edits,
     "её изменила другая программа", Then::PostsAgain},
    {"both fields changed, cancelled", false, Other::ChangesBothFields, Clerk::Edits, "её изменила другая программа",
     Then::Cancels},
    {"the same empty field filled", true, Other::ChangesTheSameField, Clerk::Edits, "её изменила другая программа",
     Then::Cancels},
    {"the row deleted", false, Other::Deletes, Clerk::Edits, "её удалила другая программа", Then::Cancels},
    {"a changed row deleted", false, Other::ChangesTheSameField, Clerk::Deletes, "её изменила другая программа",
     Then::Cancels},
    {"a row changed in another field deleted", false, Other::ChangesTheOtherField, Clerk::Deletes,
     "её изменила другая программа", Then::Cancels},
    {"a deleted row deleted", false, Other::Deletes, Clerk::Deletes, "её удалила другая программа", Then::Cancels},
    {"another field changed", false, Other::ChangesTheOtherField, Clerk::Edits, "", Then::Cancels},
    {"another empty field filled", true, Other::ChangesTheOtherField, Clerk::Edits, "", Then::Cancels},
};

TEST_P(EngineContract, ARowAnotherProgramChangedOrDeletedSinceItWasReadIsRefused) {
    ARSENAL_REQUIRE_WRITES();
    // A row no other row refers to, so that another program may delete it.
    H().AddRows(1);
    const std::string key = Stored(T().key).back();
    const std::string other = "другая программа";
    for (const Meanwhile& m : kMeanwhile) {
        SCOPED_TRACE(m.name);
        const std::optional<std::string> read = m.emptyFirst ? std::nullopt : std::optional<std::string>("прочитано");
        StoreAt(T().text, key, read);
        StoreAt(T().otherText, key, read);
        auto t = Open();
        ASSERT_TRUE(MoveToKey(*t, key));
        if (m.clerk == Clerk::Edits) {
            t->Edit();
            t->FieldByName(T().text)->SetAsString("клерк");
        }
        if (m.other == Other::Deletes) {
            H().Write("DELETE FROM " + SqlName(T().name) + " WHERE " + SqlName(T().key) + " = " + SqlText(key));
        }
        if (m.other == Other::ChangesTheSameField || m.other == Other::ChangesBothFields) {
            StoreAt(T().text, key, other);
        }
        if (m.other == Other::ChangesTheOtherField || m.other == Other::ChangesBothFields) {
            StoreAt(T().otherText, key, other);
        }
        const std::optional<EDatabaseError> e = ErrorOf([&] { m.clerk == Clerk::Deletes ? t->Delete() : t->Post(); });
        if (!*m.says) {
            // Nothing of either is lost, and the row shows both.
            EXPECT_FALSE(e) << e->what();
            EXPECT_EQ(StoredAt(T().text, key), "клерк");
            EXPECT_EQ(StoredAt(T().otherText, key), other);
            EXPECT_EQ(t->FieldByName(T().otherText)->AsString(), other);
            continue;
        }
        ASSERT_TRUE(e) << "not refused";
        EXPECT_EQ(e->GetKind(), Kind::RowChanged);
        EXPECT_NE(std::string(e->what()).find(m.says), std::string::npos) << e->what();
        EXPECT_NE(std::string(e->what()).find("\"" + T().name + "\""), std::string::npos) << e->what();
        if (m.other == Other::Deletes) {
            EXPECT_EQ(StoredAt(T().key, key), "<none>");
            if (m.clerk == Clerk::Edits) {
                EXPECT_EQ(t->State(), dsEdit);
                t->Cancel();
            }
            // The row back for the next case.
            const bool keyRequired = T().required == T().key;
            H().Write("INSERT INTO " + SqlName(T().name) + " (" + SqlName(T().key) +
                      (keyRequired ? "" : ", " + SqlName(T().required)) + ") VALUES (" + SqlText(key) +
                      (keyRequired ? "" : ", " + SqlText("вернулась")) + ")");
            continue;
        }
        const std::string storedText = m.other == Other::ChangesTheOtherField ? read.value_or("") : other;
        const std::string storedOther = m.other == Other::ChangesTheSameField ? read.value_or("") : other;
        EXPECT_EQ(StoredAt(T().text, key), m.other == Other::ChangesTheOtherField ? read.value_or("<null>") : other);
        if (m.clerk == Clerk::Deletes) {
            EXPECT_EQ(t->State(), dsBrowse);
        } else {
            // The typing stays; the refusal tells what is stored now, and the other fields show it.
            EXPECT_EQ(t->State(), dsEdit);
            EXPECT_EQ(t->FieldByName(T().text)->AsString(), "клерк");
            EXPECT_EQ(t->FieldByName(T().otherText)->AsString(), storedOther);
            EXPECT_NE(std::string(e->what()).find("в поле \"" + T().text + "\" — \"" + other + "\""), std::string::npos)
                << e->what();
            if (m.then == Then::PostsAgain) {
                t->Post();
                EXPECT_EQ(StoredAt(T().text, key), "клерк");
                EXPECT_EQ(StoredAt(T().otherText, key), storedOther.empty() ? "<null>" : storedOther);
                continue;
            }
            // Cancelled, the row shows what is stored, without a refresh.
            t->Cancel();
            EXPECT_EQ(t->FieldByName(T().text)->AsString(), storedText);
        }
        // Refreshed, the row is edited again as the other program left it.
        t->Refresh();
        ASSERT_TRUE(MoveToKey(*t, key));
        t->Edit();
        t->FieldByName(T().text)->SetAsString("клерк снова");
        t->Post();
        EXPECT_EQ(StoredAt(T().text, key), "клерк снова");
    }
}

TEST_P(EngineContract, WhatCanOnlyBeReadSaysWhyAndChangesNothing) {
    const Texts before = Stored(T().text);
    for (const arsenal::test::ReadOnlyTable& r : H().ReadOnlyTables()) {
        SCOPED_TRACE(r.table + " in " + r.path);
        auto t = arsenal::test::OpenTable(r.path, r.table);
        EXPECT_GT(t->RecordCount(), 0);
        EXPECT_FALSE(t->CanModify());
        for (auto change : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
            const std::optional<EDatabaseError> e = ErrorOf([&] { (t.get()->*change)(); });
            ASSERT_TRUE(e) << "allowed";
            EXPECT_EQ(e->GetKind(), Kind::ReadOnly);
            for (const std::string& words : r.says) {
                EXPECT_NE(std::string(e->what()).find(words), std::string::npos) << e->what();
            }
            EXPECT_EQ(t->State(), dsBrowse);
        }
    }
    EXPECT_EQ(Stored(T().text), before);
}

TEST_P(EngineContract, QueriesBindTheirParametersAsValuesNeverAsSql) {
    const Texts keys = Stored(T().key);
    if (H().Writable()) {
        StoreAt(T().text, keys[1], std::string("x' OR '1'='1"));
        StoreAt(T().text, keys[2], std::string(""));
        StoreAt(T().text, keys[0], std::string("МР-71 \"Д'Артаньян\""));
    }
    const std::int64_t count = StoredCount();
    const std::string first = Stored(T().text)[0];
    const std::string equal = AsWritten(T().text) + " = :v";
    // Compared as the text it is: another case of letters is another text.
    for (const std::string& value :
         {first, arsenal::FoldCase(first), std::string("x' OR '1'='1"), std::string("' OR 1=1 --"),
          std::string("'; DELETE FROM ") + AsWritten(T().name) + "; --", std::string()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Found(equal, value), StoredWhere(T().text, [&](const auto& text) { return text == value; }));
    }
    // Names and parameters in any case.
    EXPECT_EQ(
        Found(AsWritten(arsenal::FoldCase(T().key)) + " = :v OR " + AsWritten(arsenal::UpperAscii(T().key)) + " = :W",
              keys[0], keys.back()),
        (Texts{keys[0], keys.back()}));
    EXPECT_EQ(StoredCount(), count);
}

// A query's rows are ordered and filtered by the engine as a table's are, through the same
// dialect: the same texts in the same order (NULL first going up, last going down) and the same
// rows passing each condition.
TEST_P(EngineContract, AQuerysRowsAreOrderedAndFilteredAsTheTablesAre) {
    auto t = Open();
    auto q = CommandDataSet(H().Path(), "SELECT " + AsWritten(T().key) + ", " + AsWritten(T().text) + " FROM " +
                                            AsWritten(T().name));
    q->Open();
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        t->SetOrder({{T().text, descending}});
        q->SetOrder({{T().text, descending}});
        // A query's ties have no key to break them: its texts are compared, not its keys.
        EXPECT_EQ(ColumnOf(*q, T().text), ColumnOf(*t, T().text));
    }
    // The greatest text, shown first going down, in any case of its letters.
    const std::string part = arsenal::UpperAscii(ColumnOf(*t, T().text).front());
    for (const TFilterCondition& c :
         {TFilterCondition::Containing(T().text, part), TFilterCondition::Empty(T().text)}) {
        SCOPED_TRACE(c.Test == TFilterCondition::TTest::IsEmpty ? "empty" : "containing " + part);
        for (TDataSet* d : {static_cast<TDataSet*>(t.get()), static_cast<TDataSet*>(q.get())}) {
            d->SetFiltered(false);
            d->SetFilterConditions({c});
            d->SetFiltered(true);
        }
        Texts fromQuery = ColumnOf(*q, T().key);
        Texts fromTable = ColumnOf(*t, T().key);
        std::sort(fromQuery.begin(), fromQuery.end());
        std::sort(fromTable.begin(), fromTable.end());
        EXPECT_EQ(fromQuery, fromTable);
        EXPECT_EQ(q->RecordCount(), t->RecordCount());
    }
}

TEST_P(EngineContract, TheSearchFunctionsAndTheFilterFindTheSameRowsOnEveryEngine) {
    using arsenal::data::SearchFold;
    Texts parts = {"петр", "ЁЛК", "%", "_", "o'б", "иж-71", "' OR 1=1 --", "zzz"};
    if (H().Writable()) {
        H().AddRows(5);
        const Texts keys = Stored(T().key);
        const char* texts[] = {"Ёлкин Пётр", "ЕЛКИН ПЕТР", "100%_Процент", "O'Брайен", "ИЖ-71", "иж-71"};
        for (size_t i = 0; i < std::size(texts); ++i) {
            StoreAt(T().text, keys[i], std::string(texts[i]));
        }
    } else {
        // A part of a stored text, in the other case.
        for (const std::string& text : Stored(T().text)) {
            if (text.size() > 6 && std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) {
                parts.push_back(arsenal::UpperAscii(text.substr(2, 4)));
                break;
            }
        }
    }
    auto t = Open();
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        const Texts expected = StoredWhere(T().text, [&](const auto& text) {
            return text && SearchFold(*text).find(SearchFold(part)) != std::string::npos;
        });
        EXPECT_EQ(Found("arsenal_contains(" + AsWritten(T().text) + ", :v) = 1", part), expected);
        EXPECT_EQ(
            Found("arsenal_fold(" + AsWritten(T().text) + ") = arsenal_fold(:v)", part),
            StoredWhere(T().text, [&](const auto& text) { return text && SearchFold(*text) == SearchFold(part); }));
        t->SetFiltered(false);
        t->SetFilterConditions({TFilterCondition::Containing(T().text, part)});
        t->SetFiltered(true);
        EXPECT_EQ(ColumnOf(*t, T().key), expected);
        EXPECT_EQ(t->RecordCount(), static_cast<std::int64_t>(expected.size()));
    }

    // The day of a date, whatever the time of day, against a day bound as the windows bind it.
    auto dated = Open(T().dateTable);
    const Texts shown = ColumnOf(*dated, T().dateField);
    Texts days;
    for (const std::string& date : shown) {
        if (!date.empty() && days.size() < 3 && std::find(days.begin(), days.end(), date) == days.end()) {
            days.push_back(date);
        }
    }
    ASSERT_FALSE(days.empty());
    for (const std::string& day : days) {
        SCOPED_TRACE(day);
        auto q = CommandDataSet(H().Path(), "SELECT * FROM " + AsWritten(T().dateTable) + " WHERE arsenal_day(" +
                                                AsWritten(T().dateField) + ") = arsenal_day(:v)");
        // "dd.mm.yyyy" shown, "yyyy-mm-dd" bound.
        q->Parameters().ParamByName("v").SetValue(day.substr(6, 4) + "-" + day.substr(3, 2) + "-" + day.substr(0, 2));
        q->Open();
        const auto same = std::count_if(shown.begin(), shown.end(), [&](const std::string& other) {
            return !other.empty() && other.substr(0, 10) == day.substr(0, 10);
        });
        EXPECT_EQ(q->RecordCount(), same);
    }
}

// ё and й typed or stored as a letter with its combining mark (е + U+0308, и + U+0306, as some
// keyboards and other programs write them) find the letter itself, and the other way round.
TEST_P(EngineContract, ALetterWithItsCombiningMarkFindsTheLetterItself) {
    if (!H().Writable()) {
        GTEST_SKIP() << "no row can be written here";
    }
    const Texts keys = Stored(T().key);
    const std::string composed = "Николай Семёнов";
    const std::string decomposed = "НИКОЛАИ\u0306 СЕМЕ\u0308НОВ";
    StoreAt(T().text, keys[0], composed);
    StoreAt(T().text, keys[1], decomposed);
    const Texts both = {keys[0], keys[1]};
    auto t = Open();
    for (const std::string part : {"николай", "николаи\u0306", "Семёнов", "семе\u0308н", "й с"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(Found("arsenal_contains(" + AsWritten(T().text) + ", :v) = 1", part), both);
        t->SetFiltered(false);
        t->SetFilterConditions({TFilterCondition::Containing(T().text, part)});
        t->SetFiltered(true);
        EXPECT_EQ(ColumnOf(*t, T().key), both);
    }
    EXPECT_EQ(Found("arsenal_fold(" + AsWritten(T().text) + ") = arsenal_fold(:v)", "николаи\u0306 семе\u0308нов"),
              both);
}

TEST_P(EngineContract, EveryFailureSaysItsKindAndChangesNothing) {
    const std::int64_t count = StoredCount();
    struct Case {
        std::string sql;
        Kind kind;
        std::string says;
    };
    const std::string table = AsWritten(T().name);
    const Case cases[] = {
        {"SELECT * FROM \"Нет такой таблицы\"", Kind::Missing, "нет таблицы \"Нет такой таблицы\""},
        {"SELECT * FROM " + table + "; DELETE FROM " + table, Kind::Other, ""},
        {"DELETE FROM " + table, Kind::Other, "не возвращает строк"},
        {"UPDATE " + table + " SET " + AsWritten(T().text) + " = 'x'", Kind::Other, "не возвращает строк"},
        {"DELETE FROM " + table + " RETURNING *", Kind::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = CommandDataSet(H().Path(), c.sql);
        const std::optional<EDatabaseError> e = ErrorOf([&] { q->Open(); });
        ASSERT_TRUE(e) << "not refused";
        EXPECT_EQ(e->GetKind(), c.kind) << e->what();
        EXPECT_NE(std::string(e->what()).find(c.says), std::string::npos) << e->what();
        for (const char* english : {"ERROR", "error", "statement", "syntax"}) {
            EXPECT_EQ(std::string(e->what()).find(english), std::string::npos) << e->what();
        }
        EXPECT_FALSE(q->Active());
    }
    EXPECT_EQ(StoredCount(), count);

    if (!H().Writable()) {
        return;
    }
    // A row without its required field is refused by the engine, named, and kept for correcting.
    auto t = Open();
    t->Append();
    t->FieldByName(T().text)->SetAsString("без обязательного поля");
    const std::optional<EDatabaseError> e = ErrorOf([&] { t->Post(); });
    ASSERT_TRUE(e) << "not refused";
    EXPECT_EQ(e->GetKind(), Kind::Constraint);
    EXPECT_NE(std::string(e->what()).find("\"" + T().required + "\""), std::string::npos) << e->what();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(StoredCount(), count);
}

std::string EngineName(const ::testing::TestParamInfo<EngineCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineContract, ::testing::ValuesIn(arsenal::test::EngineHarnesses()), EngineName);

} // namespace
