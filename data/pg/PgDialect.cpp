#include "data/pg/PgDialect.h"

#include "core/Text.h"
#include "data/SearchText.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"
#include "data/pg/Bound.h"
#include "data/pg/PeriodOfUse.h"

#include <optional>

namespace arsenal::data::pg {

namespace {

std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The expression's text folded as SearchFold folds it.
std::string Folded(const std::string& expression) {
    const auto& [from, to] = SearchFolding();
    const auto& [before, after] = CombinedLetters();
    return before + "translate(CAST((" + expression + ") AS text), '" + from + "', '" + to + "')" + after;
}

// "the expression's text contains `text`, ignoring case (Latin and Cyrillic, ё as е)"; every
// character of `text` (%, _, quotes) stands for itself.
std::string TextContains(const std::string& expression, const std::string& text, const BindValue& bind) {
    const auto& [from, to] = SearchFolding();
    const std::string f = bind(Value::FromText(from));
    const std::string t = bind(Value::FromText(to));
    const std::string needle = bind(Value::FromText(SearchFold(text)));
    const auto& [before, after] = CombinedLetters();
    return "strpos(" + before + "translate(CAST(" + expression + " AS text), " + f + ", " + t + ")" + after + ", " +
           needle + ") > 0";
}

// The same on a date, as the grid shows it (ShownDate, data/SearchText.h), which has no letters
// to fold.
std::string DateContains(const std::string& column, const std::string& text, const BindValue& bind) {
    // A whole date or moment, as a clerk types one, is a range the column's index serves.
    if (const std::optional<ShownDateMatch> whole = WholeShownDate(arsenal::TrimBlanks(text))) {
        if (whole->kind == ShownDateMatch::None) {
            return "FALSE";
        }
        const std::string at = bind(Value::FromText(whole->iso)) + "::timestamp";
        if (whole->kind == ShownDateMatch::Moment) {
            return column + " = " + at;
        }
        return "(" + column + " >= " + at + " AND " + column + " < " + at + " + interval '1 day')";
    }
    // As FormatDateTimeDisplay: the time only when it is not midnight.
    const std::string moment = "CAST(" + column + " AS timestamp)";
    const std::string shown = "CASE WHEN " + moment + " = date_trunc('day', " + moment + ") THEN to_char(" + moment +
                              ", 'DD.MM.YYYY') ELSE to_char(" + moment + ", 'DD.MM.YYYY HH24:MI:SS') END";
    return "strpos(" + shown + ", " + bind(Value::FromText(SearchFold(text))) + ") > 0";
}

class PgDialect : public Dialect {
public:
    std::string Name(const std::string& stored) const override { return QuoteName(stored); }
    std::string Parameter(int n) const override { return "$" + std::to_string(n); }

    // The server puts NULL last going up unless told: told as the file's engine orders.
    std::string OrderTerm(const std::string& column, bool descending) const override {
        return column + (descending ? " DESC NULLS LAST" : " NULLS FIRST");
    }
    std::string Unindexed(const std::string& column) const override { return column; }

    std::string Contains(const std::string& column, const FieldDef& field, const std::string& text,
                         const BindValue& bind) const override {
        return field.type == ftDateTime ? DateContains(column, text, bind) : TextContains(column, text, bind);
    }
    std::string IsEmpty(const std::string& column) const override {
        return "(" + column + " IS NULL OR CAST(" + column + " AS text) = '')";
    }
    std::string SameAs(const std::string& column, const std::string& marker) const override {
        return column + " IS NOT DISTINCT FROM " + marker;
    }

    std::string InsertReturningKey(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<std::string>& markers,
                                   const std::string& returning) const override {
        if (columns.empty()) {
            return "INSERT INTO " + table + " DEFAULT VALUES RETURNING " + returning;
        }
        return "INSERT INTO " + table + " (" + Join(columns, ", ") + ") VALUES (" + Join(markers, ", ") +
               ") RETURNING " + returning;
    }
    // One array per key column: the same statement for every page, whatever its length.
    std::string KeyIn(const std::vector<KeyColumn>& key, const std::vector<const RowKey*>& keys,
                      const BindValue& bind) const override {
        std::vector<std::string> columns;
        std::vector<std::string> arrays;
        for (size_t k = 0; k < key.size(); ++k) {
            std::vector<const Value*> values;
            for (const RowKey* rowKey : keys) {
                values.push_back(&rowKey->parts.at(k));
            }
            columns.push_back(key[k].column);
            arrays.push_back(bind(Value::FromText(ArrayLiteral(values))) + "::" + key[k].type + "[]");
        }
        if (key.size() == 1) {
            return columns.front() + " = ANY (" + arrays.front() + ")";
        }
        return "(" + Join(columns, ", ") + ") IN (SELECT * FROM unnest(" + Join(arrays, ", ") + "))";
    }

    const std::vector<SqlMacro>& PortableFunctions() const override {
        static const std::vector<SqlMacro> macros{
            {"arsenal_fold", 1, [](const std::vector<std::string>& a) { return Folded(a[0]); }},
            // The server's dates are typed: their text, or an ISO day bound as a parameter, is a
            // date in any DateStyle of the connection.
            {"arsenal_day", 1, [](const std::vector<std::string>& a) { return "CAST((" + a[0] + ") AS date)"; }},
            // 1 or 0, as the file's engine gives it: 0 for a NULL text, 1 for an empty part.
            {"arsenal_contains", 2,
             [](const std::vector<std::string>& a) {
                 return "(CASE WHEN strpos(" + Folded(a[0]) + ", " + Folded(a[1]) + ") > 0 THEN 1 ELSE 0 END)";
             }},
            {"arsenal_in_period", 5,
             [](const std::vector<std::string>& a) { return PeriodCondition(a[0], a[1], a[2], a[3], a[4]); }},
        };
        return macros;
    }
};

} // namespace

const Dialect& PgSql() {
    static const PgDialect dialect;
    return dialect;
}

const std::pair<std::string, std::string>& SearchFolding() {
    static const std::pair<std::string, std::string> folding = [] {
        std::pair<std::string, std::string> f;
        auto add = [&](char32_t cp) {
            const std::string letter = Utf8(cp);
            const std::string folded = SearchFold(letter);
            if (folded != letter && Utf8Length(folded) == 1) {
                f.first += letter;
                f.second += folded;
            }
        };
        for (char32_t cp = 'A'; cp <= 'Z'; ++cp) {
            add(cp);
        }
        for (char32_t cp = 0x400; cp <= 0x45F; ++cp) {
            add(cp);
        }
        return f;
    }();
    return folding;
}

const std::pair<std::string, std::string>& CombinedLetters() {
    // After translate(): и with a breve is й, е with a diaeresis is е (ё is е already).
    static const std::pair<std::string, std::string> combined{
        "replace(replace(", ", '\xD0\xB8\xCC\x86', '\xD0\xB9'), '\xD0\xB5\xCC\x88', '\xD0\xB5')"};
    return combined;
}

} // namespace arsenal::data::pg
