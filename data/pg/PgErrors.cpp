/*
 * Turns a failed libpq result into a StatementError with a Russian sentence and a kind the program
 * can act on. DescribeRefusal reads the SQLSTATE and the diagnostic fields, picks the sentence by
 * exact code first and by the code's two-character class after that, and copies the raw fields
 * into the error beside it. NameAt supplies the word the server points at, cut from the
 * statement's own text, for refusals that come with a position but no name.
 */
#include "data/pg/PgErrors.h"

#include "data/Messages.h"

#include <cstdlib>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;

using messages::Quoted;

// libpq gives a null pointer for a field the server did not send; here it becomes an empty string,
// so callers test with empty().
std::string Field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? v : "";
}

// Bytes from 0x80 up belong to multibyte UTF-8 letters, so a Cyrillic name is taken whole without
// decoding it.
bool IsNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

} // namespace

// In "SELECT * FROM chop" position 15 is the c of chop, and the result is "chop". A position below
// 1 or past the end gives an empty name, as does a place where no name starts, such as an
// operator.
std::string NameAt(const std::string& sql, int position) {
    if (position < 1) {
        return "";
    }
    // Characters, not bytes: step over UTF-8 continuation bytes.
    size_t i = 0;
    // The server counts characters while sql is indexed in bytes. Each pass skips one lead byte
    // and its continuation bytes, so a two-byte Cyrillic letter moves i by 2 and chars by 1.
    for (int chars = 1; i < sql.size() && chars < position; ++chars) {
        ++i;
        while (i < sql.size() && (static_cast<unsigned char>(sql[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    if (i >= sql.size()) {
        return "";
    }
    // Inside quotes a doubled quote stands for one: "a""b" gives a"b. A quote that is never closed
    // gives an empty name rather than the rest of the statement.
    if (sql[i] == '"') {
        std::string name;
        for (size_t j = i + 1; j < sql.size(); ++j) {
            if (sql[j] == '"') {
                if (j + 1 < sql.size() && sql[j + 1] == '"') {
                    name += '"';
                    ++j;
                    continue;
                }
                return name;
            }
            name += sql[j];
        }
        return "";
    }
    size_t end = i;
    while (end < sql.size() && IsNameByte(static_cast<unsigned char>(sql[end]))) {
        ++end;
    }
    return sql.substr(i, end - i);
}

// The order of the branches matters: exact codes such as 23505, 22001 or 42P01 must stand before
// the tests of their classes 23, 22 and 42, which would otherwise take them with a vaguer
// sentence. Fields the server left out are empty, and several sentences drop the words around
// them.
StatementError DescribeRefusal(const PGresult* r, const std::string& sql, const PgLink& link, const std::string& user) {
    const std::string state = Field(r, PG_DIAG_SQLSTATE);
    const std::string server = Quoted(link.ServerName());
    const std::string column = Field(r, PG_DIAG_COLUMN_NAME);
    const std::string constraint = Field(r, PG_DIAG_CONSTRAINT_NAME);
    const std::string table = Field(r, PG_DIAG_TABLE_NAME);
    // A missing position becomes 0 here, for which NameAt returns an empty name.
    const int position = std::atoi(Field(r, PG_DIAG_STATEMENT_POSITION).c_str());
    const std::string near = NameAt(sql, position);
    const std::string cls = state.substr(0, 2);

    Kind kind = Kind::Other;
    std::string message;
    if (state == "P0001") {
        // RAISE EXCEPTION in a trigger or function: the DBA's own sentence for the clerk.
        kind = Kind::Constraint;
        const std::string detail = Field(r, PG_DIAG_MESSAGE_DETAIL);
        message = Field(r, PG_DIAG_MESSAGE_PRIMARY) + (detail.empty() ? "" : " " + detail);
    } else if (state == "42501") {
        kind = Kind::ReadOnly;
        message = "У пользователя " + Quoted(user) + " нет права на это действие на сервере " + server + ".";
    } else if (state == "25006") {
        kind = Kind::ReadOnly;
        message =
            "Сервер " + server + " сейчас только читает данные (это резервный сервер): изменять их на нём нельзя.";
    } else if (state == "23502") {
        kind = Kind::Constraint;
        message =
            "Поле " + Quoted(column) + (table.empty() ? "" : " таблицы " + Quoted(table)) + " должно быть заполнено.";
    } else if (state == "23505") {
        kind = Kind::Constraint;
        message = "Такое значение уже есть в другой строке" + (table.empty() ? "" : " таблицы " + Quoted(table)) +
                  " (ограничение " + Quoted(constraint) + ").";
    } else if (state == "23503") {
        kind = Kind::Constraint;
        message = "Нарушена связь между таблицами (ограничение " + Quoted(constraint) + ").";
    } else if (state == "23514") {
        kind = Kind::Constraint;
        message = "Строка не прошла проверку " + Quoted(constraint) +
                  (table.empty() ? "" : " таблицы " + Quoted(table)) + ".";
    } else if (cls == "23") {
        // The rest of class 23, for example an exclusion constraint (23P01), still counts as a
        // broken constraint.
        kind = Kind::Constraint;
        message =
            "Сервер " + server + " отказался сохранить значения: они нарушают ограничение " + Quoted(constraint) + ".";
    } else if (state == "40001" || state == "40P01" || state == "55P03" || state == "55006") {
        kind = Kind::Busy;
        message = "Сервер " + server +
                  " не выполнил действие, потому что те же строки в это время меняли другие пользователи. "
                  "Повторите его.";
    } else if (state == "57014") {
        kind = Kind::Busy;
        message = "Сервер " + server + " не успел выполнить запрос за " + std::to_string(kStatementTimeoutMs / 1000) +
                  " секунд и отменил его.";
    } else if (cls == "53") {
        kind = Kind::Busy;
        message = "Серверу " + server + " не хватает ресурсов (памяти, места на диске или подключений).";
    } else if (state == "42P01") {
        kind = Kind::Missing;
        message = "В базе данных " + Quoted(link.DatabaseName()) + " на сервере " + server + " нет таблицы " +
                  Quoted(near) + ".";
    } else if (state == "42703") {
        kind = Kind::Missing;
        message = "В базе данных " + Quoted(link.DatabaseName()) + " на сервере " + server + " нет поля " +
                  Quoted(near) + ".";
    } else if (state == "42883") {
        // The position may point at an operator, which NameAt does not read as a name; the
        // sentence then leaves it out.
        kind = Kind::Missing;
        message = "Сервер " + server + " не знает функции или операции" + (near.empty() ? "" : " " + Quoted(near)) +
                  " с такими значениями.";
    } else if (state == "3D000") {
        kind = Kind::Missing;
        message = "На сервере " + server + " нет базы данных " + Quoted(link.DatabaseName()) + ".";
    } else if (state == "22001") {
        message = "Значение длиннее, чем позволяет поле" + (column.empty() ? "" : " " + Quoted(column)) + ".";
    } else if (cls == "22") {
        message = "Значение не подходит для поля" + (column.empty() ? "" : " " + Quoted(column)) + " (код ошибки " +
                  state + ").";
    } else if (cls == "42") {
        message = "Сервер " + server + " не смог выполнить запрос: в его тексте ошибка" +
                  (near.empty() ? "" : " рядом с " + Quoted(near)) + " (код ошибки " + state + ").";
    } else {
        // A result without any SQLSTATE ends here too, since an empty state matches no code and no
        // class.
        message =
            "Сервер " + server + " не выполнил запрос (код ошибки " + (state.empty() ? "неизвестен" : state) + ").";
    }
    // The raw fields travel with the sentence, so a caller can find the column or constraint
    // without parsing Russian text.
    StatementError error(message, kind, state);
    error.column = column;
    error.constraint = constraint;
    error.table = table;
    error.position = position;
    return error;
}

} // namespace arsenal::data::pg
