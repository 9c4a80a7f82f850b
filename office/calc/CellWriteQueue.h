#pragma once
// Cell writes held back to be sent as bulk range writes. Writes are kept in their order; Blocks
// cuts that order into rectangles of consecutive writes (row by row, each row left to right), so
// that writing the blocks one after another gives every cell the value the last write gave it.

#include "office/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arsenal::office {

struct CellWrite {
    int sheet;      // which sheet, as the owner numbers them
    int32_t row;    // counted from 1
    int32_t column; // counted from 1
    Variant value;
};

struct CellBlock {
    int sheet;
    int32_t top;
    int32_t left;
    int32_t rows;
    int32_t columns;
    size_t first; // index of its first write; it holds rows * columns writes from there, row by row
};

class CellWriteQueue {
public:
    void Add(int sheet, int32_t row, int32_t column, Variant value);
    bool Empty() const { return writes_.empty(); }
    size_t Size() const { return writes_.size(); }
    const std::vector<CellWrite>& Writes() const { return writes_; }
    std::vector<CellBlock> Blocks() const;
    void Clear() { writes_.clear(); }

private:
    std::vector<CellWrite> writes_;
};

} // namespace arsenal::office
