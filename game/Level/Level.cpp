/*
 * Turns the text of a level file into a Level record and passes a finished record to the shared
 * level check. FromJson takes both matrices or nothing: one missing key, odd row or value that
 * does not fit an int rejects the whole text. Whether the numbers make a playable board is left to
 * Problem, so a record can parse and still be refused.
 */
#include "Level/Level.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "Level/LevelCheck.h"
#include "classic/WidgetData.h"
#include "engine/Json.h"

namespace Level {

namespace {

std::optional<std::vector<std::vector<int>>> IntegerRows(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    std::vector<std::vector<int>> rows;
    for (const auto& row : *it) {
        if (!row.is_array()) return std::nullopt;
        std::vector<int>& out = rows.emplace_back();
        for (const auto& value : row) {
            if (!value.is_number_integer()) return std::nullopt;
            // Unsigned values are compared before the signed read, where one beyond the long long
            // range would turn negative and could pass as a small number. 4294967295 stops here.
            if (value.is_number_unsigned() &&
                value.get<unsigned long long>() > unsigned(std::numeric_limits<int>::max())) {
                return std::nullopt;
            }
            const auto wide = value.get<long long>();
            if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
                return std::nullopt;
            out.push_back(int(wide));
        }
    }
    return rows;
}

}  // namespace

std::optional<Level> Level::FromJson(const std::string& text) {
    const nlohmann::json json = engine::ParseJson(text);
    if (!json.is_object()) return std::nullopt;
    auto grid = IntegerRows(json, "allWoodPosition");
    auto pieces = IntegerRows(json, "allWidget");
    if (!grid || !pieces) return std::nullopt;
    Level level;
    level.allWoodPosition = std::move(*grid);
    level.allWidget = std::move(*pieces);
    return level;
}

std::string Level::Problem() const {
    return CheckLevel(allWoodPosition, allWidget, WidgetData::Instance()->allWidgetConfig);
}

}  // namespace Level
