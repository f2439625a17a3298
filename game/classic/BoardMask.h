#pragma once

#include <array>

#include "classic/WidgetData.h"

// The occupied cells of a square board as one bit per cell (row by row, stride = width), so that
// a shape is tested at one anchor with a single AND and at every anchor with one shift per block.
// The classic controller keeps it beside its cells for the fit and end tests.
class BoardMask {
public:
    using Bits = unsigned __int128;
    static constexpr int MAX_WIDTH = 11;  // 121 bits

    // A shape prepared for one board width.
    struct Shape {
        Bits bits = 0;     // the blocks, relative to the top-left corner of their bounding box
        Bits anchors = 0;  // top-left positions at which every block stays on the board
        std::array<int, 25> offsets{};  // bit offset of each block from that corner
        int count = 0;
        int top = 0;   // the bounding box's top row, relative to the centre cell
        int left = 0;  // its left column, relative to the centre cell
        int height = 0;
        int width = 0;
    };
    static Shape MakeShape(const WidgetConfig& config, int boardWidth);

    explicit BoardMask(int width = 10);
    int Width() const { return width; }
    void Set(int row, int column, bool occupied);
    bool Test(int row, int column) const;
    void ClearRow(int row);
    void ClearColumn(int column);
    void ClearAll() { occupied = 0; }
    // Every block on the board and on a free cell, with the shape's centre cell on (row, column).
    bool Fits(const Shape& shape, int row, int column) const;
    // Fits at some centre cell of the board, also keeping off the cells of `also` when given.
    bool FitsAnywhere(const Shape& shape, const BoardMask* also = nullptr) const;

private:
    static Bits Bit(int index) { return Bits(1) << index; }
    int width;
    Bits occupied = 0;
    Bits board = 0;  // every cell of the board
    Bits rowBits = 0;     // row 0
    Bits columnBits = 0;  // column 0
};
