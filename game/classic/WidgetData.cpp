#include "classic/WidgetData.h"

#include <memory>

namespace {

struct CatalogueEntry {
    WidgetConfig rows;
    int startRate;  // 0: no entry in either rate table
    int endRate;
};

// Rows are written top to bottom, as the shapes are seen on screen.
const std::vector<CatalogueEntry>& Catalogue() {
    static const std::vector<CatalogueEntry> entries = {
        {{{1}}, 100, 75},                              // 1
        {{{1}, {1}}, 100, 75},                         // 2
        {{{1}, {1}, {1}}, 90, 80},                     // 3
        {{{1, 1}}, 100, 75},                           // 4
        {{{1, 1}, {1, 0}}, 85, 90},                    // 5
        {{{1, 1, 1}}, 90, 80},                         // 6
        {{{0, 1}, {1, 1}}, 85, 90},                    // 7
        {{{1, 0}, {1, 1}}, 85, 90},                    // 8
        {{{1, 1, 1, 1}}, 85, 95},                      // 9
        {{{1, 1}, {1, 1}}, 90, 95},                    // 10
        {{{1, 1}, {0, 1}}, 85, 90},                    // 11
        {{{1}, {1}, {1}, {1}}, 85, 95},                // 12
        {{{1, 1, 1, 1, 1}}, 75, 100},                  // 13
        {{{1}, {1}, {1}, {1}, {1}}, 75, 100},          // 14
        {{{1, 1, 1}, {1, 0, 0}, {1, 0, 0}}, 70, 100},  // 15
        {{{0, 0, 1}, {0, 0, 1}, {1, 1, 1}}, 70, 100},  // 16
        {{{1, 0, 0}, {1, 0, 0}, {1, 1, 1}}, 70, 100},  // 17
        {{{1, 1, 1}, {0, 0, 1}, {0, 0, 1}}, 70, 100},  // 18
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 70, 100},  // 19
        {{{0, 1, 0}, {1, 1, 1}, {0, 1, 0}}, 0, 0},     // 20
        {{{1, 1, 1}, {0, 1, 0}}, 70, 100},             // 21
        {{{1, 1, 1}, {1, 0, 0}}, 0, 0},                // 22
        {{{0, 0, 1}, {1, 1, 1}}, 0, 0},                // 23
        {{{0, 1, 0}, {1, 1, 1}}, 70, 100},             // 24
        {{{1, 0}, {1, 0}, {1, 1}}, 0, 0},              // 25
        {{{1, 1}, {0, 1}, {0, 1}}, 0, 0},              // 26
        {{{1, 0}, {1, 1}, {1, 0}}, 70, 100},           // 27
        {{{0, 1}, {1, 1}, {0, 1}}, 70, 100},           // 28
        {{{1, 0}, {1, 1}, {0, 1}}, 0, 0},              // 29
        {{{0, 1}, {1, 1}, {1, 0}}, 0, 0},              // 30
        {{{0, 1, 1}, {1, 1, 0}}, 0, 0},                // 31
        {{{1, 1, 0}, {0, 1, 1}}, 0, 0},                // 32
        {{{1, 0, 0}, {1, 1, 1}}, 0, 0},                // 33
        {{{1, 1, 1}, {0, 0, 1}}, 0, 0},                // 34
        {{{0, 1}, {0, 1}, {1, 1}}, 0, 0},              // 35
        {{{1, 1}, {1, 0}, {1, 0}}, 0, 0},              // 36
    };
    return entries;
}

}  // namespace

WidgetData::WidgetData() {
    const auto& entries = Catalogue();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int id = int(i) + 1;
        allWidgetConfig.push_back(entries[i].rows);
        if (entries[i].startRate > 0) {
            startWidgetAppearRate[id] = entries[i].startRate;
            endWidgetAppearRate[id] = entries[i].endRate;
        }
    }
}

const WidgetData* WidgetData::Instance() {
    // Immutable once built, so one catalogue serves every engine of the process.
    static const std::unique_ptr<const WidgetData> instance(new WidgetData());
    return instance.get();
}

const WidgetConfig* WidgetData::Config(int id) const {
    return IsValidId(id) ? &allWidgetConfig[size_t(id - 1)] : nullptr;
}
