#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/levelgen/Random.h"

// Builds challenge levels that are solvable by construction: it assembles a board from catalogue
// pieces laid edge to edge, then keeps only boards those pieces tile in exactly one way.
// Called by the levelgen command line, once per level number.
namespace levelgen {

// One level: the grid (0 to fill, -1 filled, 1 outside) and each piece with its solution cell.
struct GeneratedLevel {
    std::vector<std::vector<int>> grid;
    std::vector<int> ids;
    std::vector<int> centreRows;
    std::vector<int> centreColumns;
    long searchNodes = 0;
};

// What grows with the level number.
struct Difficulty {
    int pieces = 4;
    int maxRows = 4;
    int maxColumns = 4;
    int compactness = 4;   // how strongly a new piece seeks contact: high gives blocky outlines
    int filledCells = 0;   // pre-filled cells added inside the outline
    int candidates = 1;    // uniquely solvable boards compared; the one needing most trial wins
    bool easiest = false;  // keep the candidate needing least trial (the tutorial)
    std::vector<std::pair<int, uint64_t>> pool;  // piece ids and their draw weights
};

Difficulty DifficultyOf(int level);

class LevelGenerator {
  public:
    explicit LevelGenerator(uint64_t seed) : seed(seed) {}
    // A uniquely solvable level, or nothing if none turned up within the attempt budget.
    std::optional<GeneratedLevel> Generate(int level) const;

  private:
    std::optional<GeneratedLevel> Assemble(const Difficulty& difficulty, Random& random) const;
    uint64_t seed;
};

}  // namespace levelgen
