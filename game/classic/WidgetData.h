#pragma once

#include <map>
#include <vector>

// A piece shape: rows from the top, each row from the left; 1 is a block, 0 a hole.
using WidgetConfig = std::vector<std::vector<int>>;

// The piece catalogue: the 36 shapes (piece id k is shape k - 1) and the two acceptance-rate
// tables the classic dealing reads. Built once on first use, never changed; both modes read it.
class WidgetData {
public:
    static constexpr int SHAPE_COUNT = 36;

    std::vector<WidgetConfig> allWidgetConfig;
    std::map<int, int> startWidgetAppearRate;
    std::map<int, int> endWidgetAppearRate;

    static const WidgetData* Instance();

    // The shape of a piece id, or nullptr outside 1 to SHAPE_COUNT.
    const WidgetConfig* Config(int id) const;
    static bool IsValidId(int id) { return id >= 1 && id <= SHAPE_COUNT; }

private:
    WidgetData();
};
