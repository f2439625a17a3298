#pragma once

// One placed block of a saved board: its colour group and its cell.
// Written and read by GameDataSave for the classic controller.
struct BlockData {
    int ColorID = 0;
    int RowNum = 0;
    int ColumnNum = 0;
};
