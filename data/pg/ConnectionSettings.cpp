/*
 * Keeps one table of the server settings the program depends on and derives everything else from
 * it. Entries with a value are written out both as startup options and as one SQL statement for a
 * transaction, so either way gives the same settings. Entries without a value take part only in
 * the check that keeps a link from setting them. That check has to run before StartupOptions,
 * which appends the link's options unexamined.
 */
#include "data/pg/ConnectionSettings.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <cctype>
#include <vector>

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

struct Setting {
    const char* name;
    std::string value; // empty: not set by the program, only kept from links
    std::string what;  // what the program relies on it for
};

// Built on the first call and shared afterwards. The values go into the options and the SQL
// without escaping, so a new one must hold no blank, backslash or quote. A limit of 8000 ms is
// sent as 8000 and told as 8 seconds; one that is not whole seconds would be told rounded down.
const std::vector<Setting>& Relied() {
    static const std::vector<Setting> settings{
        {"DateStyle", "ISO,YMD", "вид, в котором сервер передаёт даты"},
        {"IntervalStyle", "postgres", "вид, в котором сервер передаёт промежутки времени"},
        {"extra_float_digits", "1", "точность дробных чисел"},
        {"bytea_output", "hex", "вид двоичных данных"},
        {"statement_timeout", std::to_string(kStatementTimeoutMs),
         "предел времени на один оператор (" + std::to_string(kStatementTimeoutMs / 1000) + " секунд)"},
        {"search_path", "", "схемы, в которых ищутся таблицы реестра"},
        {"client_encoding", "", "кодировка текста (UTF-8)"},
        {"standard_conforming_strings", "", "запись текста в операторах"},
    };
    return settings;
}

// The name as the server reads it: without regard to case, '-' as '_'.
std::string Normalized(std::string name) {
    for (char& c : name) {
        // std::tolower is undefined for the negative values a plain char may hold, hence the cast.
        // Search-Path comes out as search_path.
        c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The words of an options value as the server splits them: blanks apart, a backslash keeps the
// character after it.
std::vector<std::string> Words(const std::string& options) {
    std::vector<std::string> words;
    std::string word;
    bool in = false;
    for (size_t i = 0; i < options.size(); ++i) {
        const char c = options[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (in) {
                words.push_back(word);
                word.clear();
                in = false;
            }
            continue;
        }
        in = true;
        if (c == '\\' && i + 1 < options.size()) {
            word += options[++i];
        } else {
            word += c;
        }
    }
    if (in) {
        words.push_back(word);
    }
    return words;
}

[[noreturn]] void Refuse(const PgLink& link, const std::string& why) {
    throw EDatabaseError("Ссылка на сервер " + Quoted(link.path) + " не подходит: " + why,
                         EDatabaseError::Kind::Damaged);
}

// How the messages name the options: the link's own, or those libpq takes from elsewhere.
struct Where {
    explicit Where(const std::string& source)
        : subject(source.empty() ? "её параметр options" : "параметр options из " + source),
          in(source.empty() ? "в её параметре options" : "в параметре options из " + source),
          from(source.empty() ? "ссылки" : source) {}
    std::string subject, in, from;
};

// `word` is what the message quotes, `assignment` the part that is parsed: --Search-Path=x arrives
// with Search-Path=x, whose name normalises to search_path and is refused.
void CheckAssignment(const PgLink& link, const Where& where, const std::string& word, const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        Refuse(link, where.in + " слово " + Quoted(word) + " не задаёт настройку в виде -c имя=значение.");
    }
    const std::string name = Normalized(assignment.substr(0, equals));
    for (const Setting& s : Relied()) {
        if (Normalized(s.name) == name) {
            Refuse(link, where.subject + " меняет настройку сервера " + std::string(s.name) +
                             ", а программа задаёт её сама (" + s.what + "). Уберите эту настройку из " + where.from +
                             ".");
        }
    }
}

} // namespace

std::string StartupOptions(const std::string& linkOptions) {
    std::string options;
    for (const Setting& s : Relied()) {
        if (!s.value.empty()) {
            options += "-c " + std::string(s.name) + "=" + s.value + " ";
        }
    }
    options += "-c " + std::string(kStartupMark) + "=on";
    return linkOptions.empty() ? options : options + " " + linkOptions;
}

// The last argument of set_config, true, limits each value to the current transaction, so the
// statement has to run inside one. Functions are named with pg_catalog because the search path may
// still be another client's.
const std::string& TransactionSettingsSql() {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        for (const Setting& setting : Relied()) {
            if (!setting.value.empty()) {
                s += "pg_catalog.set_config('" + std::string(setting.name) + "', '" + setting.value + "', true), ";
            }
        }
        return s + "pg_catalog.set_config('search_path', (SELECT reset_val FROM pg_catalog.pg_settings WHERE name = "
                   "'search_path'), true)";
    }();
    return sql;
}

void CheckLinkOptions(const PgLink& link, const std::string& options, const std::string& source) {
    const Where where(source);
    const std::vector<std::string> words = Words(options);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // The bare -c has to be tested before the -c prefix below, which it would match too with
        // nothing left to parse. Its setting is the next word, skipped once checked.
        if (w == "-c") {
            if (i + 1 == words.size()) {
                Refuse(link, where.in + " после -c нет настройки.");
            }
            CheckAssignment(link, where, w + " " + words[i + 1], words[i + 1]);
            ++i;
        } else if (w.compare(0, 2, "--") == 0) {
            CheckAssignment(link, where, w, w.substr(2));
        } else if (w.compare(0, 2, "-c") == 0) {
            CheckAssignment(link, where, w, w.substr(2));
        } else {
            Refuse(link, where.in + " есть ключ " + Quoted(w) +
                             ", а программа принимает там только настройки вида -c имя=значение.");
        }
    }
}

} // namespace arsenal::data::pg
