#pragma once

#include <optional>
#include <vector>

// The greedy bot: plays classic games through the real game, choosing each move by the most lines
// cleared, then the fewest isolated empty cells, and checks the game's invariants after every move.
namespace app {

// The bot's own model of a classic board: which cells are full.
struct BoardModel {
    struct Outcome {
        int blocks = 0;
        int lines = 0;
        int points = 0;  // the blocks plus the clear bonus
    };
    int width = 10;
    std::vector<unsigned char> full;

    // Whether the shape fits with its centre cell on (row, column).
    bool Fits(const std::vector<std::vector<int>>& shape, int row, int column) const;
    // Places the shape there and clears every full row and column.
    Outcome Place(const std::vector<std::vector<int>>& shape, int row, int column);
};

// What the bot met besides moves: proof that it went through the game's dialogs and adverts.
struct BotStats {
    int offersDeclined = 0;
    int adverts = 0;
    int otherDialogs = 0;
};

struct BotMove {
    int piece = 0;  // index into the waiting pieces
    int row = 0;
    int column = 0;
    int lines = 0;
    int isolated = 0;
    int blocks = 0;
};

// The best placement of any of the pieces (by catalogue id), or nothing when none fits.
std::optional<BotMove> ChooseGreedyMove(const BoardModel& board, const std::vector<int>& pieceIds);

}  // namespace app
