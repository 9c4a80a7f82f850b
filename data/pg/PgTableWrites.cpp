// The writes of PgTableStore: one row each, in one transaction, and what a write whose answer
// was lost leaves in doubt until the server has said whether it is stored.

#include "data/pg/PgTableStore.h"

#include "core/Text.h"
#include "data/Messages.h"
#include "data/RowConflict.h"
#include "data/pg/PgDialect.h"
#include "data/pg/PgWriteRefusal.h"
#include "data/pg/StatementText.h"

#include <cstdlib>

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

// What a write returns after its key: its transaction's number, and when the server started, so
// that a later look at the row can tell this transaction's work from another's that a promoted
// standby or a restarted server numbered the same.
const char* const kWriteMark = ", txid_current()::text, pg_postmaster_start_time()::text";

} // namespace

bool PgTableStore::Holds(const RowKey& key, const Row& values, const std::vector<bool>& compared) {
    Bound b;
    const std::string where = KeyCompare("=", key, b) + SameAs(values, compared, b);
    b.sql = "SELECT 1 FROM " + quoted_ + " WHERE " + where;
    return Db().Exec(b.sql, b.params).RowCount() > 0;
}

void PgTableStore::RollBack() {
    try {
        if (Db().InTransaction()) {
            Db().ExecOnce("ROLLBACK");
        }
    } catch (const EDatabaseError&) {
        // A broken connection has ended the transaction with itself.
    }
}

RowKey PgTableStore::Insert(const Row& values, const std::vector<bool>& assigned) {
    CheckWritable();
    if (insertInDoubt_) {
        // The row posted again after its commit's answer was lost: stored if the row under its key
        // is the one it wrote. Until the server has said so (this throws while it cannot be
        // reached) the doubt stays.
        if (!insertInDoubt_->stored) {
            insertInDoubt_->stored = Inserted(*insertInDoubt_);
        }
        if (*insertInDoubt_->stored) {
            const RowKey key = Retyped(*insertInDoubt_, values, assigned);
            insertInDoubt_.reset();
            return key;
        }
        insertInDoubt_.reset();
    }
    Bound b;
    std::vector<std::string> columns;
    std::vector<std::string> marks;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            columns.push_back(QuoteName(shape_.fields[i].name));
            marks.push_back(Written(i, values[i], b));
        }
    }
    b.sql = PgSql().InsertReturningKey(quoted_, columns, marks, keyList_ + kWriteMark);
    const WrittenRow written{shape_.fields, values, &assigned, &shape_.types};
    const Result r = BeginWrite(b, WriteKind::Insert, written);
    // No row back: a trigger put the row elsewhere or dropped it, and its key is not known.
    const bool returned = r.RowCount() > 0;
    const RowKey key = returned ? KeyOf(r, 0) : RowKey{};
    const int mark = static_cast<int>(shape_.key.size());
    CommitWrite(WriteKind::Insert, written, insertInDoubt_,
                InDoubt{key,
                        values,
                        assigned,
                        returned ? r.Text(0, mark) : "",
                        returned ? r.Text(0, mark + 1) : "",
                        {},
                        std::nullopt});
    return key;
}

bool PgTableStore::Inserted(const InDoubt& doubt) {
    if (doubt.key.parts.size() != shape_.key.size()) {
        return false;
    }
    if (Holds(doubt.key, doubt.values, doubt.assigned)) {
        return true;
    }
    // Another clerk may have changed the row since it was stored: its transaction tells, on the
    // server that gave the number. A standby promoted since, or a server restarted, may have given
    // the same number and the same key to another clerk's row, so there only the values count.
    const std::int64_t number = std::strtoll(doubt.transaction.c_str(), nullptr, 10);
    Bound b;
    b.sql = "SELECT 1 FROM " + quoted_ + " WHERE " + KeyCompare("=", doubt.key, b) +
            " AND xmin::text = " + b.Bind(Param(std::to_string(number & 0xFFFFFFFFLL))) +
            " AND pg_postmaster_start_time()::text = " + b.Bind(Param(doubt.started));
    return Db().Exec(b.sql, b.params).RowCount() > 0;
}

Result PgTableStore::BeginWrite(const Bound& b, WriteKind kind, const WrittenRow& written) {
    for (int attempt = 0;; ++attempt) {
        try {
            return Db().BeginWith(b.sql, b.params);
        } catch (const StatementError& e) {
            RollBack();
            // Prepared before a column changed its type: prepared again (PgConnection), once.
            if (e.SqlState() == "0A000" && attempt == 0) {
                continue;
            }
            throw ExplainPgRefusal(*connection_, table_, e, kind, &written);
        } catch (...) {
            // Broken before the commit was sent: nothing was stored.
            RollBack();
            throw;
        }
    }
}

void PgTableStore::CommitWrite(WriteKind kind, const WrittenRow& written, std::optional<InDoubt>& slot, InDoubt doubt) {
    try {
        Db().ExecOnce("COMMIT");
    } catch (const StatementError& e) {
        throw ExplainPgRefusal(*connection_, table_, e, kind, &written);
    } catch (const EDatabaseError& e) {
        if (e.GetKind() != EDatabaseError::Kind::Connection) {
            throw;
        }
        slot = std::move(doubt);
        throw InDoubtError();
    }
}

RowKey PgTableStore::Retyped(const InDoubt& doubt, const Row& values, const std::vector<bool>& assigned) {
    std::vector<bool> changed(values.size(), false);
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i) {
        changed[i] = assigned[i] && !(doubt.assigned[i] && doubt.values[i] == values[i]);
        any = any || changed[i];
    }
    if (!any) {
        return doubt.key;
    }
    // Typed again before this post: the stored row is brought to what the clerk typed last.
    std::optional<Row> stored = std::move(Rows({doubt.key}).at(0));
    if (!stored) {
        throw RowConflictError(table_.name, connection_->Where(), RowWrite::Update, true);
    }
    return Update(doubt.key, *stored, values, changed);
}

EDatabaseError PgTableStore::NotWritten(const RowKey& key, const Row& base, const std::vector<bool>& compared,
                                        RowWrite write) {
    if (!Exists(key)) {
        return RowConflictError(table_.name, connection_->Where(), write, true);
    }
    if (!Holds(key, base, compared)) {
        return RowConflictError(table_.name, connection_->Where(), write, false);
    }
    // The row is as it was read, and still nothing was written: the server's rules kept it.
    const std::string t = Quoted(table_.name);
    const bool update = write == RowWrite::Update;
    if (Db().Exec("SELECT row_security_active($1::oid)", {table_.oid}).Bool(0, 0)) {
        return EDatabaseError("У пользователя " + Quoted(Db().User()) + " нет права " +
                                  (update ? "изменять" : "удалять") + " эту строку таблицы " + t + " " +
                                  connection_->Where() +
                                  ": сервер позволяет ему менять не все строки таблицы (так настроен доступ к "
                                  "строкам). Отмените изменения.",
                              EDatabaseError::Kind::ReadOnly, 0, 0, "42501");
    }
    return EDatabaseError("Сервер не " + std::string(update ? "изменил" : "удалил") + " строку таблицы " + t + " " +
                              connection_->Where() + ": это отменил триггер таблицы. Отмените изменения.",
                          EDatabaseError::Kind::Constraint);
}

RowKey PgTableStore::Update(const RowKey& key, const Row& original, const Row& values,
                            const std::vector<bool>& assigned) {
    CheckWritable();
    if (key.parts.size() != shape_.key.size()) {
        throw RowConflictError(table_.name, connection_->Where(), RowWrite::Update, true);
    }
    // The fields compared with what the row held: the key and those this post changes, so that
    // another clerk's change to another field of the row is no conflict.
    Row base = original;
    if (updateInDoubt_ && updateInDoubt_->key == key) {
        // An update of this row whose commit's answer was lost: when it was stored, this post goes
        // on from there, and so does every post after it until one is written or refused (the
        // row the clerk edits is still the one read before it). Until the server has said so the
        // doubt stays.
        if (!updateInDoubt_->stored) {
            updateInDoubt_->stored = Committed(*updateInDoubt_);
        }
        const bool stored = *updateInDoubt_->stored;
        base = stored ? updateInDoubt_->values : updateInDoubt_->base;
        bool again = stored;
        for (size_t i = 0; again && i < base.size(); ++i) {
            again = !assigned[i] || values[i] == base[i];
        }
        if (again) {
            updateInDoubt_.reset();
            return key;
        }
    }
    Bound b;
    std::string sets;
    Row target = base;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            sets += (sets.empty() ? "" : ", ") + QuoteName(shape_.fields[i].name) + " = " + Written(i, values[i], b);
            target[i] = values[i];
        }
    }
    if (sets.empty()) {
        return key;
    }
    const std::string where = KeyCompare("=", key, b) + SameAs(base, assigned, b);
    // The transaction's number comes back before the commit that may be lost: what tells, when it
    // is, whether this update was stored (and not another clerk's that wrote the same values).
    b.sql = "UPDATE " + quoted_ + " SET " + sets + " WHERE " + where + " RETURNING " + keyList_ + kWriteMark;
    const WrittenRow written{shape_.fields, target, &assigned, &shape_.types};
    try {
        const Result r = BeginWrite(b, WriteKind::Update, written);
        if (r.RowCount() == 0) {
            RollBack();
            throw NotWritten(key, base, assigned, RowWrite::Update);
        }
        const int mark = static_cast<int>(shape_.key.size());
        // A lost answer puts this update in doubt in place of the one it went on from.
        CommitWrite(WriteKind::Update, written, updateInDoubt_,
                    InDoubt{key, target, assigned, r.Text(0, mark), r.Text(0, mark + 1), base, std::nullopt});
        if (updateInDoubt_ && updateInDoubt_->key == key) {
            updateInDoubt_.reset();
        }
        return KeyOf(r, 0);
    } catch (const EDatabaseError& e) {
        // Refused: the clerk goes on from the row as it is stored now, not from the doubt.
        if (e.GetKind() != EDatabaseError::Kind::Connection && updateInDoubt_ && updateInDoubt_->key == key) {
            updateInDoubt_.reset();
        }
        throw;
    }
}

bool PgTableStore::Committed(const InDoubt& doubt) {
    if (!Holds(doubt.key, doubt.values, doubt.assigned)) {
        return false;
    }
    // The row holds what the update wrote: its own transaction wrote it, or committed and another
    // changed only other fields since; not when another clerk wrote the same values meanwhile.
    const std::int64_t number = std::strtoll(doubt.transaction.c_str(), nullptr, 10);
    Bound b;
    b.sql = "SELECT 1 FROM " + quoted_ + " WHERE " + KeyCompare("=", doubt.key, b) +
            " AND xmin::text = " + b.Bind(Param(std::to_string(number & 0xFFFFFFFFLL)));
    if (Db().Exec(b.sql, b.params).RowCount() > 0) {
        return true;
    }
    try {
        Result r = Db().Exec("SELECT txid_status($1::bigint)", {doubt.transaction});
        return !r.IsNull(0, 0) && r.Text(0, 0) == "committed";
    } catch (const StatementError&) {
        // A number the server has not reached: a primary that went away before it had it.
        return false;
    }
}

EDatabaseError PgTableStore::InDoubtError() {
    return EDatabaseError("Связь с сервером \"" + Db().Link().ServerName() + "\" прервалась, когда строка таблицы \"" +
                              table_.name +
                              "\" сохранялась, и неизвестно, успел ли сервер её записать. Сохраните строку ещё раз: "
                              "программа проверит, есть ли она на сервере, и не запишет её дважды.",
                          EDatabaseError::Kind::Connection);
}

void PgTableStore::Delete(const RowKey& key, const Row& original) {
    CheckWritable();
    if (key.parts.size() != shape_.key.size()) {
        throw RowConflictError(table_.name, connection_->Where(), RowWrite::Delete, true);
    }
    const bool retried = deleteInDoubt_ && *deleteInDoubt_ == key;
    deleteInDoubt_.reset();
    // A delete compares the whole row: the clerk deletes the row as it was seen.
    const std::vector<bool> all(shape_.fields.size(), true);
    Bound b;
    const std::string where = KeyCompare("=", key, b) + SameAs(original, all, b);
    b.sql = "DELETE FROM " + quoted_ + " WHERE " + where + " RETURNING " + keyList_;
    try {
        Result r = Db().Exec(b.sql, b.params);
        if (r.RowCount() == 0) {
            // The delete whose answer was lost did its work.
            if (retried && !Exists(key)) {
                return;
            }
            throw NotWritten(key, original, all, RowWrite::Delete);
        }
    } catch (const StatementError& e) {
        throw ExplainPgRefusal(*connection_, table_, e, WriteKind::Delete);
    } catch (const EDatabaseError& e) {
        if (e.GetKind() == EDatabaseError::Kind::Connection) {
            deleteInDoubt_ = key;
        }
        throw;
    }
}

} // namespace arsenal::data::pg
