/*
 * Stops decimals that SQLite would round without complaint, and turns the engine's constraint
 * errors into messages that name the table and, where possible, the field. CheckDecimalsKept runs
 * before the write; ExplainRefusal runs after it has failed and chooses a message by the extended
 * error code. The engine's code does not say which value was at fault, so the helpers look for it
 * in the refused row and by querying the table. By then Write has unwound and its transaction is
 * rolled back, so the queries see the table without the refused row. A helper that finds no
 * culprit leaves a general message.
 */
#include "data/sqlite/WriteRefusal.h"

#include "core/Names.h"
#include "data/ExactDecimal.h"
#include "data/Messages.h"
#include "data/ValueFormat.h"
#include "data/sqlite/Sqlite.h"

#include <algorithm>

namespace arsenal::data::sqlite {

namespace {

// SQLite's own promise for the text of a number it turns into a double.
constexpr int kDigitsKept = 15;

// The decimal comes back as it went in: an integer SQLite keeps as one (64 bits), or no more
// digits than a double holds, within a double's range.
bool KeptExactly(const DecimalText& d) {
    // Digit strings of equal length compare as numbers do, so no conversion that might overflow is
    // needed. 9223372036854775807 is kept; 9223372036854775808 fits only with a minus sign, and
    // without one goes on to the test below, where its 19 significant digits fail.
    if (d.fractionDigits == 0 && d.integerDigits <= 19) {
        const std::string digits = d.text.substr(d.text[0] == '-' ? 1 : 0);
        const std::string limit = d.text[0] == '-' ? "9223372036854775808" : "9223372036854775807";
        if (digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit)) {
            return true;
        }
    }
    // 12.5 passes; 0.1234567890123456 has 16 significant digits and does not. The limit of 300
    // stays inside a double's range of about 1.8e308.
    return d.significantDigits <= kDigitsKept && d.integerDigits <= 300 && d.fractionDigits <= 300;
}

// Fields {0, 2} named Series and Number give "Series", "Number", each in its quotes.
std::string QuotedNames(const TableShape& shape, const std::vector<int>& fields) {
    std::string out;
    for (int f : fields) {
        out += (out.empty() ? "\"" : ", \"") + shape.fields[static_cast<size_t>(f)].name + "\"";
    }
    return out;
}

// The first required field the row would leave empty; -1 when none can be named.
int MissingRequired(const RefusedWrite& w) {
    for (size_t i = 0; i < w.shape.fields.size(); ++i) {
        if (!w.shape.fields[i].required) {
            continue;
        }
        // An assigned field is judged by its value, even if it has a default, because an explicit
        // NULL does not bring the default in. An unassigned one can be empty only on insert; an
        // update leaves the stored value alone.
        const bool empty = w.assigned[i] ? w.row[i].IsNull() : w.kind == WriteKind::Insert && !w.shape.hasDefault[i];
        if (empty) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first set of unique fields whose values in the row another row of the table already has;
// nullptr when none can be named.
const std::vector<int>* Duplicated(sqlite3* db, const std::string& path, const RefusedWrite& w) {
    // A set is worth a query only if all its values are known and the write assigned at least one
    // of them: an update that touches none of its fields cannot have caused the clash. On update
    // the unassigned values come from the row as it was read.
    for (const std::vector<int>& set : w.shape.unique) {
        bool known = true;
        bool written = false;
        std::string where;
        for (size_t i = 0; i < set.size(); ++i) {
            const size_t f = static_cast<size_t>(set[i]);
            // A value left to the table's default is not known here; NULLs never collide.
            known = known && (w.assigned[f] || w.kind != WriteKind::Insert) && !w.row[f].IsNull();
            written = written || w.assigned[f];
            where += (i ? " AND " : "") + QuoteName(w.shape.fields[f].name) + " = ?" + std::to_string(i + 1);
        }
        if (!known || !written) {
            continue;
        }
        int next = static_cast<int>(set.size()) + 1;
        // An updated row is still in the table under its old key and may match its own new values,
        // so it is excluded. With two unique fields and a rowid key the condition is a = ?1 AND b
        // = ?2 AND NOT (rowid = ?3), names quoted; next is 3. An insert has no own key.
        if (w.own) {
            std::string own;
            for (size_t k = 0; k < w.shape.key.size(); ++k) {
                own += (k ? " AND " : "") + QuoteName(w.shape.key[k]) + " = ?" + std::to_string(next + k);
            }
            where += " AND NOT (" + own + ")";
        }
        Statement s(db, "SELECT 1 FROM " + QuoteName(w.table) + " WHERE " + where + " LIMIT 1", path);
        for (size_t i = 0; i < set.size(); ++i) {
            s.Bind(static_cast<int>(i + 1), w.row[static_cast<size_t>(set[i])]);
        }
        if (w.own) {
            for (size_t k = 0; k < w.shape.key.size() && k < w.own->parts.size(); ++k) {
                s.Bind(next + static_cast<int>(k), w.own->parts[k]);
            }
        }
        if (s.Step()) {
            return &set;
        }
    }
    return nullptr;
}

// The first value of the row that refers to no row of the table its declared reference names,
// said as the field's own check says it; empty when none can be named.
std::string MissingReferenceMessage(sqlite3* db, const std::string& path, const RefusedWrite& w) {
    // Repeats the engine's check one reference at a time and stops at the first value without a
    // parent row.
    for (const DeclaredReference& reference : ReadForeignKeys(db, path, w.table)) {
        const std::string& from = reference.field;
        const std::string& parent = reference.table;
        const std::string& to = reference.key;
        const auto field = std::find_if(w.shape.fields.begin(), w.shape.fields.end(),
                                        [&](const FieldDef& f) { return SameName(f.name, from); });
        // Without a known parent column there is nothing to query, and a reference from a column
        // that is not a field has no value in the row.
        if (to.empty() || field == w.shape.fields.end()) {
            continue;
        }
        const size_t i = static_cast<size_t>(field - w.shape.fields.begin());
        // A NULL satisfies a foreign key, and a value the insert left out is not known here.
        if (w.row[i].IsNull() || (w.kind == WriteKind::Insert && !w.assigned[i])) {
            continue;
        }
        Statement there(db, "SELECT 1 FROM " + QuoteName(parent) + " WHERE " + QuoteName(to) + " = ?1 LIMIT 1", path);
        there.Bind(1, w.row[i]);
        if (!there.Step()) {
            return messages::NoReferencedRow(DisplayText(field->type, w.row[i]), field->name, parent, to);
        }
    }
    return {};
}

std::string RequiredMessage(const RefusedWrite& w) {
    int f = MissingRequired(w);
    if (f < 0) {
        return "Одно из обязательных полей таблицы \"" + w.table + "\" не заполнено.";
    }
    return "Поле \"" + w.shape.fields[static_cast<size_t>(f)].name + "\" таблицы \"" + w.table +
           "\" должно быть заполнено.";
}

// No set is found when, for example, the clash is in a partial index or one over an expression,
// which ReadTableShape does not list, or involves a default value.
std::string UniqueMessage(sqlite3* db, const std::string& path, const RefusedWrite& w) {
    const std::vector<int>* set = Duplicated(db, path, w);
    if (!set) {
        return "Строка повторяет значение, которое в таблице \"" + w.table + "\" должно быть единственным.";
    }
    if (set->size() == 1) {
        return "Значение поля " + QuotedNames(w.shape, *set) + " уже есть в другой строке таблицы \"" + w.table + "\".";
    }
    return "Сочетание значений полей " + QuotedNames(w.shape, *set) + " уже есть в другой строке таблицы \"" + w.table +
           "\".";
}

} // namespace

// Has to run before the write, since SQLite stores the rounded number and reports no error. Fields
// the write does not assign are skipped, as are values that are not text or that ParseDecimal does
// not accept.
void CheckDecimalsKept(const std::string& path, const RefusedWrite& write) {
    for (size_t i = 0; i < write.shape.fields.size(); ++i) {
        const Value& v = write.row[i];
        if (!write.assigned[i] || write.shape.fields[i].type != ftFMTBcd || v.kind != Value::Text) {
            continue;
        }
        const std::optional<DecimalText> d = ParseDecimal(v.text);
        if (d && !KeptExactly(*d)) {
            throw EDatabaseError("Число " + messages::Quoted(v.text) + " поля " +
                                     messages::Quoted(write.shape.fields[i].name) + " таблицы " +
                                     messages::Quoted(write.table) + " нельзя сохранить в файле " +
                                     messages::Quoted(path) + " точно: файл хранит такие числа не больше чем с " +
                                     std::to_string(kDigitsKept) +
                                     " значащими цифрами, и лишние цифры были бы потеряны. Строка не сохранена.",
                                 EDatabaseError::Kind::Constraint);
        }
    }
}

// Returns the error for the caller to throw. It may query the database, so it is called once the
// failed statement and its transaction have ended.
EDatabaseError ExplainRefusal(sqlite3* db, const std::string& path, const EDatabaseError& error,
                              const RefusedWrite& write) {
    // Other failures, such as a busy file, have nothing to do with the row's values.
    if (error.GetKind() != EDatabaseError::Kind::Constraint) {
        return error;
    }
    std::string message;
    switch (error.ExtendedCode()) {
    case SQLITE_CONSTRAINT_NOTNULL:
        message = RequiredMessage(write);
        break;
    case SQLITE_CONSTRAINT_UNIQUE:
    // A repeated INTEGER PRIMARY KEY is reported with this code and other unique indexes with the
    // one above; shape.unique holds both kinds, so one search serves.
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        message = UniqueMessage(db, path, write);
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        // A delete is refused because of rows that refer to this one, so its own references are
        // not searched. An update can fail either way, hence the wording that names both causes.
        message = write.kind == WriteKind::Delete ? std::string() : MissingReferenceMessage(db, path, write);
        if (message.empty()) {
            message =
                write.kind == WriteKind::Delete
                    ? "Строку таблицы \"" + write.table + "\" нельзя удалить: на неё ссылаются строки другой таблицы."
                    : "Строка таблицы \"" + write.table +
                          "\" ссылается на запись, которой нет в связанной таблице, или на неё ссылаются другие "
                          "строки.";
        }
        break;
    case SQLITE_CONSTRAINT_CHECK:
        message = "Строка не прошла проверку, заданную в таблице \"" + write.table + "\".";
        break;
    // Raised by STRICT tables, which reject a value that cannot be converted to the declared type.
    case SQLITE_CONSTRAINT_DATATYPE:
        message =
            "Значение одного из полей не подходит к типу, объявленному для него в таблице \"" + write.table + "\".";
        break;
    default:
        // A trigger's RAISE and the like: the engine's message is the table author's own.
        return error;
    }
    // The engine's codes go along with the new text, so callers can still tell the constraints
    // apart.
    return EDatabaseError(message, EDatabaseError::Kind::Constraint, error.Code(), error.ExtendedCode());
}

} // namespace arsenal::data::sqlite
