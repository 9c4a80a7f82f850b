// The portable functions the windows' searches are written with (data/SearchText.h) on the file's
// engine, run as the windows run them: in a query of the command dataset, the values bound as
// parameters, over every text form a file may store a date in. That every engine finds the same
// rows with them is the engine's contract (EngineContractTest.cpp).

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/SearchText.h"
#include "data/ValueFormat.h"

#include <gtest/gtest.h>

#include <optional>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

class SearchFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = MakeRegister(dir);
        q.SetConnectionString(BuildConnectionString(file));
    }
    // The one value of `sql` with :a (and :b) bound; nullopt for NULL.
    std::optional<std::string> Value(const std::string& sql, const std::string& a, const std::string& b = "") {
        q.Close();
        q.SetCommandText(sql);
        if (TParameter* p = q.Parameters().FindParam("a")) {
            p->SetValue(a);
        }
        if (TParameter* p = q.Parameters().FindParam("b")) {
            p->SetValue(b);
        }
        q.Open();
        if (q.Fields(0)->IsNull()) {
            return std::nullopt;
        }
        return q.Fields(0)->AsString();
    }
    TempDir dir;
    std::string file;
    TADODataSet q;
};

} // namespace

TEST_F(SearchFunctionsTest, FoldIgnoresCaseAndTakesYoAsYe) {
    const std::pair<const char*, const char*> cases[] = {
        {"ИЖ-71", "иж-71"},
        {"Фёдорова", "федорова"},
        {"ЁЛКА", "елка"},
        {"MP-71", "mp-71"},
        {"O'Neil-9", "o'neil-9"},
        {"100% _x_", "100% _x_"},
        {"Ђурђевић", "ђурђевић"},
        {"", ""},
        // A letter written with its combining mark, as the letter itself; a mark alone stays.
        {"СЕМЕ\u0308НОВ", "семенов"},
        {"Николаи\u0306", "николай"},
        {"И\u0306", "й"},
        {"\u0306и\u0308", "\u0306и\u0308"},
    };
    for (const auto& [typed, folded] : cases) {
        EXPECT_EQ(Value("SELECT arsenal_fold(:a)", typed), folded) << typed;
        EXPECT_EQ(arsenal::data::SearchFold(typed), folded) << typed;
    }
    EXPECT_EQ(Value("SELECT arsenal_fold(NULL)", ""), std::nullopt);
}

TEST_F(SearchFunctionsTest, DayReadsEveryFormTheGridShowsAsADate) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"29.02.2024", "2024-02-29"},
        {"2024-02-29 00:00:00", "2024-02-29"},
        {"2024-02-29T13:05", "2024-02-29"},
        {"1.3.2024 08:00", "2024-03-01"},
        {" 01.03.2024 ", "2024-03-01"},
        {"29.02.2023", std::nullopt}, // not in the calendar
        {"2024/02/29", std::nullopt},
        {"завтра", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [stored, day] : cases) {
        EXPECT_EQ(Value("SELECT arsenal_day(:a)", stored), day) << stored;
    }
    EXPECT_EQ(Value("SELECT arsenal_day(NULL)", ""), std::nullopt);
    EXPECT_EQ(Value("SELECT arsenal_day(20240229)", ""), std::nullopt) << "a number is not shown as a date";
    // The columns of the register, as stored.
    EXPECT_EQ(Value("SELECT arsenal_day(Date_take) FROM Kontrol WHERE ID_G = :a", "1"), "2026-03-01");
    EXPECT_EQ(Value("SELECT arsenal_day(Date_put) FROM Kontrol WHERE ID_G = :a", "2"), std::nullopt);
}

TEST_F(SearchFunctionsTest, ContainsTakesEveryCharacterAsItself) {
    struct Case {
        const char* text;
        const char* needle;
        const char* found;
    };
    const Case cases[] = {
        {"Фёдорова Алёна", "ФЕДОР", "1"}, {"Федорова", "фёдор", "1"}, {"Фёдорова", "", "1"},
        {"100% надёжный", "%", "1"},      {"абв", "_", "0"},          {"O'Brien", "o'b", "1"},
        {"Иванов", "Петров", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value("SELECT arsenal_contains(:a, :b)", c.text, c.needle), c.found) << c.text << " / " << c.needle;
    }
    EXPECT_EQ(Value("SELECT arsenal_contains(NULL, :a)", "x"), "0");
}

TEST_F(SearchFunctionsTest, ADateIsSearchedAsTheGridShowsIt) {
    // The stored form the program writes takes a short way; every other form the general one, and
    // both must show what the grid shows.
    const char* const stored[] = {
        "2026-12-14 03:45:00",
        "2026-12-14 00:00:00",
        "2026-12-14",
        "2024-02-29 23:59:59",
        "2023-02-29 10:00:00",
        "2026-13-01 10:00:00",
        "2026-12-14T03:45:00",
        "14.12.2026 03:45",
        " 2026-12-14 03:45:00",
        "2026-12-14 24:00:00",
        "2026-12-14 03:45:0x",
        "не дата",
        "",
    };
    for (const char* text : stored) {
        const std::optional<arsenal::data::DateTime> dt = arsenal::data::ParseDateTime(text);
        const std::string expected = dt ? arsenal::data::FormatDateTimeDisplay(*dt) : std::string(text);
        EXPECT_EQ(arsenal::data::ShownDate(text), expected) << text;
    }
    struct Case {
        const char* value;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"2026-12-14 03:45:00", "14.12.2026 03:45", true},
        {"2026-12-14 03:45:00", "2026-12-14", false},
        {"2026-12-14 00:00:00", "14.12.2026", true},
        {"2026-12-14 00:00:00", "00:00", false},
        {"14.12.2026", "14.12.2026", true},
        {"2026-12-14 03:45:00", "ДЕКАБРЬ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value("SELECT arsenal_date_contains(:a, :b)", c.value, c.text), c.found ? "1" : "0")
            << c.value << " / " << c.text;
    }
}

TEST(ShownDates, AWholeDateOrMomentAsShownIsADayOrAMomentAndNothingElseIs) {
    using arsenal::data::ShownDateMatch;
    struct Case {
        const char* text;
        std::optional<ShownDateMatch::Kind> kind;
        const char* iso;
    };
    const Case cases[] = {
        {"14.12.2026", ShownDateMatch::Day, "2026-12-14"},
        {"14.12.2026 03:45:00", ShownDateMatch::Moment, "2026-12-14 03:45:00"},
        {"14.12.2026 00:00:00", ShownDateMatch::None, "2026-12-14 00:00:00"}, // shown as the day alone
        {"14.12.2026 03:45", std::nullopt, ""},                               // a part of a moment
        {"1.12.2026", std::nullopt, ""},                                      // not as the grid shows it
        {"2026-12-14", std::nullopt, ""},
        {"30.02.2026", std::nullopt, ""},
        {"14.12.20261", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<ShownDateMatch> match = arsenal::data::WholeShownDate(c.text);
        ASSERT_EQ(match.has_value(), c.kind.has_value()) << c.text;
        if (match) {
            EXPECT_EQ(match->kind, *c.kind) << c.text;
            EXPECT_EQ(match->iso, c.iso) << c.text;
        }
    }
}
