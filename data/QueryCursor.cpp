/*
 * Serves rows by position out of a forward-only stream: RowAt looks in the page cache, and on a
 * miss ReadPage reads on to the wanted page, running the query again when that page lies behind.
 * streamPos_ must keep step with the stream, since it decides both which page is being filled and
 * whether a restart is needed. The store gets its filter and order before it counts, and count_
 * then bounds the positions served until the next Reload. Insert, Update and Delete only throw.
 */
#include "data/QueryCursor.h"

#include "data/DatabaseError.h"
#include "data/SearchText.h"
#include "data/ValueFormat.h"

#include <algorithm>

namespace arsenal::data {

QueryCursor::QueryCursor(std::unique_ptr<QueryStore> store, std::string readOnlyReason)
    : store_(std::move(store)), readOnlyReason_(std::move(readOnlyReason)) {
    if (readOnlyReason_.empty()) {
        readOnlyReason_ = "Строки результата запроса изменять нельзя: это выборка, а не таблица.";
    }
    // As wide as a real row, so that callers such as Find can index any field of it.
    blank_.assign(store_->Fields().size(), Value());
    store_->Select({}, {});
    Reload();
    selection_.fresh = true;
}

void QueryCursor::Rewind() {
    store_->Restart();
    streamPos_ = 0;
}

void QueryCursor::Reload() {
    // Counted first: when counting fails (a server gone away), the rows shown stay shown.
    const std::int64_t count = store_->Count();
    pages_.Clear();
    count_ = count;
    Rewind();
}

void QueryCursor::Configure(const RowFilter& filter, const RowOrder& order) {
    if (selection_.Take(filter, order)) {
        pages_.Clear();
        store_->Select(selection_.filter, selection_.order);
        Reload();
    }
}

const QueryCursor::RowPage& QueryCursor::ReadPage(std::int64_t index) {
    // With the stream at 128, page 1 (rows 64 to 127) needs a restart and passes page 0 again;
    // page 3 is reached by reading page 2 on the way.
    if (index * kPageSize < streamPos_) {
        Rewind();
    }
    // The stream stands at the start of a page here; pages on the way are kept as they pass.
    while (true) {
        const std::int64_t current = streamPos_ / kPageSize;
        const std::int64_t end = std::min((current + 1) * kPageSize, count_);
        RowPage rows;
        bool ended = false;
        while (streamPos_ < end) {
            Row row;
            if (!store_->Next(row)) {
                ended = true; // fewer rows than counted: another program deleted some meanwhile
                break;
            }
            rows.push_back(std::move(row));
            ++streamPos_;
        }
        if (ended || streamPos_ >= count_) {
            Rewind();
        }
        RowPage& page = pages_.Put(current, std::move(rows));
        if (current == index) {
            return page;
        }
        // The rows ran out before the wanted page: an empty page is cached for it, so that RowAt
        // answers blank rows there without running the query again each time.
        if (ended) {
            return pages_.Put(index, {});
        }
    }
}

bool QueryCursor::RowHeld(std::int64_t pos) {
    // A position out of range counts as held because RowAt answers it with the blank row, reading
    // nothing. Peek leaves the order of eviction as it was.
    return !store_->Remote() || pos < 0 || pos >= count_ || pages_.Peek(pos / kPageSize);
}

const Row& QueryCursor::RowAt(std::int64_t pos) {
    if (pos < 0 || pos >= count_) {
        return blank_;
    }
    const RowPage* page = pages_.Find(pos / kPageSize);
    if (!page) {
        page = &ReadPage(pos / kPageSize);
    }
    const size_t i = static_cast<size_t>(pos % kPageSize);
    // Position 130 is row 2 of page 2; a page cut short by vanished rows gives the blank row past
    // its end.
    return i < page->size() ? (*page)[i] : blank_;
}

RowKey QueryCursor::KeyAt(std::int64_t pos) {
    if (pos < 0 || pos >= count_) {
        return {};
    }
    return RowKey{{Value::FromInteger(pos)}};
}

std::int64_t QueryCursor::PositionOf(const RowKey& key) {
    if (key.parts.size() != 1 || key.parts[0].kind != Value::Integer) {
        return -1;
    }
    const std::int64_t pos = key.parts[0].integer;
    return pos >= 0 && pos < count_ ? pos : -1;
}

std::int64_t QueryCursor::Find(int field, const std::string& text, const std::vector<Value>& orValues,
                               std::int64_t from, bool backward) {
    // A query's rows come only as a stream: they are read in turn, forward, a page at a time, with
    // the page cache as bounded as ever. Query results are what a search found, not a whole log.
    const size_t f = static_cast<size_t>(field);
    // A negative field becomes a huge size_t in the cast, so this one test refuses it too.
    if (f >= Fields().size()) {
        return -1;
    }
    const TFieldType type = Fields()[f].type;
    const std::string needle = SearchFold(text);
    auto matches = [&](std::int64_t pos) {
        const Value& v = RowAt(pos)[f];
        return !v.IsNull() && (SearchFold(DisplayText(type, v)).find(needle) != std::string::npos ||
                               std::find(orValues.begin(), orValues.end(), v) != orValues.end());
    };
    std::int64_t found = -1;
    // Going back page by page could restart the query for each page, so the rows before `from` are
    // read forward and the last match wins.
    if (backward) {
        for (std::int64_t pos = 0; pos < std::min(from, count_); ++pos) {
            found = matches(pos) ? pos : found;
        }
        return found;
    }
    for (std::int64_t pos = std::max<std::int64_t>(from + 1, 0); pos < count_; ++pos) {
        if (matches(pos)) {
            return pos;
        }
    }
    return -1;
}

std::int64_t QueryCursor::Insert(const Row&, const std::vector<bool>&) {
    throw EDatabaseError(readOnlyReason_, EDatabaseError::Kind::ReadOnly);
}

std::int64_t QueryCursor::Update(const RowKey&, const Row&, const Row&, const std::vector<bool>&) {
    throw EDatabaseError(readOnlyReason_, EDatabaseError::Kind::ReadOnly);
}

void QueryCursor::Delete(const RowKey&, const Row&) {
    throw EDatabaseError(readOnlyReason_, EDatabaseError::Kind::ReadOnly);
}

} // namespace arsenal::data
