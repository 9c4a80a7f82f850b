// Positions past 2^31 on the way from the cursor to the viewers. No file of that many rows fits a
// test, so the rows come from an engine of generated rows behind the same seam as the real ones:
// row n (from 1) holds n, its key is n. Dense, the cursor maps positions by arithmetic; sparse,
// it fetches keys in chunks by offset and by seek, as it does for a table with gaps.

#include "data/DataSet.h"
#include "data/KeysetCursor.h"
#include "data/Store.h"

#include <gtest/gtest.h>
#include <memory>

using namespace arsenal::data;

namespace {

// Takes a dataset of three billion rows through opening, moving, viewing and searching, and checks
// that row numbers above 2^31 come back exact. GeneratedDataSet supplies a KeysetCursor that owns
// a GeneratedRows, which computes keys and rows from their numbers and stores none. The dense flag
// passes from the test parameter through the dataset to the store, where it changes only what
// Count reports. Row numbers and keys run from 1, positions and view rows from 0.
constexpr std::int64_t kRows = 3'000'000'007; // more than 2^31 and than 2^32 / 2

class GeneratedRows : public TableStore {
public:
    explicit GeneratedRows(bool dense) : dense_(dense) { fields_.push_back(FieldDef{"n", ftInteger, 0, false, true}); }

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    std::string ReadOnlyReason() const override { return "Строки созданы, а не прочитаны: изменять их нельзя."; }
    // The filter and the order are ignored, so the rows stay in order of n whatever is asked for.
    void Select(const RowFilter&, const RowOrder&) override {}
    CountedRows Count() override {
        CountedRows counted{kRows, std::nullopt};
        if (dense_) {
            // The range is inclusive and exactly as wide as the count, 3000000007 - 1 + 1, so it
            // leaves no room for gaps. In the other mode it stays unset, though the keys served
            // are the same.
            counted.keyRange = std::make_pair(std::int64_t{1}, kRows);
        }
        return counted;
    }
    std::vector<RowKey> Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) override {
        std::vector<RowKey> keys;
        for (std::int64_t i = 0; i < limit; ++i) {
            // From the end, offset 0 is the last row and the keys descend: offset 0 with i = 1
            // gives position 3000000005, key 3000000006. Positions outside the table are skipped,
            // so the result may be shorter than limit, or empty.
            const std::int64_t pos = fromEnd ? kRows - 1 - offset - i : offset + i;
            if (pos >= 0 && pos < kRows) {
                keys.push_back(Key(pos + 1));
            }
        }
        return keys;
    }
    std::vector<RowKey> KeysNear(const RowKey& key, std::int64_t limit, bool before) override {
        std::vector<RowKey> keys;
        for (std::int64_t i = 1; i <= limit; ++i) {
            // Counting from 1 leaves the given key itself out. The nearest key comes first either
            // way: before key 10 with a limit of 3 come 9, 8, 7.
            const std::int64_t n = key.parts[0].integer + (before ? -i : i);
            if (n >= 1 && n <= kRows) {
                keys.push_back(Key(n));
            }
        }
        return keys;
    }
    std::vector<std::optional<Row>> Rows(const std::vector<RowKey>& keys) override {
        std::vector<std::optional<Row>> rows;
        for (const RowKey& key : keys) {
            // The key's value is the whole row, so there is one result for each key, in the same
            // order, and none is reported as missing.
            rows.push_back(Row{key.parts[0]});
        }
        return rows;
    }
    std::vector<KeyedRow> RowsAfter(const RowKey& key, std::int64_t limit) override {
        std::vector<KeyedRow> rows;
        for (const RowKey& k : KeysNear(key, limit, false)) {
            rows.push_back({k, Row{k.parts[0]}});
        }
        return rows;
    }
    bool Selected(const RowKey&) override { return true; }
    std::int64_t PositionOf(const RowKey& key) override { return key.parts[0].integer - 1; }
    // Row n holds n: the first match of a text at or past a row is found by counting on.
    std::optional<RowKey> FindKey(int, const std::string& text, const std::vector<Value>&, const RowKey& from,
                                  bool backward) override {
        // The loop begins one step away from this number, so the row of `from` is not tried
        // itself. An empty key stands just outside the table: 0 makes row 1 the first tried going
        // forward, kRows + 1 makes it the last row going backward.
        const std::int64_t start = from.Empty() ? (backward ? kRows + 1 : 0) : from.parts[0].integer;
        const std::int64_t step = backward ? -1 : 1;
        // The search gives up after a million rows, so a text with no match nearby does not cost a
        // walk over three billion.
        for (std::int64_t n = start + step, tried = 0; n >= 1 && n <= kRows && tried < 1000000; n += step, ++tried) {
            if (std::to_string(n).find(text) != std::string::npos) {
                return Key(n);
            }
        }
        return std::nullopt;
    }
    RowKey Insert(const Row&, const std::vector<bool>&) override { throw EDatabaseError(ReadOnlyReason()); }
    RowKey Update(const RowKey&, const Row&, const Row&, const std::vector<bool>&) override {
        throw EDatabaseError(ReadOnlyReason());
    }
    void Delete(const RowKey&, const Row&) override { throw EDatabaseError(ReadOnlyReason()); }

private:
    // Each key has a single integer part; the methods above read parts[0].integer without
    // checking, so keys of another shape must not reach them.
    static RowKey Key(std::int64_t n) { return RowKey{{Value::FromInteger(n)}}; }

    bool dense_;
    std::vector<FieldDef> fields_;
};

class GeneratedDataSet : public TDataSet {
public:
    explicit GeneratedDataSet(bool dense) : dense_(dense) {}

protected:
    std::unique_ptr<RecordSource> CreateSource() override {
        return std::make_unique<KeysetCursor>(std::make_unique<GeneratedRows>(dense_));
    }

private:
    bool dense_;
};

} // namespace

class LargeTableTest : public ::testing::TestWithParam<bool> {};

TEST_P(LargeTableTest, EveryPositionIsReachedAndNamedWithoutOverflow) {
    GeneratedDataSet t(GetParam());
    t.Open();
    EXPECT_EQ(t.RecordCount(), kRows);
    EXPECT_EQ(t.ViewRowCount(), kRows);

    t.Last();
    EXPECT_EQ(t.RecNo(), kRows);
    EXPECT_EQ(t.ViewRow(), kRows - 1);
    EXPECT_EQ(t.Fields(0)->AsString(), std::to_string(kRows));

    // 2147483653, which a signed 32-bit integer cannot hold.
    const std::int64_t middle = (std::int64_t{1} << 31) + 5;
    t.SetRecNo(middle);
    EXPECT_EQ(t.RecNo(), middle);
    EXPECT_EQ(t.Fields(0)->AsString(), std::to_string(middle));
    t.Prior();
    EXPECT_EQ(t.Fields(0)->AsString(), std::to_string(middle - 1));

    // Asks for 4294967296 rows, but from row 2147483652 only 852516355 remain; the result is the
    // distance really moved. Cut to 32 bits, the request would be 0.
    EXPECT_EQ(t.MoveBy(std::int64_t{1} << 32), kRows - (middle - 1));
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), kRows);
    // INT64_MIN has no positive counterpart in 64 bits, so negating it to get a distance would
    // overflow. The move expected is from the last row to the first, -3000000006.
    EXPECT_EQ(t.MoveBy(INT64_MIN), 1 - kRows);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);

    t.GoToViewRow(kRows - 2);
    EXPECT_EQ(t.RecNo(), kRows - 1);
    EXPECT_EQ(t.ViewText(kRows - 1, 0), std::to_string(kRows));
    EXPECT_EQ(t.ViewText(middle, 0), std::to_string(middle + 1));
    EXPECT_EQ(t.ViewText(kRows, 0), "");
}

TEST_P(LargeTableTest, FindLandsOnPositionsPast2To31) {
    GeneratedDataSet t(GetParam());
    t.Open();
    const std::int64_t start = (std::int64_t{1} << 31) + 100;
    t.SetRecNo(start);
    // Past row 2^31 + 100 = 2147483748 the next row holding "3707" is 2147493707, and the one
    // before that 2147483707.
    EXPECT_EQ(t.FindRecord("n", "3707", false), TFindResult::Found);
    EXPECT_EQ(t.RecNo(), 2147493707);
    EXPECT_EQ(t.Fields(0)->AsString(), "2147493707");
    // The search starts from the match just found, 10000 rows further on, which must not be found
    // again. Both distances, 9959 forward and 10000 back, are within the million rows FindKey
    // tries.
    EXPECT_EQ(t.FindRecord("n", "3707", true), TFindResult::Found);
    EXPECT_EQ(t.RecNo(), 2147483707);
    t.Last();
    EXPECT_EQ(t.FindRecord("n", "3000000006", true), TFindResult::Found);
    EXPECT_EQ(t.RecNo(), kRows - 1);
}

// Each test runs in both modes, and the suffix in its name tells which one failed.
INSTANTIATE_TEST_SUITE_P(Keys, LargeTableTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dense" : "fetched"; });
