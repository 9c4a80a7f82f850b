/*
 * Checks how queued cell writes are cut into rectangles, with no office involved. Queue gives each
 * write its position in the list as its value, so two writes to one cell can be told apart.
 * OneByOne replays the writes and ByBlocks the rectangles, each into a Grid where a later value
 * replaces an earlier one, and a cut is right when both grids are equal. One test also fixes the
 * exact rectangles, the other tries random paths.
 */
#include "office/calc/CellWriteQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

using namespace arsenal::office;

namespace {

struct At {
    int sheet;
    int32_t row;
    int32_t column;
};

CellWriteQueue Queue(const std::vector<At>& writes) {
    CellWriteQueue queue;
    int n = 0;
    for (const At& w : writes) {
        queue.Add(w.sheet, w.row, w.column, Variant(std::to_string(n++)));
    }
    return queue;
}

// Goes row by row, left to right, as the report writes: Pass(2, 1, 3, 5) gives 15 writes, from A2
// to E4.
std::vector<At> Pass(int32_t top, int32_t left, int32_t rows, int32_t columns) {
    std::vector<At> writes;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            writes.push_back({0, top + r, left + c});
        }
    }
    return writes;
}

std::vector<At> Concat(std::initializer_list<std::vector<At>> parts) {
    std::vector<At> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

using Grid = std::map<std::tuple<int, int32_t, int32_t>, std::string>;

Grid OneByOne(const CellWriteQueue& queue) {
    Grid grid;
    for (const CellWrite& w : queue.Writes()) {
        grid[{w.sheet, w.row, w.column}] = w.value.AsText();
    }
    return grid;
}

Grid ByBlocks(const CellWriteQueue& queue) {
    Grid grid;
    size_t expectedFirst = 0;
    for (const CellBlock& b : queue.Blocks()) {
        EXPECT_EQ(b.first, expectedFirst) << "blocks must follow the writes in order";
        for (int32_t r = 0; r < b.rows; ++r) {
            for (int32_t c = 0; c < b.columns; ++c) {
                // A block covers consecutive writes, row after row. In a block five columns wide
                // that starts at write 400, r = 2 and c = 3 lead to write 400 + 10 + 3 = 413.
                const CellWrite& w = queue.Writes()[b.first + static_cast<size_t>(r) * b.columns + c];
                EXPECT_EQ(w.sheet, b.sheet);
                EXPECT_EQ(w.row, b.top + r);
                EXPECT_EQ(w.column, b.left + c);
                grid[{b.sheet, b.top + r, b.left + c}] = w.value.AsText();
            }
        }
        expectedFirst += static_cast<size_t>(b.rows) * b.columns;
    }
    // Together with the check on b.first this proves that no write is left out or used twice.
    EXPECT_EQ(expectedFirst, queue.Size());
    return grid;
}

} // namespace

TEST(CellWriteQueue, CutsTheReportIntoFewRectangles) {
    struct Case {
        const char* name;
        std::vector<At> writes;
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> blocks; // top, left, rows, columns
    };
    // In the first case the header and the three rows have equal width and touch, so they join
    // into 4 by 5. In the second, A2 is narrower than the header and stays alone.
    const Case cases[] = {
        {"clearing, header, three rows of five",
         Concat({Pass(1, 1, 20, 20), Pass(1, 1, 1, 5), Pass(2, 1, 3, 5)}),
         {{1, 1, 20, 20}, {1, 1, 4, 5}}},
        {"empty table: header and A2",
         Concat({Pass(1, 1, 20, 20), Pass(1, 1, 1, 4), Pass(2, 1, 1, 1)}),
         {{1, 1, 20, 20}, {1, 1, 1, 4}, {2, 1, 1, 1}}},
        {"header wider than the cleared block",
         Concat({Pass(1, 1, 20, 20), Pass(1, 1, 1, 23), Pass(2, 1, 2, 23)}),
         {{1, 1, 20, 20}, {1, 1, 3, 23}}},
        {"a row cut short ends the block", {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}, {0, 3, 1}}, {{1, 1, 1, 2}, {2, 1, 2, 1}}},
        {"a gap starts a new block", {{0, 1, 1}, {0, 1, 3}}, {{1, 1, 1, 1}, {1, 3, 1, 1}}},
        {"the same cell twice stays two writes", {{0, 1, 1}, {0, 1, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}}},
        {"another sheet starts a new block", {{0, 1, 1}, {1, 1, 2}}, {{1, 1, 1, 1}, {1, 2, 1, 1}}},
    };
    for (const Case& c : cases) {
        CellWriteQueue queue = Queue(c.writes);
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> got;
        for (const CellBlock& b : queue.Blocks()) {
            got.emplace_back(b.top, b.left, b.rows, b.columns);
        }
        EXPECT_EQ(got, c.blocks) << c.name;
        EXPECT_EQ(ByBlocks(queue), OneByOne(queue)) << c.name;
    }
}

TEST(CellWriteQueue, BlocksLeaveEveryCellAsTheWritesInOrderDo) {
    // The fixed seed repeats the same paths on each run, so a failing round can be run again.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<At> writes;
        At at{0, 1, 1};
        int count = 1 + round % 60;
        for (int i = 0; i < count; ++i) {
            writes.push_back(at);
            // Steps 0 to 4 go right, 5 to 7 go down to a column from 1 to 3, and 8 jumps anywhere
            // in a 4 by 4 area on either sheet. A 9 stays put, so the same cell is written twice
            // in a row.
            int step = pick(random);
            if (step < 5) {
                ++at.column;
            } else if (step < 8) {
                ++at.row;
                at.column = 1 + pick(random) % 3;
            } else if (step < 9) {
                at = {pick(random) % 2, 1 + pick(random) % 4, 1 + pick(random) % 4};
            }
        }
        CellWriteQueue queue = Queue(writes);
        ASSERT_EQ(ByBlocks(queue), OneByOne(queue)) << "round " << round;
    }
}
