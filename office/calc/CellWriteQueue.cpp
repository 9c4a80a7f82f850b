#include "office/calc/CellWriteQueue.h"

namespace arsenal::office {

void CellWriteQueue::Add(int sheet, int32_t row, int32_t column, Variant value) {
    writes_.push_back(CellWrite{sheet, row, column, std::move(value)});
}

std::vector<CellBlock> CellWriteQueue::Blocks() const {
    std::vector<CellBlock> blocks;
    size_t i = 0;
    while (i < writes_.size()) {
        const CellWrite& start = writes_[i];
        CellBlock block{start.sheet, start.row, start.column, 1, 1, i};
        size_t next = i + 1;
        // The first row grows to the right while the writes follow on.
        while (next < writes_.size() && writes_[next].sheet == block.sheet && writes_[next].row == block.top &&
               writes_[next].column == block.left + block.columns) {
            ++block.columns;
            ++next;
        }
        // Further rows join only whole: same left column, same width, the row just below.
        while (next + block.columns <= writes_.size()) {
            bool whole = true;
            for (int32_t c = 0; c < block.columns && whole; ++c) {
                const CellWrite& w = writes_[next + c];
                whole = w.sheet == block.sheet && w.row == block.top + block.rows && w.column == block.left + c;
            }
            if (!whole) {
                break;
            }
            ++block.rows;
            next += block.columns;
        }
        blocks.push_back(block);
        i = next;
    }
    return blocks;
}

} // namespace arsenal::office
