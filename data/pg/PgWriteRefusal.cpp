/*
 * Turns a refused write into a sentence about the table and the action, chosen by the SQLSTATE the
 * server gave. ExplainPgRefusal picks the case and hands the harder ones to helpers that ask the
 * same connection for more: the columns of a unique constraint, the field of a reference, the
 * role's rights, or which value fails a cast. Those questions come after the write has already
 * failed, so a helper that gets no usable answer falls back to a vaguer sentence. The SQLSTATE and
 * the error's kind are carried into the new error.
 */
#include "data/pg/PgWriteRefusal.h"

#include "data/Messages.h"
#include "data/ValueFormat.h"
#include "data/pg/Bound.h"

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;

using messages::Quoted;

// Three wordings: no columns known, one column, or several, where it is the combination that
// repeats and not any single value.
std::string UniqueMessage(PgDatabase& connection, const PgTable& table, const StatementError& error) {
    std::vector<std::string> columns;
    try {
        columns = connection.Names().UniqueColumns(table.oid, error.constraint);
    } catch (const EDatabaseError&) {
        // The columns only make the sentence more precise.
    }
    const std::string t = Quoted(table.name);
    if (columns.empty()) {
        return "Строка повторяет значение, которое в таблице " + t + " должно быть единственным.";
    }
    std::string names;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ", ") + Quoted(c);
    }
    if (columns.size() == 1) {
        return "Значение поля " + names + " уже есть в другой строке таблицы " + t + ".";
    }
    return "Сочетание значений полей " + names + " уже есть в другой строке таблицы " + t + ".";
}

// The value the row would have given the field the constraint's reference is of, as the field's
// own check names it; empty when that cannot be told.
std::string MissingReference(PgDatabase& connection, const PgTable& table, const StatementError& error,
                             const WrittenRow* written) {
    // Without the row there is no value to name, and without the constraint's name no reference to
    // look up.
    if (!written || error.constraint.empty()) {
        return {};
    }
    std::optional<DeclaredReference> reference;
    try {
        reference = connection.Names().ReferenceNamed(table, error.constraint);
    } catch (const EDatabaseError&) {
        return {}; // the names only make the sentence more precise
    }
    // An empty reference ends the loop at once. The values are indexed by the position of their
    // field, so both lists must run in the same order and values must be no shorter.
    for (size_t i = 0; reference && i < written->fields.size(); ++i) {
        if (written->fields[i].name == reference->field && !written->values[i].IsNull()) {
            return messages::NoReferencedRow(DisplayText(written->fields[i].type, written->values[i]), reference->field,
                                             reference->table, reference->key);
        }
    }
    return {};
}

std::string ReferenceMessage(PgDatabase& connection, const PgTable& table, const StatementError& error, WriteKind kind,
                             const WrittenRow* written) {
    const std::string t = Quoted(table.name);
    // A deleted row refers to nothing any more, so a reference can refuse it only from the other
    // side.
    if (kind == WriteKind::Delete) {
        return "Строку таблицы " + t + " нельзя удалить: на неё ссылаются строки другой таблицы.";
    }
    // The server names the table that holds the reference. When that is another table, the changed
    // row is the one referred to; otherwise the row's own reference found no match.
    if (!error.table.empty() && error.table != table.name) {
        return "Строку таблицы " + t + " нельзя так изменить: на неё ссылаются строки таблицы " + Quoted(error.table) +
               ".";
    }
    const std::string missing = MissingReference(connection, table, error, written);
    return missing.empty() ? "Строка таблицы " + t + " ссылается на запись, которой нет в связанной таблице." : missing;
}

std::string RightsMessage(PgDatabase& connection, const PgTable& table, WriteKind kind) {
    const char* const privilege = kind == WriteKind::Insert   ? "INSERT"
                                  : kind == WriteKind::Update ? "UPDATE"
                                                              : "DELETE";
    try {
        // SQLSTATE 42501 covers both a missing privilege and a row policy that refuses the row.
        // The policy is blamed when row security is active for this role and it holds the
        // privilege on at least one column; otherwise the sentence speaks of a missing right.
        Result r = connection.Db().Exec("SELECT row_security_active($1::oid), has_any_column_privilege($1::oid, $2)",
                                        {table.oid, std::string(privilege)});
        if (r.Bool(0, 0) && r.Bool(0, 1)) {
            // The right is there: a policy of the table's rows refused the row as it would be.
            return "Сервер не позволяет пользователю " + Quoted(connection.Db().User()) + " " +
                   (kind == WriteKind::Insert ? "добавить такую строку в таблицу " : "так изменить строку таблицы ") +
                   Quoted(table.name) + " " + connection.Where() +
                   ": так настроен доступ к строкам (политика безопасности строк таблицы).";
        }
    } catch (const EDatabaseError&) {
        // Only the sentence would be more precise.
    }
    const char* action = kind == WriteKind::Insert   ? "добавлять строки в таблицу "
                         : kind == WriteKind::Update ? "изменять строки таблицы "
                                                     : "удалять строки таблицы ";
    return "У пользователя " + Quoted(connection.Db().User()) + " нет права " + action + Quoted(table.name) + " " +
           connection.Where() + ".";
}

// The first value the write set that the server cannot take for its field, found by asking it to
// take each; empty when none can be named.
std::string UnfitValue(PgDatabase& connection, const PgTable& table, const WrittenRow& write,
                       const std::string& state) {
    // Both lists are needed: one tells which values the write sent, the other what to cast them
    // to.
    if (!write.assigned || !write.types) {
        return {};
    }
    for (size_t i = 0; i < write.fields.size(); ++i) {
        if (!(*write.assigned)[i] || write.values[i].IsNull() || i >= write.types->size()) {
            continue;
        }
        Bound b;
        // A cast's target cannot be a parameter, so the type's name goes into the SQL as text
        // while the value is bound.
        b.sql = "SELECT " + b.Bind(write.values[i]) + "::" + (*write.types)[i];
        try {
            connection.Db().ExecOnce(b.sql, b.params);
            continue;
        } catch (const StatementError& e) {
            // Class 22 is a data exception, which speaks of the value itself. Another state, such
            // as 25P02 in a failed transaction, says nothing about it and would come back for the
            // next values too, so the search ends.
            if (e.SqlState().rfind("22", 0) != 0) {
                return {};
            }
        }
        const std::string field = Quoted(write.fields[i].name);
        // The state is that of the write, not of this probe. For 22021 the bytes form no valid
        // text, so the sentence names the field without quoting the value.
        if (state == "22021") {
            return "Значение поля " + field + " таблицы " + Quoted(table.name) +
                   " содержит байты, которые не составляют текста в кодировке UTF-8: сервер его не принял (код "
                   "ошибки " +
                   state + ").";
        }
        return "Значение " + Quoted(DisplayText(write.fields[i].type, write.values[i])) + " не подходит для поля " +
               field + " таблицы " + Quoted(table.name) + ": поле хранит значения типа " + (*write.types)[i] +
               " (код ошибки " + state + ").";
    }
    // Each value tried was accepted by itself, as when a trigger or a computed column raised the
    // error; the caller then uses its general sentence.
    return {};
}

} // namespace

// A refusal with a state not handled here is returned with its own message. Without `written`, a
// value of the wrong kind and a missing reference get their general sentences.
EDatabaseError ExplainPgRefusal(PgDatabase& connection, const PgTable& table, const StatementError& error,
                                WriteKind kind, const WrittenRow* written) {
    const std::string& state = error.SqlState();
    std::string message;
    if (state == "23502") {
        message = "Поле " + Quoted(error.column) + " таблицы " + Quoted(table.name) + " должно быть заполнено.";
    } else if (state == "23505") {
        message = UniqueMessage(connection, table, error);
    } else if (state == "23503") {
        message = ReferenceMessage(connection, table, error, kind, written);
    } else if (state == "23514") {
        message = "Строка не прошла проверку " + Quoted(error.constraint) + ", заданную в таблице " +
                  Quoted(table.name) + ".";
    } else if (state == "42501") {
        // 22001, text too long for its type, is left out: an explicit cast to varchar(n) cuts the
        // text quietly, so the probe in UnfitValue could not find the value.
        message = RightsMessage(connection, table, kind);
    } else if (state.rfind("22", 0) == 0 && state != "22001") {
        message = written ? UnfitValue(connection, table, *written, state) : std::string();
        if (message.empty()) {
            message = "Значение одного из полей не подходит к типу, объявленному для него в таблице " +
                      Quoted(table.name) + " (код ошибки " + state + ").";
        }
    } else {
        return error;
    }
    // The kind and the state stay those of the server's error, so callers that branch on them see
    // no difference after the rewording.
    return EDatabaseError(message, error.GetKind(), 0, 0, state);
}

} // namespace arsenal::data::pg
