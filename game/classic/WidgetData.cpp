/*
 * Turns a compact text table of piece shapes into the nested rows and rate maps that dealing
 * reads. The constructor parses the table once, when the shared instance is first asked for, and
 * Config then hands out pointers into that instance. A shape's place in the table is its id minus
 * one, and saved boards store these ids, so the order of the entries is itself data.
 */
#include "classic/WidgetData.h"

#include <iterator>
#include <memory>

namespace {

struct CatalogueEntry {
    // Rows top to bottom, as the shape is seen on screen, split by '/'; '1' a block, '0' a hole.
    // Text rather than nested braces: nested initialiser lists compile to kilobytes of code.
    const char* rows;
    int startRate;  // 0: no entry in either rate table
    // Stored only when startRate is above zero; beside a zero start rate it is dropped.
    int endRate;
};

// A new shape belongs at the end, with SHAPE_COUNT raised to match. One inserted higher up would
// shift every later id and change the pieces a saved board restores.
constexpr CatalogueEntry CATALOGUE[] = {
    {"1", 100, 75},            // 1
    {"1/1", 100, 75},          // 2
    {"1/1/1", 90, 80},         // 3
    {"11", 100, 75},           // 4
    {"11/10", 85, 90},         // 5
    {"111", 90, 80},           // 6
    {"01/11", 85, 90},         // 7
    {"10/11", 85, 90},         // 8
    {"1111", 85, 95},          // 9
    {"11/11", 90, 95},         // 10
    {"11/01", 85, 90},         // 11
    {"1/1/1/1", 85, 95},       // 12
    {"11111", 75, 100},        // 13
    {"1/1/1/1/1", 75, 100},    // 14
    {"111/100/100", 70, 100},  // 15
    {"001/001/111", 70, 100},  // 16
    {"100/100/111", 70, 100},  // 17
    {"111/001/001", 70, 100},  // 18
    {"111/111/111", 70, 100},  // 19
    {"010/111/010", 0, 0},     // 20
    {"111/010", 70, 100},      // 21
    {"111/100", 0, 0},         // 22
    {"001/111", 0, 0},         // 23
    {"010/111", 70, 100},      // 24
    {"10/10/11", 0, 0},        // 25
    {"11/01/01", 0, 0},        // 26
    {"10/11/10", 70, 100},     // 27
    {"01/11/01", 70, 100},     // 28
    {"10/11/01", 0, 0},        // 29
    {"01/11/10", 0, 0},        // 30
    {"011/110", 0, 0},         // 31
    {"110/011", 0, 0},         // 32
    {"100/111", 0, 0},         // 33
    {"111/001", 0, 0},         // 34
    {"01/01/11", 0, 0},        // 35
    {"11/10/10", 0, 0},        // 36
};
static_assert(std::size(CATALOGUE) == WidgetData::SHAPE_COUNT);

// Begins with one empty row and opens another at each slash, so "11/10" gives {1, 1} and {1, 0}.
// Row lengths are neither checked nor padded: the text itself must keep them equal.
WidgetConfig Rows(const char* text) {
    WidgetConfig rows(1);
    for (const char* c = text; *c; ++c) {
        if (*c == '/')
            rows.emplace_back();
        else
            rows.back().push_back(*c == '1' ? 1 : 0);
    }
    return rows;
}

}  // namespace

WidgetData::WidgetData() {
    for (size_t i = 0; i < std::size(CATALOGUE); ++i) {
        const int id = int(i) + 1;
        allWidgetConfig.push_back(Rows(CATALOGUE[i].rows));
        // Unrated shapes such as id 20 get no key at all, so a lookup in either map must allow for
        // a missing id.
        if (CATALOGUE[i].startRate > 0) {
            startWidgetAppearRate[id] = CATALOGUE[i].startRate;
            endWidgetAppearRate[id] = CATALOGUE[i].endRate;
        }
    }
}

const WidgetData* WidgetData::Instance() {
    // Immutable once built, so one catalogue serves every engine of the process.
    static const std::unique_ptr<const WidgetData> instance(new WidgetData());
    return instance.get();
}

// The pointer leads into the shared instance and stays valid as long as that does; id 5 reads
// index 4.
const WidgetConfig* WidgetData::Config(int id) const {
    return IsValidId(id) ? &allWidgetConfig[size_t(id - 1)] : nullptr;
}
