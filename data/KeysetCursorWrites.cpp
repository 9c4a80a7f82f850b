// How the keyset cursor's own writes keep its count and caches (data/KeysetCursor.h): one row
// more, one less or one moved, the cached keys patched where the row went or left, the row placed
// by its neighbours in the order. The neighbours the store gives must be next to each other in
// what the cursor holds; where they are not, another clerk or program changed the table, and the
// cursor counts as a refresh does.

#include "data/KeysetCursor.h"

#include "data/DatabaseError.h"

#include <algorithm>

namespace arsenal::data {

template <class Learn> std::int64_t KeysetCursor::AfterWrite(Learn&& learn) {
    try {
        return learn();
    } catch (const EDatabaseError&) {
        chunks_.Clear();
        pages_.Clear();
        stale_ = true;
        return -1;
    }
}

std::int64_t KeysetCursor::Cached(const RowKey& key) const {
    if (const std::optional<std::int64_t> pos = dense_.PositionOf(key)) {
        return *pos;
    }
    std::int64_t found = -1;
    pages_.ForEach([&](std::int64_t index, const RowPage& page) {
        auto it = std::find(page.keys.begin(), page.keys.end(), key);
        if (found < 0 && it != page.keys.end()) {
            found = index * kPageSize + (it - page.keys.begin());
        }
    });
    chunks_.ForEach([&](std::int64_t index, const std::vector<RowKey>& keys) {
        auto it = std::find(keys.begin(), keys.end(), key);
        if (found < 0 && it != keys.end()) {
            found = index * kChunkSize + (it - keys.begin());
        }
    });
    return found;
}

RowKey KeysetCursor::CachedKey(std::int64_t pos) const {
    if (pos < 0 || pos >= count_) {
        return {};
    }
    if (std::optional<RowKey> key = dense_.At(pos)) {
        return *key;
    }
    const auto held = [](const std::vector<RowKey>& keys, std::int64_t i) {
        return i < static_cast<std::int64_t>(keys.size()) ? keys[static_cast<size_t>(i)] : RowKey{};
    };
    if (const RowPage* page = pages_.Peek(pos / kPageSize)) {
        if (RowKey key = held(page->keys, pos % kPageSize); !key.Empty()) {
            return key;
        }
    }
    if (const std::vector<RowKey>* keys = chunks_.Peek(pos / kChunkSize)) {
        return held(*keys, pos % kChunkSize);
    }
    return {};
}

bool KeysetCursor::Selects(const std::vector<bool>& fields) const {
    const auto among = [&](int field) {
        return field >= 0 && static_cast<size_t>(field) < fields.size() && fields[static_cast<size_t>(field)];
    };
    return std::any_of(selection_.filter.conditions.begin(), selection_.filter.conditions.end(),
                       [&](const FieldCondition& c) { return among(c.field); }) ||
           std::any_of(selection_.order.begin(), selection_.order.end(),
                       [&](const OrderField& o) { return among(o.field); });
}

std::optional<KeysetCursor::Placed> KeysetCursor::Place(const RowKey& key, std::int64_t old) {
    if (!selection_.filter.Empty() && !store_->Selected(key)) {
        return Placed{-1, {}, {}};
    }
    // Positions as the cursor holds them with this row taken out of its old place.
    const std::int64_t others = count_ - (old >= 0 ? 1 : 0);
    const auto without = [&](std::int64_t pos) -> std::optional<std::int64_t> {
        if (pos < 0) {
            return std::nullopt;
        }
        return old >= 0 && pos > old ? pos - 1 : pos;
    };
    const auto heldAt = [&](std::int64_t pos) {
        return pos < 0 || pos >= others ? RowKey{} : CachedKey(old >= 0 && pos >= old ? pos + 1 : pos);
    };
    // With an order of fields only the seek up the first field's values is a range an index
    // serves (NULL sorts first, and a seek down must take the NULL rows in too): the neighbour that
    // way is asked, the other is the one the cursor holds. In the key's order both are asked, for a
    // new row several each way: other clerks' rows posted since beside it are learnt from them.
    const bool ordered = !selection_.order.empty();
    const bool upIsAfter = !ordered || !selection_.order.front().descending;
    const bool unseenAsked = !ordered && old < 0;
    std::optional<std::vector<RowKey>> after;
    std::optional<std::vector<RowKey>> before;
    if (!ordered || upIsAfter) {
        after = store_->KeysNear(key, unseenAsked ? kNearAfter : 1, false);
    }
    if (!ordered || !upIsAfter) {
        before = store_->KeysNear(key, unseenAsked ? kNearBefore : 1, true);
    }
    if (unseenAsked) {
        if (std::optional<Placed> placed = AmongUnseen(*before, *after, others)) {
            return placed;
        }
    }
    std::int64_t pos = 0;
    if (before && before->empty()) {
        pos = 0;
    } else if (const std::optional<std::int64_t> b = before ? without(Cached(before->front())) : std::nullopt) {
        pos = *b + 1;
    } else if (after && after->empty()) {
        pos = others;
    } else if (const std::optional<std::int64_t> a = after ? without(Cached(after->front())) : std::nullopt) {
        pos = *a;
    } else {
        return std::nullopt; // far from every row the cursor holds
    }
    const RowKey above = heldAt(pos - 1);
    const RowKey below = heldAt(pos);
    if ((before && !above.Empty() && (before->empty() || above != before->front())) ||
        (after && !below.Empty() && (after->empty() || below != after->front()))) {
        return std::nullopt;
    }
    return Placed{pos, {}, {}};
}

std::optional<KeysetCursor::Placed> KeysetCursor::AmongUnseen(const std::vector<RowKey>& before,
                                                              const std::vector<RowKey>& after, std::int64_t count) {
    // The nearest row before the new one that the cursor holds, and the rows nearer, which it has
    // not seen; none held and all of them told: it goes in after the cursor's first rows.
    size_t b = 0;
    std::int64_t held = -1;
    for (; b < before.size() && held < 0; ++b) {
        held = Cached(before[b]);
    }
    if (held < 0 && static_cast<std::int64_t>(before.size()) == kNearBefore) {
        return std::nullopt;
    }
    const size_t unseenBefore = held < 0 ? before.size() : b - 1;
    // The row the cursor holds after that one must be the nearest row after the new one that it
    // holds; past the cursor's last row, every row after the new one is one it has not seen.
    const std::int64_t next = held + 1;
    size_t unseenAfter = 0;
    if (next >= count) {
        if (static_cast<std::int64_t>(after.size()) == kNearAfter) {
            return std::nullopt;
        }
        unseenAfter = after.size();
    } else {
        const RowKey nextKey = CachedKey(next);
        const auto found = std::find(after.begin(), after.end(), nextKey);
        if (nextKey.Empty() || found == after.end()) {
            return std::nullopt;
        }
        unseenAfter = static_cast<size_t>(found - after.begin());
    }
    Placed placed{next + static_cast<std::int64_t>(unseenBefore), {}, {}};
    placed.before.assign(before.rend() - static_cast<std::ptrdiff_t>(unseenBefore), before.rend());
    placed.after.assign(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(unseenAfter));
    return placed;
}

void KeysetCursor::PutIn(std::int64_t pos, const RowKey& key) {
    // The key goes in at its place; the last key of each chunk moves to the front of the next,
    // as far as the chunks held follow one another.
    std::int64_t chunk = pos / kChunkSize;
    std::optional<RowKey> carried = key;
    std::int64_t at = pos % kChunkSize;
    for (; carried; ++chunk, at = 0) {
        std::vector<RowKey>* keys = chunks_.Find(chunk);
        if (!keys || at > static_cast<std::int64_t>(keys->size())) {
            break;
        }
        keys->insert(keys->begin() + at, *carried);
        carried.reset();
        if (static_cast<std::int64_t>(keys->size()) > kChunkSize) {
            carried = keys->back();
            keys->pop_back();
        }
    }
    if (carried) {
        chunks_.EraseIf([&](std::int64_t index) { return index >= chunk; });
    }
    pages_.EraseIf([&](std::int64_t index) { return index >= pos / kPageSize; });
}

void KeysetCursor::TakeOut(std::int64_t pos) {
    if (pos < 0) {
        // Where the row was is not known: nothing tells how the rows around it moved.
        chunks_.Clear();
        pages_.Clear();
        return;
    }
    pages_.EraseIf([&](std::int64_t index) { return index >= pos / kPageSize; });
    std::int64_t chunk = pos / kChunkSize;
    std::vector<RowKey>* keys = chunks_.Find(chunk);
    if (!keys || pos % kChunkSize >= static_cast<std::int64_t>(keys->size())) {
        chunks_.EraseIf([&](std::int64_t index) { return index >= chunk; });
        return;
    }
    keys->erase(keys->begin() + pos % kChunkSize);
    // The first key of each chunk moves to the end of the one before, as far as the chunks held
    // follow one another; the last of them, when it was whole, takes the key after it.
    for (;;) {
        std::vector<RowKey>* next = chunks_.Find(chunk + 1);
        if (static_cast<std::int64_t>(keys->size()) + 1 < kChunkSize) {
            break; // it was the last chunk, not whole
        }
        if (!next || next->empty()) {
            chunks_.EraseIf([&](std::int64_t index) { return index > chunk; });
            // The key after it, when the seek that way is a range an index serves (see Place);
            // else the chunk is read again when it is next wanted.
            if (keys->empty() || (!selection_.order.empty() && selection_.order.front().descending)) {
                chunks_.EraseIf([&](std::int64_t index) { return index == chunk; });
            } else {
                const std::vector<RowKey> after = store_->KeysNear(keys->back(), 1, false);
                keys->insert(keys->end(), after.begin(), after.end());
            }
            break;
        }
        keys->push_back(next->front());
        next->erase(next->begin());
        keys = next;
        ++chunk;
    }
}

void KeysetCursor::DropFrom(std::int64_t pos) {
    chunks_.EraseIf([&](std::int64_t index) { return index >= pos / kChunkSize; });
    pages_.EraseIf([&](std::int64_t index) { return index >= pos / kPageSize; });
}

std::int64_t KeysetCursor::Confirmed(std::int64_t pos, const RowKey& key) {
    if (pos < 0) {
        return pos;
    }
    // The page the grid shows the row in, read as the grid reads it next anyway. A page read on
    // from the one before it follows the table as it is: another clerk's change the neighbours did
    // not show moves the row away from `pos` there, and the cursor counts.
    const RowPage& page = Page(pos / kPageSize);
    const size_t i = static_cast<size_t>(pos % kPageSize);
    return i < page.keys.size() && page.keys[i] == key ? pos : Recount(key);
}

std::int64_t KeysetCursor::Recount(const RowKey& key) {
    Reload();
    return PositionOf(key);
}

std::int64_t KeysetCursor::Insert(const Row& values, const std::vector<bool>& assigned) {
    const RowKey key = store_->Insert(values, assigned);
    return AfterWrite([&] {
        if (key.Empty()) {
            return Recount(key);
        }
        dense_.Inserted(key);
        if (const std::optional<std::int64_t> pos = dense_.PositionOf(key)) {
            ++count_;
            pages_.EraseIf([&](std::int64_t index) { return index >= *pos / kPageSize; });
            return *pos;
        }
        const std::optional<Placed> placed = Place(key, -1);
        if (!placed) {
            return Recount(key);
        }
        if (placed->pos >= 0) {
            // Other clerks' rows beside it that the cursor had not seen go in with it, in order.
            std::int64_t at = placed->pos - static_cast<std::int64_t>(placed->before.size());
            for (const RowKey& unseen : placed->before) {
                ++count_;
                PutIn(at++, unseen);
            }
            ++count_;
            PutIn(at++, key);
            for (const RowKey& unseen : placed->after) {
                ++count_;
                PutIn(at++, unseen);
            }
        }
        return Confirmed(placed->pos, key);
    });
}

std::int64_t KeysetCursor::Update(const RowKey& key, const Row& original, const Row& values,
                                  const std::vector<bool>& assigned) {
    const RowKey stored = store_->Update(key, original, values, assigned);
    return AfterWrite([&] {
        const std::int64_t old = Cached(key);
        dense_.Updated(key, stored);
        const auto rowChanged = [&] { pages_.EraseIf([&](std::int64_t index) { return index == old / kPageSize; }); };
        if (old >= 0 && stored == key && !Selects(assigned)) {
            rowChanged(); // the filter and the order do not see what changed: the row stays where it is
            return Confirmed(old, key);
        }
        const std::optional<Placed> placed = old >= 0 ? Place(stored, old) : std::nullopt;
        const std::optional<std::int64_t> pos = placed ? std::optional<std::int64_t>(placed->pos) : std::nullopt;
        if (!pos) {
            return Recount(stored);
        }
        if (*pos < 0) {
            --count_; // no longer passes the filter
            TakeOut(old);
        } else if (*pos == old && stored == key) {
            rowChanged();
        } else {
            // Put in at its new place with the old one still held, then taken out of that.
            PutIn(*pos > old ? *pos + 1 : *pos, stored);
            TakeOut(*pos > old ? old : old + 1);
        }
        return Confirmed(*pos, stored);
    });
}

void KeysetCursor::Delete(const RowKey& key, const Row& original) {
    store_->Delete(key, original);
    AfterWrite([&] {
        const std::int64_t pos = Cached(key);
        dense_.Deleted(key);
        count_ = std::max<std::int64_t>(count_ - 1, 0);
        TakeOut(pos);
        return -1;
    });
}

} // namespace arsenal::data
