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

constexpr std::int64_t kRows = 3'000'000'007; // more than 2^31 and than 2^32 / 2

class GeneratedRows : public TableStore {
public:
    explicit GeneratedRows(bool dense) : dense_(dense) { fields_.push_back(FieldDef{"n", ftInteger, 0, false, true}); }

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    std::string ReadOnlyReason() const override { return "Строки созданы, а не прочитаны: изменять их нельзя."; }
    void Select(const std::optional<RowFilter>&, const std::vector<int>&) override {}
    std::int64_t Count() override { return kRows; }
    // One chunk of keys by offset. With fromEnd the offset counts back from the last row and the
    // keys come in descending order: offset 0 and limit 2 give 3000000007 and 3000000006.
    // Positions outside the table are skipped, so a chunk at either edge is shorter than limit and
    // no key is made for a row that does not exist.
    std::vector<RowKey> Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) override {
        std::vector<RowKey> keys;
        for (std::int64_t i = 0; i < limit; ++i) {
            const std::int64_t pos = fromEnd ? kRows - 1 - offset - i : offset + i;
            if (pos >= 0 && pos < kRows) {
                keys.push_back(Key(pos + 1));
            }
        }
        return keys;
    }
    // The seek leaves the given key itself out, since i starts from 1, and returns the nearest key
    // first: before key 5 with limit 3 come 4, 3, 2. Before key 2 there is only 1.
    std::vector<RowKey> KeysNear(const RowKey& key, std::int64_t limit, bool before) override {
        std::vector<RowKey> keys;
        for (std::int64_t i = 1; i <= limit; ++i) {
            const std::int64_t n = key.parts[0].integer + (before ? -i : i);
            if (n >= 1 && n <= kRows) {
                keys.push_back(Key(n));
            }
        }
        return keys;
    }
    std::optional<RowKey> KeyByArithmetic(std::int64_t pos) override {
        // The sparse variant answers nothing for every position, which leaves Keys and KeysNear as
        // the ways to a key.
        if (!dense_ || pos < 0 || pos >= kRows) {
            return std::nullopt;
        }
        return Key(pos + 1);
    }
    std::vector<std::optional<Row>> Rows(const std::vector<RowKey>& keys) override {
        std::vector<std::optional<Row>> rows;
        // One row per key in the order of the keys, its single value taken from the key, so a
        // wrongly mapped position shows up as a wrong number in the field.
        for (const RowKey& key : keys) {
            rows.push_back(Row{key.parts[0]});
        }
        return rows;
    }
    std::int64_t PositionOf(const RowKey& key) override { return key.parts[0].integer - 1; }
    RowKey Insert(const Row&, const std::vector<bool>&) override { throw EDatabaseError(ReadOnlyReason()); }
    RowKey Update(const RowKey&, const Row&, const Row&, const std::vector<bool>&) override {
        throw EDatabaseError(ReadOnlyReason());
    }
    void Delete(const RowKey&, const Row&) override { throw EDatabaseError(ReadOnlyReason()); }

private:
    static RowKey Key(std::int64_t n) { return RowKey{{Value::FromInteger(n)}}; }

    bool dense_;
    std::vector<FieldDef> fields_;
};

class GeneratedDataSet : public TDataSet {
public:
    explicit GeneratedDataSet(bool dense) : dense_(dense) {}

protected:
    // The flag is kept in the dataset because the engine is built here, after the constructor has
    // run. The cursor takes ownership of the engine.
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

    // This is 2147483653. The 64-bit one matters: shifting a plain int by 31 would overflow before
    // the sum is widened.
    const std::int64_t middle = (std::int64_t{1} << 31) + 5;
    t.SetRecNo(middle);
    EXPECT_EQ(t.RecNo(), middle);
    EXPECT_EQ(t.Fields(0)->AsString(), std::to_string(middle));
    t.Prior();
    EXPECT_EQ(t.Fields(0)->AsString(), std::to_string(middle - 1));

    // The cursor stands on row 2147483652 after Prior, so of the 4294967296 steps asked for only
    // 852516355 can be made, and MoveBy returns the steps made.
    EXPECT_EQ(t.MoveBy(std::int64_t{1} << 32), kRows - (middle - 1));
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), kRows);
    // INT64_MIN has no positive counterpart in 64 bits, so a move that negates its distance would
    // overflow. From the last row to the first is -3000000006 steps.
    EXPECT_EQ(t.MoveBy(INT64_MIN), 1 - kRows);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);

    // View rows count from 0 and RecNo from 1, so view row kRows - 2 is record kRows - 1. View row
    // kRows is one past the end and gives empty text.
    t.GoToViewRow(kRows - 2);
    EXPECT_EQ(t.RecNo(), kRows - 1);
    EXPECT_EQ(t.ViewText(kRows - 1, 0), std::to_string(kRows));
    EXPECT_EQ(t.ViewText(middle, 0), std::to_string(middle + 1));
    EXPECT_EQ(t.ViewText(kRows, 0), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, LargeTableTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dense" : "fetched"; });
