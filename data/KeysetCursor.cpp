#include "data/KeysetCursor.h"

#include "data/DatabaseError.h"

#include <algorithm>

namespace arsenal::data {

KeysetCursor::KeysetCursor(std::unique_ptr<TableStore> store) : store_(std::move(store)) {
    blank_.assign(store_->Fields().size(), Value());
    store_->Select({}, {});
    Reload();
    selection_.fresh = true;
}

// Counts the keys in chunks_; those kept beside the rows in pages_ are not included.
size_t KeysetCursor::CachedKeys() const {
    size_t n = 0;
    chunks_.ForEach([&](std::int64_t, const std::vector<RowKey>& keys) { n += keys.size(); });
    return n;
}

size_t KeysetCursor::CachedRows() const {
    size_t n = 0;
    pages_.ForEach([&](std::int64_t, const RowPage& page) { n += page.rows.size(); });
    return n;
}

void KeysetCursor::Reload() {
    // Counted first: when counting fails (a server gone away), the rows shown stay shown.
    const CountedRows counted = store_->Count();
    chunks_.Clear();
    pages_.Clear();
    count_ = counted.rows;
    dense_.Counted(counted);
    stale_ = false;
}

void KeysetCursor::CatchUp() {
    if (stale_) {
        Reload();
    }
}

void KeysetCursor::Configure(const RowFilter& filter, const RowOrder& order) {
    if (selection_.Take(filter, order)) {
        chunks_.Clear();
        pages_.Clear();
        store_->Select(selection_.filter, selection_.order);
        Reload();
    }
}

const std::vector<RowKey>& KeysetCursor::Chunk(std::int64_t index) {
    if (const std::vector<RowKey>* found = chunks_.Find(index)) {
        return *found;
    }
    const std::int64_t begin = index * kChunkSize;
    const std::int64_t end = std::min(begin + kChunkSize, count_);
    // Stepping on from a neighbouring chunk is a seek, not an OFFSET; only from a whole chunk,
    // whose last key sits where it should. A seek that comes short (the row it starts from is
    // gone) asks by position.
    const std::vector<RowKey>* before = chunks_.Peek(index - 1);
    const std::vector<RowKey>* after = chunks_.Peek(index + 1);
    const std::int64_t wanted = end - begin;
    std::vector<RowKey> keys;
    bool sought = false;
    if (before && static_cast<std::int64_t>(before->size()) == kChunkSize) {
        keys = store_->KeysNear(before->back(), wanted, false);
        sought = true;
    } else if (after && !after->empty()) {
        keys = store_->KeysNear(after->front(), wanted, true);
        std::reverse(keys.begin(), keys.end());
        sought = true;
    }
    if (static_cast<std::int64_t>(keys.size()) < wanted) {
        if (sought) {
            // Fewer rows beyond a chunk than counted: as for a page below.
            store_->CheckShortRead();
        }
        if (begin <= count_ - end) {
            keys = store_->Keys(begin, wanted, false);
        } else {
            // Nearer the end: counted from the end in the reverse order.
            keys = store_->Keys(count_ - end, wanted, true);
            std::reverse(keys.begin(), keys.end());
        }
    }
    if (static_cast<std::int64_t>(keys.size()) < wanted) {
        store_->CheckShortRead();
    }
    return chunks_.Put(index, std::move(keys));
}

RowKey KeysetCursor::KeyAt(std::int64_t pos) {
    CatchUp();
    if (pos < 0 || pos >= count_) {
        return {};
    }
    if (std::optional<RowKey> key = dense_.At(pos)) {
        return *key;
    }
    if (const RowPage* page = pages_.Peek(pos / kPageSize)) {
        const size_t i = static_cast<size_t>(pos % kPageSize);
        if (i < page->keys.size()) {
            return page->keys[i];
        }
    }
    const std::vector<RowKey>& keys = Chunk(pos / kChunkSize);
    const size_t i = static_cast<size_t>(pos % kChunkSize);
    // Shorter than counted: the table shrank under us (another program); the row is gone.
    return i < keys.size() ? keys[i] : RowKey{};
}

const KeysetCursor::RowPage& KeysetCursor::Page(std::int64_t index) {
    if (const RowPage* found = pages_.Find(index)) {
        return *found;
    }
    const std::int64_t begin = index * kPageSize;
    const std::int64_t end = std::min(begin + kPageSize, count_);
    RowPage page;
    // Going on from the page before: its rows and keys in one statement, the way an index serves
    // (see Place), with no chunk of keys to read first; by arithmetic the keys are known already.
    const RowPage* before = pages_.Peek(index - 1);
    const bool up = selection_.order.empty() || !selection_.order.front().descending;
    if (up && !dense_.At(begin) && before && static_cast<std::int64_t>(before->keys.size()) == kPageSize &&
        !before->keys.back().Empty()) {
        for (TableStore::KeyedRow& r : store_->RowsAfter(before->keys.back(), end - begin)) {
            page.keys.push_back(std::move(r.key));
            page.rows.push_back(std::move(r.row));
        }
        if (static_cast<std::int64_t>(page.keys.size()) == end - begin) {
            return pages_.Put(index, std::move(page));
        }
        // Fewer than counted: another program's change, or a count the table's pages do not hold,
        // which reading by position would make up from rows shown already.
        store_->CheckShortRead();
        page = RowPage{};
    }
    for (std::int64_t p = begin; p < end; ++p) {
        page.keys.push_back(KeyAt(p));
    }
    std::vector<std::optional<Row>> rows = store_->Rows(page.keys);
    for (size_t i = 0; i < page.keys.size(); ++i) {
        if (!page.keys[i].Empty() && (i >= rows.size() || !rows[i])) {
            store_->CheckShortRead();
            break;
        }
    }
    page.rows.reserve(page.keys.size());
    for (size_t i = 0; i < page.keys.size(); ++i) {
        page.rows.push_back(i < rows.size() && rows[i] ? std::move(*rows[i]) : blank_);
    }
    return pages_.Put(index, std::move(page));
}

bool KeysetCursor::RowHeld(std::int64_t pos) {
    if (!store_->Remote()) {
        return true;
    }
    return !stale_ && (pos < 0 || pos >= count_ || pages_.Peek(pos / kPageSize));
}

const Row& KeysetCursor::RowAt(std::int64_t pos) {
    CatchUp();
    if (pos < 0 || pos >= count_) {
        return blank_;
    }
    const RowPage& page = Page(pos / kPageSize);
    const size_t i = static_cast<size_t>(pos % kPageSize);
    return i < page.rows.size() ? page.rows[i] : blank_;
}

std::int64_t KeysetCursor::PositionOf(const RowKey& key) {
    if (key.Empty()) {
        return -1;
    }
    CatchUp();
    const std::int64_t cached = Cached(key);
    return cached >= 0 ? cached : store_->PositionOf(key);
}

std::int64_t KeysetCursor::Find(int field, const std::string& text, const std::vector<Value>& orValues,
                                std::int64_t from, bool backward) {
    if (count_ == 0) {
        return -1;
    }
    // From outside the rows: from the first (the last) row on, with no row to start after.
    const bool edge = backward ? from >= count_ : from < 0;
    RowKey start;
    if (!edge) {
        start = KeyAt(std::clamp<std::int64_t>(from, 0, count_ - 1));
        if (start.Empty()) {
            return -1;
        }
    }
    const std::optional<RowKey> found = store_->FindKey(field, text, orValues, start, backward);
    return found ? PositionOf(*found) : -1;
}

bool KeysetCursor::Reshape() {
    if (!store_->Reshape()) {
        return false;
    }
    blank_.assign(store_->Fields().size(), Value());
    selection_ = Selection{};
    chunks_.Clear();
    pages_.Clear();
    stale_ = true;
    return true;
}

std::optional<Row> KeysetCursor::RereadRow(const RowKey& key) {
    std::optional<Row> row = std::move(store_->Rows({key}).at(0));
    std::vector<std::int64_t> holding;
    pages_.ForEach([&](std::int64_t index, const RowPage& page) {
        if (std::find(page.keys.begin(), page.keys.end(), key) != page.keys.end()) {
            holding.push_back(index);
        }
    });
    for (std::int64_t index : holding) {
        RowPage* page = pages_.Find(index);
        const size_t i = static_cast<size_t>(std::find(page->keys.begin(), page->keys.end(), key) - page->keys.begin());
        page->rows[i] = row ? *row : blank_;
    }
    return row;
}

} // namespace arsenal::data
