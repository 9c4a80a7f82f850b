/*
 * Drives a record cursor through a random walk of writes, searches, reorderings and changes made
 * behind its back, and compares it with what plain SQL returns from the same table. WalkTableSql
 * writes the script that creates and fills the table, and WalkCursor then walks over it with
 * choices drawn from a seed. Each step returns an empty string or a description of the first
 * difference, which ends the run and is reported with the latest history. How much a step may
 * demand depends on one flag: once an outside change is unseen, full comparisons wait until the
 * cursor is reloaded or reconfigured.
 */
#include "CursorWalk.h"

#include "data/DatabaseError.h"
#include "data/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace arsenal::test {

namespace {

using data::FieldCondition;
using data::OrderField;
using data::RowFilter;
using data::RowKey;
using data::RowOrder;
using data::Value;

// Stands for NULL wherever rows are compared as text. The rows that table_.rows returns must use
// the same marker, and no value the walk writes may equal it.
constexpr const char* kNull = "<null>";
const char* const kColumns[] = {"n", "t", "d"}; // fields 1 to 3; field 0 is the key
// Chosen to be awkward: an empty string beside NULL, pairs that differ only in case, a quote, and
// the LIKE wildcards _ and %, which a search has to take as plain characters.
const char* const kTexts[] = {"",  "a",  "A",  "ab", "Ab",  "b",   "ba",  "BA",
                              "c", "ёж", "Еж", "еЖ", "x_y", "x%y", "o'k", "a b"};
const char* const kDays[] = {"2024-01-31 08:00:00", "2024-02-01 08:00:00", "2024-02-01 20:00:00", "2023-12-31 23:59:59",
                             "2024-02-29 12:00:00"};
// What Contains finds: folded as the engines fold (case, ё as е).
const char* const kFound[] = {"a", "B", "_", "%", "'", "ё", "Е", " "};

// Doubles quotes, so o'k becomes 'o''k'. The NULL marker turns into the bare keyword, because in
// quotes it would be stored as text.
std::string Literal(const std::string& text) {
    if (text == kNull) {
        return "NULL";
    }
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

// Case and ё folded, for the Latin letters and the Cyrillic ones the walk writes.
std::string Fold(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // ASCII bytes stand alone. Other bytes are taken in pairs, as Cyrillic letters have two
        // bytes in UTF-8; a longer sequence would be cut apart here. Letters not listed below stay
        // as they are, so a new letter in kTexts that has upper and lower case needs its own
        // branch.
        if (c < 0x80) {
            out += static_cast<char>(std::tolower(c));
            continue;
        }
        const std::string pair = s.substr(i, 2);
        // Steps over the second byte of the pair; the loop's own increment steps over the first.
        ++i;
        if (pair == "Ё" || pair == "ё" || pair == "Е" || pair == "е") {
            out += "е";
        } else if (pair == "Ж" || pair == "ж") {
            out += "ж";
        } else {
            out += pair;
        }
    }
    return out;
}

// One row as the truth gives it: the key's text, then n, t, d.
using TextRow = std::vector<std::string>;

// Brings a cursor value to the form the truth query returns, so rows can be compared as strings. A
// real is written with the stream's default six significant digits.
std::string Text(const Value& v) {
    switch (v.kind) {
    case Value::Null:
        return kNull;
    case Value::Integer:
        return std::to_string(v.integer);
    case Value::Real: {
        std::ostringstream s;
        s << v.real;
        return s.str();
    }
    case Value::Text:
        return v.text;
    }
    return {};
}

std::string Describe(const TextRow& r) {
    std::string out;
    for (const std::string& v : r) {
        out += (out.empty() ? "(" : ", ") + v;
    }
    return out + ")";
}

// Holds the cursor together with its own copy of the filter and order, from which the expected
// rows are worked out. These copies must match what the cursor was last configured with, or the
// checks report false differences.
class Walk {
public:
    Walk(const WalkTable& table, std::uint64_t seed) : table_(table), rng_(seed) {
        cursor_ = data::OpenConnection(table_.path)->OpenTable("Walk");
        // An empty filter and order, matching the initial filter_ and order_.
        cursor_->Configure({}, {});
    }

    WalkOutcome Run(int steps) {
        // The freshly opened cursor is checked before anything is changed, and a difference here
        // means no step runs. This check is outside the try below, so a database error in it
        // reaches the caller as an exception.
        std::string fault = Check("the table opened");
        for (int step = 0; step < steps && fault.empty(); ++step) {
            // Set before the step runs, because Note numbers its history lines from it.
            outcome_.steps = step + 1;
            try {
                fault = Step();
            } catch (const EDatabaseError& e) {
                // An error that a step does not handle itself counts as a fault and ends the walk.
                fault = std::string("the engine refused: ") + e.what();
            }
            if (!fault.empty()) {
                fault = "step " + std::to_string(step + 1) + ": " + fault;
            }
        }
        if (!fault.empty()) {
            std::string trail;
            for (const std::string& s : history_) {
                trail += "\n  " + s;
            }
            outcome_.fault = fault + "\nafter:" + trail;
        }
        return outcome_;
    }

private:
    // Gives 0 to n - 1. n must not be 0, so callers test for an empty table or list first.
    size_t Pick(size_t n) { return static_cast<size_t>(rng_() % n); }
    bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }

    std::string KeyColumn() const { return table_.textKey ? "code" : "id"; }
    Value KeyValue(const std::string& text) const {
        return table_.textKey ? Value::FromText(text) : Value::FromInteger(std::stoll(text));
    }
    RowKey KeyOf(const std::string& text) const { return RowKey{{KeyValue(text)}}; }

    // One value in five is NULL and the rest come from short lists, so ties are frequent and the
    // key often has to decide the order. Field 1 gives "0" to "4".
    std::string RandomValue(int field) {
        if (Chance(20)) {
            return kNull;
        }
        switch (field) {
        case 1:
            return std::to_string(Pick(5));
        case 2:
            return kTexts[Pick(std::size(kTexts))];
        default:
            return kDays[Pick(std::size(kDays))];
        }
    }
    // Turns the walk's text into the type the cursor takes: a number for n, text for both t and d.
    Value AsValue(int field, const std::string& text) const {
        if (text == kNull) {
            return Value();
        }
        return field == 1 ? Value::FromInteger(std::stoll(text)) : Value::FromText(text);
    }
    // A key no row has had: codes spread over the order, ids below the engine's numbering.
    std::string NewKey() {
        // The counter only grows, so a key is not given twice, even after its row is deleted. The
        // third key might be "q3" in a text table and is "-3" in a numbered one. Text keys stay
        // clear of the first rows' codes, which begin at m100000, while fewer than 100000 have
        // been given.
        ++keys_;
        if (table_.textKey) {
            return std::string(1, static_cast<char>('a' + Pick(26))) + std::to_string(keys_);
        }
        return std::to_string(-keys_);
    }

    // Works out the filter independently of the cursor; a row must meet every condition. NULL
    // fails Contains and Equals, while IsEmpty accepts both NULL and an empty string. A
    // condition's field number indexes the row directly, with 0 as the key.
    bool Passes(const TextRow& r) const {
        for (const FieldCondition& c : filter_.conditions) {
            const std::string& v = r[static_cast<size_t>(c.field)];
            switch (c.test) {
            case FieldCondition::Contains:
                if (v == kNull || Fold(v).find(Fold(c.value.text)) == std::string::npos) {
                    return false;
                }
                break;
            case FieldCondition::Equals:
                if (v == kNull || v != Text(c.value)) {
                    return false;
                }
                break;
            case FieldCondition::IsEmpty:
                if (v != kNull && !v.empty()) {
                    return false;
                }
                break;
            }
        }
        return true;
    }

    // Every row of the table in the cursor's order, and those of them the cursor shows.
    std::vector<TextRow> Truth(std::vector<TextRow>* all = nullptr) {
        // The place of NULL is spelled out because engines differ in their default: SQLite puts it
        // first in ascending order, PostgreSQL last. The key always ends the list, so equal values
        // still have one definite order. Ordering by n descending gives "n DESC NULLS LAST, id".
        std::string order;
        for (const OrderField& f : order_) {
            const std::string column = f.field == 0 ? KeyColumn() : kColumns[f.field - 1];
            order += column + (f.descending ? " DESC NULLS LAST, " : " ASC NULLS FIRST, ");
        }
        // Brings the server's timestamps to the same text as kDays, so they compare equal to what
        // the cursor returns.
        const std::string d = table_.server ? "to_char(d, 'YYYY-MM-DD HH24:MI:SS')" : "d";
        WalkRows rows =
            table_.rows("SELECT " + KeyColumn() + ", n, t, " + d + " FROM \"Walk\" ORDER BY " + order + KeyColumn());
        std::vector<TextRow> shown;
        // The filter is applied here and not in the SQL, which lets the caller also get the rows
        // the cursor must not show. Rows are copied into shown because the full list may be moved
        // out afterwards.
        for (TextRow& r : rows) {
            if (Passes(r)) {
                shown.push_back(r);
            }
        }
        if (all) {
            *all = std::move(rows);
        }
        return shown;
    }

    // The 0-based position of a key in the given rows, or -1 when it is absent, the same value the
    // cursor uses for a row it does not show.
    static std::int64_t Index(const std::vector<TextRow>& rows, const std::string& key) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i][0] == key) {
                return static_cast<std::int64_t>(i);
            }
        }
        return -1;
    }

    TextRow CursorRow(std::int64_t pos) {
        const data::Row& row = cursor_->RowAt(pos);
        TextRow out;
        for (const Value& v : row) {
            out.push_back(Text(v));
        }
        return out;
    }

    // The count, every position's key and row in an order of visits, and the position of keys,
    // against the truth; the first difference, or empty.
    std::string Check(const std::string& what) {
        // Valid only while the cursor has seen every change, since it expects exact agreement. It
        // also leaves the caches filled in a random way for the next step.
        std::vector<TextRow> all;
        const std::vector<TextRow> shown = Truth(&all);
        const std::int64_t count = static_cast<std::int64_t>(shown.size());
        // Compared first, because the loops below ask the cursor for every position up to this
        // count.
        if (cursor_->RowCount() != count) {
            return what + ": the cursor counts " + std::to_string(cursor_->RowCount()) + " rows, the table has " +
                   std::to_string(count);
        }
        ++outcome_.checked;
        std::vector<std::int64_t> visits(static_cast<size_t>(count));
        for (std::int64_t p = 0; p < count; ++p) {
            visits[static_cast<size_t>(p)] = p;
        }
        // Forward, backward or shuffled, so that neighbouring keys and rows are reached from
        // either side and by jumps.
        const size_t how = Pick(3);
        if (how == 1) {
            std::reverse(visits.begin(), visits.end());
        } else if (how == 2) {
            std::shuffle(visits.begin(), visits.end(), rng_);
        }
        // Decides whether the first pass reads keys or rows. When true, pass 0 reads keys and pass
        // 1 rows; when false, the other way round. Either kind of read may thus meet caches the
        // other has not yet filled.
        const bool keysFirst = Chance(50);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::int64_t p : visits) {
                const TextRow& expected = shown[static_cast<size_t>(p)];
                if ((pass == 0) == keysFirst) {
                    const RowKey key = cursor_->KeyAt(p);
                    if (key != KeyOf(expected[0])) {
                        return what + ": position " + std::to_string(p) + " holds the key " +
                               (key.Empty() ? std::string("(none)") : Text(key.parts[0])) +
                               ", the table's row there is " + Describe(expected);
                    }
                } else if (const TextRow row = CursorRow(p); row != expected) {
                    return what + ": position " + std::to_string(p) + " shows " + Describe(row) + ", the table has " +
                           Describe(expected);
                }
            }
        }
        // The positions of some keys shown and of the rows not shown.
        for (int i = 0; i < 24 && count > 0; ++i) {
            const size_t p = Pick(shown.size());
            // The reverse lookup: from a key back to its position.
            const std::int64_t at = cursor_->PositionOf(KeyOf(shown[p][0]));
            if (at != static_cast<std::int64_t>(p)) {
                return what + ": the key " + shown[p][0] + " is said to be at " + std::to_string(at) +
                       ", the table has it at " + std::to_string(p);
            }
        }
        for (const TextRow& r : all) {
            // About one in ten of the filtered-out rows is looked up, and each must give -1.
            // Passes comes first, so without a filter nothing is drawn or looked up.
            if (!Passes(r) && Chance(10) && cursor_->PositionOf(KeyOf(r[0])) != -1) {
                return what + ": the row " + Describe(r) + ", which the filter leaves out, has a position";
            }
        }
        return {};
    }

    // After a post while another program's change may be unseen: the row stands where the cursor
    // says, and is shown (or not) as the filter says.
    std::string CheckPosted(const std::string& what, std::int64_t pos, const std::string& key) {
        // Weaker than Check: it follows only the row just written. Its position is not compared
        // with the table's, because unseen inserts and deletes may have shifted the numbering; it
        // is enough that the cursor finds the row where it said.
        std::vector<TextRow> all;
        Truth(&all);
        const std::int64_t at = Index(all, key);
        // A row missing from the table counts as not passing, so Index is tested before it is used
        // as a subscript.
        const bool passes = at >= 0 && Passes(all[static_cast<size_t>(at)]);
        if (pos < 0) {
            return passes ? what + ": the row passes the filter but is said to be not shown" : std::string();
        }
        if (!passes) {
            return what + ": the row is left out by the filter but is said to be at " + std::to_string(pos);
        }
        const RowKey held = cursor_->KeyAt(pos);
        if (held != KeyOf(key)) {
            return what + ": the row is said to be at " + std::to_string(pos) + ", which holds the key " +
                   (held.Empty() ? std::string("(none)") : Text(held.parts[0]));
        }
        if (CursorRow(pos) != all[static_cast<size_t>(at)]) {
            return what + ": at its position the row shows " + Describe(CursorRow(pos)) + ", the table has " +
                   Describe(all[static_cast<size_t>(at)]);
        }
        return {};
    }

    // After the cursor's own write: the whole truth while it has seen every change, else its row.
    std::string Posted(const std::string& what, std::int64_t pos, const std::string& key, bool deleted) {
        // Every successful write ends here. With no unseen changes, the whole table is compared
        // and then the returned position, where -1 is right for a row the filter hides. Otherwise
        // only the written row can be judged, and after a delete there is none left to judge.
        ++outcome_.posts;
        if (!unseen_) {
            std::string fault = Check(what);
            if (fault.empty() && !deleted) {
                const std::int64_t at = Index(Truth(), key);
                if (at != pos) {
                    fault = what + ": the row is said to be at " + std::to_string(pos) + ", the table has it at " +
                            std::to_string(at);
                }
            }
            return fault;
        }
        return deleted ? std::string() : CheckPosted(what, pos, key);
    }

    std::string Insert() {
        // Slot 0 is the key, then n, t and d. The assigned flags tell a field set to NULL from one
        // that was never set.
        data::Row values(4);
        std::vector<bool> assigned(4, false);
        std::string key;
        std::string what = "insert";
        // A key of its own for a text key, and now and then for a numbered one, before the others.
        if (table_.textKey || Chance(5)) {
            key = NewKey();
            values[0] = KeyValue(key);
            assigned[0] = true;
            what += " " + key;
        }
        for (int f = 1; f <= 3; ++f) {
            if (Chance(85)) {
                const std::string v = RandomValue(f);
                values[static_cast<size_t>(f)] = AsValue(f, v);
                assigned[static_cast<size_t>(f)] = true;
                what += std::string(" ") + kColumns[f - 1] + "=" + v;
            }
        }
        const std::int64_t pos = cursor_->Insert(values, assigned);
        if (!assigned[0]) {
            // The engine chose the id, so it is read back for the checks. The largest id is the
            // new one, because the ids the walk supplies itself are negative and the engine
            // numbers upwards.
            key = table_.rows("SELECT max(id) FROM \"Walk\"").at(0).at(0);
            what += " (id " + key + ")";
        }
        Note(what + " -> " + std::to_string(pos));
        return Posted(what, pos, key, false);
    }

    // The row at a random position, as the cursor reads it; nullopt when none is shown.
    std::optional<std::int64_t> Somewhere() {
        const std::int64_t count = cursor_->RowCount();
        if (count == 0) {
            return std::nullopt;
        }
        // Often near the ends and the chunks' edges, where the caches are patched.
        const std::int64_t edges[] = {0, count - 1, 511, 512, 255, 256, count / 2};
        // An edge beyond a small table is pulled back by the clamp: with 100 rows, 511 becomes 99.
        const std::int64_t p = Chance(30) ? edges[Pick(std::size(edges))] : static_cast<std::int64_t>(Pick(count));
        return std::clamp<std::int64_t>(p, 0, count - 1);
    }

    std::string Update() {
        const std::optional<std::int64_t> at = Somewhere();
        if (!at) {
            return {};
        }
        // Key and row are copied before the write, since original has to hold the values as they
        // were read.
        const RowKey key = cursor_->KeyAt(*at);
        const data::Row original = cursor_->RowAt(*at);
        if (key.Empty()) {
            // A position may have lost its row to the other program, which is acceptable while a
            // change is unseen. Otherwise a missing key is a fault.
            return unseen_ ? std::string() : "position " + std::to_string(*at) + " holds no key";
        }
        data::Row values = original;
        std::vector<bool> assigned(4, false);
        std::string what = "update " + Text(key.parts[0]) + " at " + std::to_string(*at);
        // Tracks the key the row will have after the update, which is the one to look for
        // afterwards if the key itself changes.
        std::string stored = Text(key.parts[0]);
        if (Chance(8)) {
            stored = NewKey();
            values[0] = KeyValue(stored);
            assigned[0] = true;
            what += " key=" + stored;
        }
        for (int f = 1; f <= 3; ++f) {
            // Each field has a 45 percent chance. If neither the key nor the first two fields were
            // picked, field 3 is forced, so an update always assigns something.
            if (Chance(45) || (f == 3 && std::none_of(assigned.begin(), assigned.end(), [](bool b) { return b; }))) {
                const std::string v = RandomValue(f);
                values[static_cast<size_t>(f)] = AsValue(f, v);
                assigned[static_cast<size_t>(f)] = true;
                what += std::string(" ") + kColumns[f - 1] + "=" + v;
            }
        }
        std::int64_t pos = -1;
        try {
            pos = cursor_->Update(key, original, values, assigned);
        } catch (const EDatabaseError& e) {
            // Refusing a changed row is correct only when another program has written since the
            // last refresh. In any other case the error goes on to Run and becomes a fault.
            if (unseen_ && e.GetKind() == EDatabaseError::Kind::RowChanged) {
                Note(what + ": refused, changed by the other program");
                ++outcome_.refused;
                return {};
            }
            throw;
        }
        Note(what + " -> " + std::to_string(pos));
        return Posted(what, pos, stored, false);
    }

    std::string Delete() {
        const std::optional<std::int64_t> at = Somewhere();
        if (!at) {
            return {};
        }
        const RowKey key = cursor_->KeyAt(*at);
        const data::Row original = cursor_->RowAt(*at);
        if (key.Empty()) {
            return unseen_ ? std::string() : "position " + std::to_string(*at) + " holds no key";
        }
        const std::string what = "delete " + Text(key.parts[0]) + " at " + std::to_string(*at);
        try {
            // As in Update, the row as it was read goes along with the key, and a RowChanged
            // refusal is accepted only while a change is unseen.
            cursor_->Delete(key, original);
        } catch (const EDatabaseError& e) {
            if (unseen_ && e.GetKind() == EDatabaseError::Kind::RowChanged) {
                Note(what + ": refused, changed by the other program");
                ++outcome_.refused;
                return {};
            }
            throw;
        }
        Note(what);
        // A deleted row has no position, so -1 is passed and the flag skips the search for it.
        return Posted(what, -1, Text(key.parts[0]), true);
    }

    // Another program's insert, update or delete of a random row.
    std::string Foreign() {
        std::vector<TextRow> all;
        // The target is picked from all rows, so the other program also changes rows that the
        // cursor's filter hides.
        Truth(&all);
        // With no rows there is nothing to update or delete, so the change is an insert.
        const size_t kind = all.empty() ? 0 : Pick(3);
        std::string sql;
        if (kind == 0) {
            // A numbered table leaves the id to the engine, while a text key has to be supplied.
            // Numbers are written in quotes as well, and the column's type converts '3' to 3.
            sql = "INSERT INTO \"Walk\" (" + std::string(table_.textKey ? "code, " : "") + "n, t, d) VALUES (" +
                  (table_.textKey ? Literal(NewKey()) + ", " : "") + Literal(RandomValue(1)) + ", " +
                  Literal(RandomValue(2)) + ", " + Literal(RandomValue(3)) + ")";
        } else {
            const TextRow& r = all[Pick(all.size())];
            const std::string where = " WHERE " + KeyColumn() + " = " + (table_.textKey ? Literal(r[0]) : r[0]);
            if (kind == 1) {
                const int f = 1 + static_cast<int>(Pick(3));
                sql = "UPDATE \"Walk\" SET " + std::string(kColumns[f - 1]) + " = " + Literal(RandomValue(f)) + where;
            } else {
                sql = "DELETE FROM \"Walk\"" + where;
            }
        }
        table_.exec(sql);
        Note("another program: " + sql);
        ++outcome_.foreign;
        // Set even if the update wrote the value already there. Nothing is checked now, because
        // the cursor may go on showing the old state until it reads again.
        unseen_ = true;
        return {};
    }

    std::string Refresh() {
        // The reload comes before clearing the flag; from here on the cursor must match the table
        // exactly again.
        cursor_->Reload();
        unseen_ = false;
        Note("refresh");
        return Check("refresh");
    }

    // The middle two cases pick the same rows by different tests: n is a single digit, so
    // containing "3" and equalling 3 agree. The last one finds t when it is NULL or empty.
    FieldCondition RandomCondition() {
        switch (Pick(4)) {
        case 0:
            return FieldCondition::Containing(2, kFound[Pick(std::size(kFound))]);
        case 1:
            return FieldCondition::Containing(1, std::to_string(Pick(5)));
        case 2:
            return {1, FieldCondition::Equals, Value::FromInteger(static_cast<std::int64_t>(Pick(5)))};
        default:
            return {2, FieldCondition::IsEmpty, {}};
        }
    }

    std::string Configure() {
        RowOrder order;
        const size_t fields = Pick(3);
        for (size_t i = 0; i < fields; ++i) {
            const int f = static_cast<int>(Pick(4));
            // A field may appear once in the order. Drawing field 2 twice leaves an order of one
            // field, and drawing none leaves the order to the key alone.
            if (std::none_of(order.begin(), order.end(), [&](const OrderField& o) { return o.field == f; })) {
                order.push_back({f, Chance(50)});
            }
        }
        RowFilter filter;
        // In the other 65 percent of cases the filter stays empty, which also removes an earlier
        // one.
        if (Chance(35)) {
            filter.conditions.push_back(RandomCondition());
        }
        std::string what = "order by";
        for (const OrderField& o : order) {
            what +=
                std::string(" ") + (o.field == 0 ? KeyColumn() : kColumns[o.field - 1]) + (o.descending ? " desc" : "");
        }
        for (const FieldCondition& c : filter.conditions) {
            what += ", filter on field " + std::to_string(c.field) + " test " + std::to_string(c.test) + " '" +
                    Text(c.value) + "'";
        }
        cursor_->Configure(filter, order);
        // The copies are replaced before Check, since Truth and Passes work from them. The flag is
        // cleared because the cursor is expected to count afresh.
        filter_ = filter;
        order_ = order;
        unseen_ = false;
        Note(what);
        return Check(what);
    }

    // A look at a few rows somewhere, as a scroll or a jump does: what the caches hold next.
    std::string Look() {
        const std::optional<std::int64_t> at = Somewhere();
        if (!at) {
            return {};
        }
        const std::int64_t count = cursor_->RowCount();
        // Up to 40 rows from 20 before the chosen one: position 512 gives 492 to 531, which
        // crosses an edge. The rows are not compared; reading them only changes what later steps
        // find cached.
        const std::int64_t from = std::max<std::int64_t>(0, *at - 20);
        for (std::int64_t p = from; p < std::min(count, from + 40); ++p) {
            cursor_->RowAt(p);
        }
        Note("look at " + std::to_string(from));
        return {};
    }

    std::string Find() {
        const std::int64_t count = cursor_->RowCount();
        const bool backward = Chance(50);
        // Runs from -1 to count inclusive, so a search can start just before the first row or just
        // after the last. With 10 rows that is -1 to 10, and an empty table still leaves two
        // choices.
        const std::int64_t from = static_cast<std::int64_t>(Pick(static_cast<size_t>(count) + 2)) - 1;
        const FieldCondition c = Chance(70) ? FieldCondition::Containing(2, kFound[Pick(std::size(kFound))])
                                            : FieldCondition::Containing(1, std::to_string(Pick(5)));
        const std::int64_t found = cursor_->Find(c.field, c.value.text, {}, from, backward);
        const std::string what = "find '" + c.value.text + "' in field " + std::to_string(c.field) +
                                 (backward ? " backward" : "") + " from " + std::to_string(from);
        Note(what + " -> " + std::to_string(found));
        // The search still ran and must not raise an error, but its result cannot be judged while
        // the cursor may hold an older state.
        if (unseen_) {
            return {};
        }
        const std::vector<TextRow> shown = Truth();
        std::int64_t expected = -1;
        const auto match = [&](std::int64_t p) {
            const std::string& v = shown[static_cast<size_t>(p)][static_cast<size_t>(c.field)];
            return v != kNull && Fold(v).find(Fold(c.value.text)) != std::string::npos;
        };
        if (backward) {
            // The starting row itself is excluded: from 4, a backward search looks at 3 first and
            // a forward one at 5. Both loops stop at the first match and leave -1 when there is
            // none.
            for (std::int64_t p = std::min(from, count) - 1; p >= 0 && expected < 0; --p) {
                expected = match(p) ? p : -1;
            }
        } else {
            for (std::int64_t p = std::max<std::int64_t>(from, -1) + 1; p < count && expected < 0; ++p) {
                expected = match(p) ? p : -1;
            }
        }
        return found == expected ? std::string()
                                 : what + ": found at " + std::to_string(found) + ", the table's next is at " +
                                       std::to_string(expected);
    }

    std::string Step() {
        // In percent: insert 24, update 24, delete 12, foreign change 10, refresh 6, configure 6,
        // look 10, find 8. The cursor's inserts outnumber its deletes, so the table tends to grow.
        // Moving a threshold changes the walk that a given seed produces.
        const int roll = static_cast<int>(Pick(100));
        if (roll < 24) {
            return Insert();
        }
        if (roll < 48) {
            return Update();
        }
        if (roll < 60) {
            return Delete();
        }
        if (roll < 70) {
            return Foreign();
        }
        if (roll < 76) {
            return Refresh();
        }
        if (roll < 82) {
            return Configure();
        }
        if (roll < 92) {
            return Look();
        }
        return Find();
    }

    void Note(const std::string& what) {
        history_.push_back(std::to_string(outcome_.steps) + ". " + what);
        // Only the latest 40 entries are kept, which limits the trail printed with a fault.
        if (history_.size() > 40) {
            history_.erase(history_.begin());
        }
    }

    // Held by reference, so the caller's table must outlive the walk.
    const WalkTable& table_;
    std::mt19937_64 rng_;
    std::unique_ptr<data::RecordSource> cursor_;
    RowFilter filter_;
    RowOrder order_;
    bool unseen_ = false; // another program changed the table since the cursor last counted
    std::int64_t keys_ = 0;
    std::vector<std::string> history_;
    WalkOutcome outcome_;
};

} // namespace

// Gives both engines the same columns and kinds of values. The server form uses PostgreSQL types,
// the other SQLite's, where the text-key table has no rowid at all and so has to be followed by
// its code.
std::string WalkTableSql(bool server, bool textKey, int rows, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto value = [&](int field) -> std::string {
        // The same one in five share of NULL as RandomValue, so the first rows resemble those
        // written later.
        if (pick(5) == 0) {
            return "NULL";
        }
        if (field == 1) {
            return std::to_string(pick(5));
        }
        return Literal(field == 2 ? kTexts[pick(std::size(kTexts))] : kDays[pick(std::size(kDays))]);
    };
    std::string sql;
    if (server) {
        sql = textKey ? "CREATE TABLE \"Walk\" (code text PRIMARY KEY, n bigint, t text, d timestamp);"
                      : "CREATE TABLE \"Walk\" (id bigserial PRIMARY KEY, n bigint, t text, d timestamp);";
    } else {
        sql = textKey ? "CREATE TABLE \"Walk\" (code TEXT PRIMARY KEY, n INTEGER, t TEXT, d DATETIME) WITHOUT ROWID;"
                      : "CREATE TABLE \"Walk\" (id INTEGER PRIMARY KEY, n INTEGER, t TEXT, d DATETIME);";
    }
    // n and d are indexed and t is not, so the walk orders both by indexed columns and by one
    // without an index.
    sql += "CREATE INDEX walk_n ON \"Walk\" (n); CREATE INDEX walk_d ON \"Walk\" (d);";
    // VALUES needs at least one row, so for an empty table the whole statement is left out.
    if (rows > 0) {
        sql += std::string("INSERT INTO \"Walk\" (") + (textKey ? "code, " : "") + "n, t, d) VALUES ";
        for (int i = 0; i < rows; ++i) {
            // Codes of the first rows: "m" and a number, in the middle of those the walk gives.
            sql += std::string(i ? ", (" : "(") + (textKey ? "'m" + std::to_string(100000 + i) + "', " : "") +
                   value(1) + ", " + value(2) + ", " + value(3) + ")";
        }
        sql += ";";
    }
    return sql;
}

// The outcome holds the first fault, if any, together with the counts of what was done.
WalkOutcome WalkCursor(const WalkTable& table, std::uint64_t seed, int steps) {
    return Walk(table, seed).Run(steps);
}

std::string Summary(const WalkOutcome& o) {
    // Counts only; the fault text is not included.
    return "steps=" + std::to_string(o.steps) + " posts=" + std::to_string(o.posts) +
           " refused=" + std::to_string(o.refused) + " foreign=" + std::to_string(o.foreign) +
           " checked=" + std::to_string(o.checked);
}

int WalkRowCount(int bounded) {
    const char* rows = std::getenv("ARSENAL_WALK_ROWS");
    // The environment overrides the caller's number, for longer runs without rebuilding. Text that
    // is not a number gives 0, which means an empty table.
    return rows ? std::atoi(rows) : bounded;
}

int WalkSteps(int bounded) {
    const char* steps = std::getenv("ARSENAL_WALK_STEPS");
    // With 0 steps, only the check after opening is made.
    return steps ? std::atoi(steps) : bounded;
}

// A seed in the environment replaces the whole list, so that a single walk can be repeated. It is
// read as decimal, and text that is not a number gives seed 0.
std::vector<std::uint64_t> WalkSeeds(std::vector<std::uint64_t> bounded) {
    if (const char* seed = std::getenv("ARSENAL_WALK_SEED")) {
        return {std::strtoull(seed, nullptr, 10)};
    }
    return bounded;
}

} // namespace arsenal::test
