#include "data/pg/Bound.h"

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

std::string Bound::Bind(Param value) {
    params.push_back(std::move(value));
    return "$" + std::to_string(params.size());
}

std::string ContainsCondition(const std::string& expression, const std::string& text, Bound& into) {
    const auto& [from, to] = SearchFolding();
    const std::string f = into.Bind(Param(from));
    const std::string t = into.Bind(Param(to));
    const std::string needle = into.Bind(Param(SearchFold(text)));
    return "strpos(translate(CAST(" + expression + " AS text), " + f + ", " + t + "), " + needle + ") > 0";
}

std::string ShownTextExpression(const std::string& column, const FieldDef& field) {
    if (field.type != ftDateTime) {
        return column;
    }
    // As FormatDateTimeDisplay: the time only when it is not midnight.
    return "CASE WHEN to_char(" + column + ", 'HH24:MI:SS') = '00:00:00' THEN to_char(" + column +
           ", 'DD.MM.YYYY') ELSE to_char(" + column + ", 'DD.MM.YYYY HH24:MI:SS') END";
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
            test = ContainsCondition(ShownTextExpression(column, fields.at(f)), c.value.text, into);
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
