/*
 * Keeps a square board as bits, cell (row, column) being bit row * width + column, so that
 * placement tests become shifts and ANDs. MakeShape prepares a piece once for a given board width,
 * and Fits and FitsAnywhere then test it against the occupied cells. The shape must be made with
 * the same width as the mask, since its offsets depend on it.
 */
#include "classic/BoardMask.h"

#include <algorithm>
#include <climits>

// Trims the config to the bounding box of its 1 cells. The box's top and left are kept relative to
// the config's middle cell: in a 3 by 3 config whose first filled row is 0, top is 0 - 1 = -1. A
// config without a 1 gives an empty shape.
BoardMask::Shape BoardMask::MakeShape(const WidgetConfig& config, int boardWidth) {
    Shape shape;
    if (config.empty()) return shape;
    const int rows = int(config.size());
    const int columns = int(config[0].size());
    int minRow = INT_MAX, maxRow = INT_MIN, minColumn = INT_MAX, maxColumn = INT_MIN;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < int(config[size_t(i)].size()); ++j) {
            if (config[size_t(i)][size_t(j)] != 1) continue;
            minRow = std::min(minRow, i), maxRow = std::max(maxRow, i);
            minColumn = std::min(minColumn, j), maxColumn = std::max(maxColumn, j);
        }
    }
    if (minRow == INT_MAX) return shape;
    shape.top = minRow - rows / 2;
    shape.left = minColumn - columns / 2;
    shape.height = maxRow - minRow + 1;
    shape.width = maxColumn - minColumn + 1;
    for (int i = minRow; i <= maxRow; ++i) {
        for (int j = minColumn; j < int(config[size_t(i)].size()); ++j) {
            if (config[size_t(i)][size_t(j)] != 1 || shape.count >= int(shape.offsets.size())) continue;
            // On a board 8 wide, the cell one down and one right of the box's corner gets offset 1
            // * 8 + 1 = 9.
            const int offset = (i - minRow) * boardWidth + (j - minColumn);
            shape.offsets[size_t(shape.count++)] = offset;
            shape.bits |= Bit(offset);
        }
    }
    // Anchors are the corner cells that keep the whole box on the board: 2 high and 3 wide on
    // width 8 allows rows 0 to 6 and columns 0 to 5. A box larger than the board gets none.
    for (int r = 0; r + shape.height <= boardWidth; ++r) {
        for (int c = 0; c + shape.width <= boardWidth; ++c) shape.anchors |= Bit(r * boardWidth + c);
    }
    return shape;
}

BoardMask::BoardMask(int width_) : width(std::clamp(width_, 1, MAX_WIDTH)) {
    for (int i = 0; i < width * width; ++i) board |= Bit(i);
    for (int c = 0; c < width; ++c) rowBits |= Bit(c);
    for (int r = 0; r < width; ++r) columnBits |= Bit(r * width);
}

void BoardMask::Set(int row, int column, bool value) {
    if (row < 0 || column < 0 || row >= width || column >= width) return;
    if (value) occupied |= Bit(row * width + column);
    else occupied &= ~Bit(row * width + column);
}

bool BoardMask::Test(int row, int column) const {
    if (row < 0 || column < 0 || row >= width || column >= width) return false;
    return (occupied & Bit(row * width + column)) != 0;
}

void BoardMask::ClearRow(int row) {
    if (row >= 0 && row < width) occupied &= ~(rowBits << (row * width));
}

// columnBits marks column 0 in every row, so shifting by column moves the whole line sideways.
void BoardMask::ClearColumn(int column) {
    if (column >= 0 && column < width) occupied &= ~(columnBits << column);
}

// Row and column place the config's middle cell, not the box's corner. The bounds test must come
// before the shift, which needs a non-negative distance and would otherwise let cells wrap into
// the next row.
bool BoardMask::Fits(const Shape& shape, int row, int column) const {
    if (shape.count == 0) return row >= 0 && column >= 0 && row < width && column < width;
    const int top = row + shape.top, left = column + shape.left;
    if (top < 0 || left < 0 || top + shape.height > width || left + shape.width > width) return false;
    return (occupied & (shape.bits << (top * width + left))) == 0;
}

// Tests all positions at once: after shifting free right by an offset, bit p tells whether cell p
// + offset is free, so ANDing over the offsets keeps the corners where every cell is free. With
// offset 9 on width 8, bit 0 reads row 1, column 1. Starting from shape.anchors rules out wrapping
// round an edge. Cells taken in also count as occupied, so it must have the same width.
bool BoardMask::FitsAnywhere(const Shape& shape, const BoardMask* also) const {
    if (shape.count == 0) return true;
    const Bits free = ~(also ? occupied | also->occupied : occupied) & board;
    Bits anchors = shape.anchors;
    for (int k = 0; k < shape.count && anchors; ++k) anchors &= free >> shape.offsets[size_t(k)];
    return anchors != 0;
}
