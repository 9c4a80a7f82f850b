#include "data/pg/Bound.h"

#include "core/Text.h"
#include "data/SearchText.h"
#include "data/ValueFormat.h"

#include <utility>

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

} // namespace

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

std::string Bound::Bind(Param value) {
    params.push_back(std::move(value));
    return "$" + std::to_string(params.size());
}

std::string ContainsCondition(const std::string& expression, const std::string& text, Bound& into) {
    const auto& [from, to] = SearchFolding();
    const std::string f = into.Bind(Param(from));
    const std::string t = into.Bind(Param(to));
    const std::string needle = into.Bind(Param(SearchFold(text)));
    const auto& [before, after] = CombinedLetters();
    return "strpos(" + before + "translate(CAST(" + expression + " AS text), " + f + ", " + t + ")" + after + ", " +
           needle + ") > 0";
}

std::string FieldContainsCondition(const std::string& column, const FieldDef& field, const std::string& text,
                                   Bound& into) {
    if (field.type != ftDateTime) {
        return ContainsCondition(column, text, into);
    }
    // A whole date or moment, as a clerk types one, is a range the column's index serves.
    if (const std::optional<ShownDateMatch> whole = WholeShownDate(arsenal::TrimBlanks(text))) {
        if (whole->kind == ShownDateMatch::None) {
            return "FALSE";
        }
        const std::string at = into.Bind(Param(whole->iso)) + "::timestamp";
        if (whole->kind == ShownDateMatch::Moment) {
            return column + " = " + at;
        }
        return "(" + column + " >= " + at + " AND " + column + " < " + at + " + interval '1 day')";
    }
    // As FormatDateTimeDisplay: the time only when it is not midnight.
    const std::string moment = "CAST(" + column + " AS timestamp)";
    const std::string shown = "CASE WHEN " + moment + " = date_trunc('day', " + moment + ") THEN to_char(" + moment +
                              ", 'DD.MM.YYYY') ELSE to_char(" + moment + ", 'DD.MM.YYYY HH24:MI:SS') END";
    return "strpos(" + shown + ", " + into.Bind(Param(SearchFold(text))) + ") > 0";
}

std::string FilterCondition(const RowFilter& filter, const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& columns, Bound& into) {
    std::string where;
    for (const FieldCondition& c : filter.conditions) {
        const size_t f = static_cast<size_t>(c.field);
        const std::string& column = columns.at(f);
        std::string test;
        switch (c.test) {
        case FieldCondition::Contains:
            test = FieldContainsCondition(column, fields.at(f), c.value.text, into);
            break;
        case FieldCondition::Equals:
            test = column + " = " + into.Bind(c.value);
            break;
        case FieldCondition::IsEmpty:
            test = "(" + column + " IS NULL OR CAST(" + column + " AS text) = '')";
            break;
        }
        where += (where.empty() ? "" : " AND ") + test;
    }
    return where;
}

std::string ArrayLiteral(const std::vector<const Value*>& values) {
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i ? "," : "";
        const Param p = ParamFromValue(*values[i]);
        if (!p) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (char c : *p) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

} // namespace arsenal::data::pg
