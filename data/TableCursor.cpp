/*
 * Serves one SQLite table by position, mapping a position to a rowid and a rowid to a row, with a
 * cache for each step. RowAt asks Page, which takes its rowids from KeyAt and reads their rows in
 * one query; KeyAt computes the rowid when the rowids have no gaps, and otherwise takes it from a
 * cached page or from Chunk. Insert, Update and Delete write by rowid, then call Reload, which
 * drops both caches and counts again. The filter text is parameter 1, so the other parameters of
 * filtered reads start at 2.
 */
#include "data/TableCursor.h"

#include "data/DatabaseError.h"

#include <algorithm>
#include <unordered_map>

namespace arsenal::data {

TableCursor::TableCursor(std::shared_ptr<Database> db, std::string table)
    : db_(std::move(db)), table_(std::move(table)), quotedTable_(QuoteIdentifier(table_)) {
    fields_ = db_->TableFields(table_, &rowidColumn_);
    if (fields_.empty()) {
        throw EDatabaseError("В таблице \"" + table_ + "\" базы данных \"" + db_->Path() + "\" нет полей.");
    }
    // The rowid comes first, so Page finds the key in column 0 and field f in column f + 1.
    selectList_ = "rowid";
    for (const FieldDef& f : fields_) {
        selectList_ += ", " + QuoteIdentifier(f.name);
    }
    Reload();
    // Set after Reload, so that the first Configure can tell that the count is current.
    fresh_ = true;
}

size_t TableCursor::CachedKeys() const {
    size_t n = 0;
    for (const auto& [index, chunk] : chunks_) {
        n += chunk.keys.size();
    }
    return n;
}

size_t TableCursor::CachedRows() const {
    size_t n = 0;
    for (const auto& [index, page] : pages_) {
        n += page.rows.size();
    }
    return n;
}

// With a filter and the extra rowid > ?2 the result reads WHERE arsenal_contains(field, ?1) AND
// rowid > ?2; with neither it is empty. Callers append it as it is and call BindFilter, which does
// nothing without a filter.
std::string TableCursor::Where(const std::string& extra) const {
    std::string where;
    if (filter_) {
        where = "arsenal_contains(" + QuoteIdentifier(fields_[static_cast<size_t>(filter_->field)].name) + ", ?1)";
    }
    if (!extra.empty()) {
        where += (where.empty() ? "" : " AND ") + extra;
    }
    return where.empty() ? "" : " WHERE " + where;
}

void TableCursor::BindFilter(Statement& s) const {
    if (filter_) {
        s.BindText(1, filter_->contains);
    }
}

// The rowid comes last to settle ties, giving each row one fixed place. In reverse the rowid turns
// along with the fields, so the result is the exact mirror that Chunk relies on when counting from
// the end.
std::string TableCursor::OrderBy(bool reverse) const {
    const char* dir = reverse ? " DESC" : "";
    std::string out = " ORDER BY ";
    for (int f : order_) {
        out += QuoteIdentifier(fields_[static_cast<size_t>(f)].name) + dir + ", ";
    }
    return out + "rowid" + dir;
}

void TableCursor::Reload() {
    chunks_.clear();
    pages_.clear();
    Statement c(db_->Handle(), "SELECT count(*) FROM " + quotedTable_ + Where(""), db_->Path());
    BindFilter(c);
    c.Step();
    count_ = static_cast<int>(c.ColumnInteger(0));
    dense_ = false;
    if (!filter_ && order_.empty() && count_ > 0) {
        // Two queries: SQLite answers a lone min() or max() from the b-tree's edge, but scans the
        // whole table for both in one.
        Statement lo(db_->Handle(), "SELECT min(rowid) FROM " + quotedTable_, db_->Path());
        Statement hi(db_->Handle(), "SELECT max(rowid) FROM " + quotedTable_, db_->Path());
        lo.Step();
        hi.Step();
        minKey_ = lo.ColumnInteger(0);
        // Rowids are unique, so a span equal to the count leaves no gaps: rowids 5 to 9 with count
        // 5 give 9 - 5 + 1 = 5, and position 3 is rowid 8. A filter or an order breaks this
        // arithmetic, so dense_ stays false then.
        dense_ = hi.ColumnInteger(0) - minKey_ + 1 == count_;
    }
}

void TableCursor::Configure(const std::optional<RowFilter>& filter, const std::vector<int>& order) {
    // Opening configures the cursor right after it was made: counting a large table again for
    // the same rows would double the time the table takes to open.
    const bool same = !filter && !filter_ && order == order_;
    // Can hold for the first call only, as fresh_ is cleared below; a repeated call with the same
    // arguments counts again.
    const bool counted = fresh_ && same;
    fresh_ = false;
    filter_ = filter;
    order_ = order;
    if (!counted) {
        Reload();
    }
}

// Drops the entries with the lowest `used` until `limit` remain. Callers stamp a new entry with
// the highest tick beforehand, so it outlasts the older ones and can be returned by reference.
template <class Map> void TableCursor::Evict(Map& map, size_t limit) {
    while (map.size() > limit) {
        auto oldest = map.begin();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->second.used < oldest->second.used) {
                oldest = it;
            }
        }
        map.erase(oldest);
    }
}

// Gives the rowids of one chunk of positions in the order shown. It seeks from a cached neighbour
// when the order is the rowid's own, and otherwise uses OFFSET from the nearer end. The result is
// shorter than asked when rows have gone since the count, so callers check the size.
const std::vector<std::int64_t>& TableCursor::Chunk(int index) {
    auto found = chunks_.find(index);
    if (found != chunks_.end()) {
        found->second.used = ++tick_;
        return found->second.keys;
    }
    int begin = index * kChunkSize;
    int end = std::min(begin + kChunkSize, count_);
    std::vector<std::int64_t> keys;
    keys.reserve(static_cast<size_t>(end - begin));
    auto before = chunks_.find(index - 1);
    auto after = chunks_.find(index + 1);
    if (order_.empty() && before != chunks_.end() && !before->second.keys.empty()) {
        // Stepping on from the chunk before: a seek on the rowid, no OFFSET.
        Statement s(db_->Handle(),
                    "SELECT rowid FROM " + quotedTable_ + Where("rowid > ?2") + " ORDER BY rowid LIMIT ?3",
                    db_->Path());
        BindFilter(s);
        s.BindInteger(2, before->second.keys.back());
        s.BindInteger(3, end - begin);
        while (s.Step()) {
            keys.push_back(s.ColumnInteger(0));
        }
    } else if (order_.empty() && after != chunks_.end() && !after->second.keys.empty()) {
        Statement s(db_->Handle(),
                    "SELECT rowid FROM " + quotedTable_ + Where("rowid < ?2") + " ORDER BY rowid DESC LIMIT ?3",
                    db_->Path());
        BindFilter(s);
        s.BindInteger(2, after->second.keys.front());
        s.BindInteger(3, end - begin);
        while (s.Step()) {
            keys.push_back(s.ColumnInteger(0));
        }
        // The rows were read downwards from the next chunk's first key, nearest first, while
        // positions need them ascending.
        std::reverse(keys.begin(), keys.end());
    } else if (begin <= count_ - end) {
        Statement s(db_->Handle(),
                    "SELECT rowid FROM " + quotedTable_ + Where("") + OrderBy(false) + " LIMIT ?2 OFFSET ?3",
                    db_->Path());
        BindFilter(s);
        s.BindInteger(2, end - begin);
        s.BindInteger(3, begin);
        while (s.Step()) {
            keys.push_back(s.ColumnInteger(0));
        }
    } else {
        // Nearer the end: counted from the end in the reverse order.
        Statement s(db_->Handle(),
                    "SELECT rowid FROM " + quotedTable_ + Where("") + OrderBy(true) + " LIMIT ?2 OFFSET ?3",
                    db_->Path());
        BindFilter(s);
        s.BindInteger(2, end - begin);
        // OFFSET has to step over each skipped row. With 1000 rows and the chunk from 900 to 950,
        // this skips 50 rows instead of 900.
        s.BindInteger(3, count_ - end);
        while (s.Step()) {
            keys.push_back(s.ColumnInteger(0));
        }
        std::reverse(keys.begin(), keys.end());
    }
    Cached& c = chunks_[index];
    c.keys = std::move(keys);
    c.used = ++tick_;
    Evict(chunks_, kMaxChunks);
    return chunks_[index].keys;
}

// Throws for a position outside the counted rows, unlike RowAt, which gives a row of default
// values.
std::int64_t TableCursor::KeyAt(int pos) {
    if (pos < 0 || pos >= count_) {
        throw EDatabaseError("Строки " + std::to_string(pos + 1) + " в таблице \"" + table_ + "\" нет.");
    }
    if (dense_) {
        return minKey_ + pos;
    }
    auto it = pages_.find(pos / kPageSize);
    if (it != pages_.end() && static_cast<size_t>(pos % kPageSize) < it->second.keys.size()) {
        return it->second.keys[static_cast<size_t>(pos % kPageSize)];
    }
    const auto& keys = Chunk(pos / kChunkSize);
    size_t i = static_cast<size_t>(pos % kChunkSize);
    if (i >= keys.size()) {
        // The table shrank under us (another program); the row is gone.
        return -1;
    }
    return keys[i];
}

const TableCursor::Cached& TableCursor::Page(int index) {
    auto found = pages_.find(index);
    if (found != pages_.end()) {
        found->second.used = ++tick_;
        return found->second;
    }
    int begin = index * kPageSize;
    int end = std::min(begin + kPageSize, count_);
    Cached page;
    for (int p = begin; p < end; ++p) {
        page.keys.push_back(KeyAt(p));
    }
    // One query fetches the whole page. IN promises no order of rows, so they are gathered by key
    // and then laid out in the order of page.keys.
    std::string sql = "SELECT " + selectList_ + " FROM " + quotedTable_ + " WHERE rowid IN (";
    for (size_t i = 0; i < page.keys.size(); ++i) {
        sql += i ? ",?" : "?";
    }
    sql += ")";
    std::unordered_map<std::int64_t, Row> byKey;
    if (!page.keys.empty()) {
        Statement s(db_->Handle(), sql, db_->Path());
        for (size_t i = 0; i < page.keys.size(); ++i) {
            s.BindInteger(static_cast<int>(i + 1), page.keys[i]);
        }
        while (s.Step()) {
            Row row(fields_.size());
            for (size_t f = 0; f < fields_.size(); ++f) {
                row[f] = s.Column(static_cast<int>(f + 1));
            }
            byKey.emplace(s.ColumnInteger(0), std::move(row));
        }
    }
    // Copied, not moved: a damaged file can list one key twice, and each place needs the row.
    for (std::int64_t key : page.keys) {
        auto r = byKey.find(key);
        // A key without a row gets a row of default values, so that rows and keys stay aligned by
        // index.
        page.rows.push_back(r != byKey.end() ? r->second : Row(fields_.size()));
    }
    page.used = ++tick_;
    Cached& stored = pages_[index] = std::move(page);
    Evict(pages_, kMaxPages);
    return stored;
}

Row TableCursor::RowAt(int pos) {
    if (pos < 0 || pos >= count_) {
        return Row(fields_.size());
    }
    const Cached& page = Page(pos / kPageSize);
    size_t i = static_cast<size_t>(pos % kPageSize);
    return i < page.rows.size() ? page.rows[i] : Row(fields_.size());
}

// Tries the cheap ways first: arithmetic, then the cached pages, then queries. The queries give -1
// for a row that is missing or hidden by the filter.
int TableCursor::PositionOf(std::int64_t key) {
    if (dense_) {
        return key >= minKey_ && key - minKey_ < count_ ? static_cast<int>(key - minKey_) : -1;
    }
    for (const auto& [index, page] : pages_) {
        auto it = std::find(page.keys.begin(), page.keys.end(), key);
        if (it != page.keys.end()) {
            return index * kPageSize + static_cast<int>(it - page.keys.begin());
        }
    }
    // The count below gives a number for a missing key too: with rowids 2, 5 and 9, key 6 would
    // count 2. So the row must first be known to exist; key 5 then counts 1 and stands at position
    // 1.
    Statement exists(db_->Handle(), "SELECT 1 FROM " + quotedTable_ + Where("rowid = ?2"), db_->Path());
    BindFilter(exists);
    exists.BindInteger(2, key);
    if (!exists.Step()) {
        return -1;
    }
    if (order_.empty()) {
        Statement s(db_->Handle(), "SELECT count(*) FROM " + quotedTable_ + Where("rowid < ?2"), db_->Path());
        BindFilter(s);
        s.BindInteger(2, key);
        s.Step();
        return static_cast<int>(s.ColumnInteger(0));
    }
    // In an order of fields the position is the row's number in the full sort. row_number counts
    // from 1, hence the 1 taken off; substr(1) drops the leading blank.
    Statement s(db_->Handle(),
                "SELECT n FROM (SELECT rowid AS k, row_number() OVER (" + OrderBy(false).substr(1) + ") AS n FROM " +
                    quotedTable_ + Where("") + ") WHERE k = ?2",
                db_->Path());
    BindFilter(s);
    s.BindInteger(2, key);
    return s.Step() ? static_cast<int>(s.ColumnInteger(0)) - 1 : -1;
}

// Turns a failed write into a message for the user. It throws on every path, so the code after the
// callers' catch blocks runs only when the write succeeded.
void TableCursor::WriteFailed(const Statement& s, const EDatabaseError& e, bool deleting) const {
    int code = s.LastError();
    const std::string& engine = s.LastEngineMessage();
    // SQLite names the column as "Table.Column" after the colon.
    std::string column;
    size_t colon = engine.find(": ");
    if (colon != std::string::npos) {
        // "UNIQUE constraint failed: T.A, T.B" is cut to "T.A, T.B", then "A, T.B", then "A", so
        // only the first column of a compound key is named.
        column = engine.substr(colon + 2);
        size_t dot = column.find('.');
        if (dot != std::string::npos) {
            column = column.substr(dot + 1);
        }
        size_t comma = column.find(',');
        if (comma != std::string::npos) {
            column = column.substr(0, comma);
        }
    }
    // The cases are extended result codes; other errors, a plain SQLITE_CONSTRAINT included, are
    // passed on with their own message.
    switch (code) {
    case SQLITE_CONSTRAINT_NOTNULL:
        throw EDatabaseError("Поле \"" + column + "\" таблицы \"" + table_ + "\" должно быть заполнено.");
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        throw EDatabaseError("Значение поля \"" + column + "\" уже есть в другой строке таблицы \"" + table_ + "\".");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        if (deleting) {
            throw EDatabaseError("Строку таблицы \"" + table_ +
                                 "\" нельзя удалить: на неё ссылаются строки другой таблицы.");
        }
        throw EDatabaseError("Строка таблицы \"" + table_ +
                             "\" ссылается на запись, которой нет в связанной таблице, или на неё ссылаются другие "
                             "строки.");
    case SQLITE_CONSTRAINT_CHECK:
        throw EDatabaseError("Строка не прошла проверку таблицы \"" + table_ + "\": " + engine + ".");
    case SQLITE_CONSTRAINT_DATATYPE:
        throw EDatabaseError("Значение поля \"" + column + "\" таблицы \"" + table_ + "\" не того типа.");
    default:
        throw e;
    }
}

// Names only the assigned fields, so SQLite fills the others with their column defaults.
// `assigned` needs an entry for each field. The result is -1 when the filter hides the new row.
int TableCursor::Insert(const Row& values, const std::vector<bool>& assigned) {
    std::string columns;
    std::string marks;
    std::vector<size_t> bound;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (assigned[i]) {
            columns += (bound.empty() ? "" : ", ") + QuoteIdentifier(fields_[i].name);
            marks += bound.empty() ? "?" : ", ?";
            bound.push_back(i);
        }
    }
    std::string sql = "INSERT INTO " + quotedTable_ +
                      (bound.empty() ? std::string(" DEFAULT VALUES") : " (" + columns + ") VALUES (" + marks + ")");
    Statement s(db_->Handle(), sql, db_->Path());
    for (size_t b = 0; b < bound.size(); ++b) {
        s.Bind(static_cast<int>(b + 1), values[bound[b]]);
    }
    try {
        s.Step();
    } catch (const EDatabaseError& e) {
        WriteFailed(s, e, false);
    }
    std::int64_t key = sqlite3_last_insert_rowid(db_->Handle());
    Reload();
    return PositionOf(key);
}

int TableCursor::Update(int pos, const Row& values, const std::vector<bool>& assigned) {
    // Taken before the write, because after Reload `pos` may stand for another row.
    std::int64_t key = KeyAt(pos);
    std::string sets;
    std::vector<size_t> bound;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (assigned[i]) {
            sets += (bound.empty() ? "" : ", ") + QuoteIdentifier(fields_[i].name) + " = ?";
            bound.push_back(i);
        }
    }
    if (bound.empty()) {
        return pos;
    }
    Statement s(db_->Handle(), "UPDATE " + quotedTable_ + " SET " + sets + " WHERE rowid = ?", db_->Path());
    for (size_t b = 0; b < bound.size(); ++b) {
        s.Bind(static_cast<int>(b + 1), values[bound[b]]);
    }
    // The key follows the values: with two fields set it is parameter 3.
    s.BindInteger(static_cast<int>(bound.size() + 1), key);
    try {
        s.Step();
    } catch (const EDatabaseError& e) {
        WriteFailed(s, e, false);
    }
    // SQLite counts a matched row even when its values stay the same, so zero means that no row
    // has this rowid.
    if (sqlite3_changes(db_->Handle()) == 0) {
        throw EDatabaseError("Строку таблицы \"" + table_ + "\" не удалось сохранить: её уже нет в файле \"" +
                             db_->Path() + "\", её удалила другая программа.");
    }
    // Writing the column that stands for the rowid gives the row a new key, and PositionOf must
    // look for that one.
    if (rowidColumn_ >= 0 && assigned[static_cast<size_t>(rowidColumn_)]) {
        const Value& v = values[static_cast<size_t>(rowidColumn_)];
        if (v.kind == Value::Integer) {
            key = v.integer;
        }
    }
    Reload();
    return PositionOf(key);
}

void TableCursor::Delete(int pos) {
    std::int64_t key = KeyAt(pos);
    Statement s(db_->Handle(), "DELETE FROM " + quotedTable_ + " WHERE rowid = ?", db_->Path());
    s.BindInteger(1, key);
    try {
        s.Step();
    } catch (const EDatabaseError& e) {
        WriteFailed(s, e, true);
    }
    // Rows after the deleted one move up a place, so keys and rows cached by position no longer
    // fit.
    Reload();
}

} // namespace arsenal::data
