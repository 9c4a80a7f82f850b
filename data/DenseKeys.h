#pragma once
// The keys of a table whose rows are numbered 1, 2, 3, ... (an integer key with no gap, in the
// table's own order): the key at a position is then first + position, and a keyset cursor fetches
// no key at all. The cursor learns it when it counts (CountedRows) and keeps it by its own writes: a
// row appended after the last keeps the run, as does the first or the last one deleted; a row
// inserted with a key of its own, a gap, or a key changed ends it until the next count.

#include "data/Store.h"

#include <cstdint>
#include <optional>

namespace arsenal::data {

class DenseKeys {
public:
    // After a count, with the keys' range when the store could tell it.
    void Counted(const CountedRows& counted) {
        dense_ = counted.keyRange && counted.rows > 0 &&
                 counted.keyRange->second - counted.keyRange->first + 1 == counted.rows;
        first_ = counted.keyRange ? counted.keyRange->first : 0;
        count_ = counted.rows;
    }
    void Forget() { dense_ = false; }

    std::optional<RowKey> At(std::int64_t pos) const {
        if (!dense_ || pos < 0 || pos >= count_) {
            return std::nullopt;
        }
        return RowKey{{Value::FromInteger(first_ + pos)}};
    }

    // The position of the row with that key, when the run holds it.
    std::optional<std::int64_t> PositionOf(const RowKey& key) const {
        const std::optional<std::int64_t> k = IntegerOf(key);
        if (!dense_ || !k || *k < first_ || *k - first_ >= count_) {
            return std::nullopt;
        }
        return *k - first_;
    }

    void Inserted(const RowKey& key) {
        if (dense_ && IntegerOf(key) == first_ + count_) {
            ++count_;
        } else {
            dense_ = false;
        }
    }
    void Deleted(const RowKey& key) {
        const std::optional<std::int64_t> k = IntegerOf(key);
        if (dense_ && k == first_ + count_ - 1) {
            --count_;
        } else if (dense_ && k == first_) {
            ++first_;
            --count_;
        } else {
            dense_ = false;
        }
    }
    void Updated(const RowKey& key, const RowKey& stored) {
        if (key != stored) {
            dense_ = false;
        }
    }

private:
    static std::optional<std::int64_t> IntegerOf(const RowKey& key) {
        if (key.parts.size() != 1 || key.parts[0].kind != Value::Integer) {
            return std::nullopt;
        }
        return key.parts[0].integer;
    }

    bool dense_ = false;
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
};

} // namespace arsenal::data
