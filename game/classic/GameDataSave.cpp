/*
 * Turns the classic board into a JSON record and back, and keeps one saved game per board size on
 * disk. A save gathers the live blocks and pieces into levelData, writes it as text and then
 * empties levelData. A load runs the other way: the text goes through Parse, which accepts a
 * record whole or not at all, and guide boards pass the same checks. An empty file means no saved
 * game, so clearing a save empties the file instead of deleting it.
 */
#include "classic/GameDataSave.h"

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "classic/MainGameController.h"
#include "classic/WidgetData.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidget.h"
#include "platform/TestHelper.h"

// LoadLevelData replaces this even when it fails, so a refused save leaves nullopt here rather
// than the record before it. SaveData writes whatever it holds at that moment.
std::optional<LevelData> GameDataSave::levelData;

namespace {

constexpr size_t MAX_RECORD_BYTES = 1u << 20;

// Reads an optional integer member: absent leaves the fallback, anything but an int in range fails.
bool ReadInt(const nlohmann::json& object, const char* key, int& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    // The unsigned case comes first because the library also counts unsigned values as integers:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range test below.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > uint64_t(INT_MAX)) return false;
        out = int(v);
        return true;
    }
    if (!it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

// A piece's position: a number a float holds, else the position stays unset (narrowing a larger
// double to float is undefined, and infinity would be written back as null).
void ReadPosition(const nlohmann::json& object, const char* key, float& out) {
    // A bad position does not refuse the record, because restoring a board uses the piece's Id and
    // Index and not X or Y.
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return;
    const double v = it->get<double>();
    if (std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max())) out = float(v);
}

// An array member, or an empty one when absent; nullptr when present but not an array.
const nlohmann::json* ReadArray(const nlohmann::json& object, const char* key) {
    // Static, so the address handed out for a missing member stays valid after the return. The
    // other result points into the caller's object, which must outlive its use.
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = object.find(key);
    if (it == object.end()) return &empty;
    return it->is_array() ? &*it : nullptr;
}

std::optional<LevelData> Reject(const std::string& why) {
    engine::log::Warning("saved board ignored: " + why);
    return std::nullopt;
}

}  // namespace

std::string GameDataSave::ToJson(const LevelData& data) {
    // Written in the record's own key order by hand: an order-keeping JSON type of its own would
    // bring a second copy of the library's writer into the browser build. Numbers as it writes them.
    auto number = [](auto value) { return nlohmann::json(value).dump(); };
    // An empty board with score 5 comes out as {"Score":5,"AllBlock":[],"widgets":[]}. The comma
    // belongs to the front of an element, so the first one goes without.
    std::string out = "{\"Score\":" + number(data.Score) + ",\"AllBlock\":[";
    for (size_t i = 0; i < data.AllBlock.size(); ++i) {
        const BlockData& block = data.AllBlock[i];
        out += (i ? ",{\"ColorID\":" : "{\"ColorID\":") + number(block.ColorID) +
               ",\"RowNum\":" + number(block.RowNum) + ",\"ColumnNum\":" + number(block.ColumnNum) + "}";
    }
    // The Tutorial key is written when true and left out otherwise; Parse reads a missing key as
    // false.
    out += data.Tutorial ? "],\"Tutorial\":true,\"widgets\":[" : "],\"widgets\":[";
    for (size_t i = 0; i < data.widgets.size(); ++i) {
        const WidgetDataModel& widget = data.widgets[i];
        out += (i ? ",{\"Id\":" : "{\"Id\":") + number(widget.Id) + ",\"Index\":" + number(widget.Index) +
               ",\"X\":" + number(widget.X) + ",\"Y\":" + number(widget.Y) + "}";
    }
    return out + "]}";
}

std::optional<LevelData> GameDataSave::Parse(const std::string& text, int boardWidth) {
    // Missing members are allowed: {} gives a board with score 0, no blocks and no pieces. A
    // present member of the wrong type, X and Y apart, refuses the whole record.
    const nlohmann::json root = engine::ParseJson(text);
    if (root.is_discarded()) return Reject("not valid JSON");
    if (!root.is_object()) return Reject("not a record");
    LevelData data;
    if (!ReadInt(root, "Score", data.Score) || data.Score < 0) return Reject("bad score");
    if (auto it = root.find("Tutorial"); it != root.end()) {
        if (!it->is_boolean()) return Reject("Tutorial is not true or false");
        data.Tutorial = it->get<bool>();
    }

    const nlohmann::json* blocks = ReadArray(root, "AllBlock");
    if (!blocks) return Reject("AllBlock is not a list");
    std::set<int> cells;
    for (const auto& item : *blocks) {
        if (!item.is_object()) return Reject("a block is not a record");
        BlockData block;
        if (!ReadInt(item, "ColorID", block.ColorID) || !ReadInt(item, "RowNum", block.RowNum) ||
            !ReadInt(item, "ColumnNum", block.ColumnNum))
            return Reject("a block field is not an integer");
        if (block.RowNum < 0 || block.RowNum >= boardWidth || block.ColumnNum < 0 || block.ColumnNum >= boardWidth)
            return Reject("a block outside the board");
        // The key is row times width plus column, so row 2, column 3 on an 8 wide board is 19. It
        // is unique because the range test above has run: without it, (0, 8) and (1, 0) would both
        // give 8.
        if (!cells.insert(block.RowNum * boardWidth + block.ColumnNum).second) return Reject("two blocks on one cell");
        data.AllBlock.push_back(block);
    }

    const nlohmann::json* widgets = ReadArray(root, "widgets");
    if (!widgets) return Reject("widgets is not a list");
    std::set<int> slots;
    for (const auto& item : *widgets) {
        if (!item.is_object()) return Reject("a piece is not a record");
        WidgetDataModel widget;
        if (!ReadInt(item, "Id", widget.Id) || !ReadInt(item, "Index", widget.Index))
            return Reject("a piece field is not an integer");
        if (!WidgetData::IsValidId(widget.Id)) return Reject("an unknown piece id");
        if (widget.Index < 0 || widget.Index > 2) return Reject("a tray slot outside 0 to 2");
        if (!slots.insert(widget.Index).second) return Reject("two pieces in one slot");
        ReadPosition(item, "X", widget.X);
        ReadPosition(item, "Y", widget.Y);
        data.widgets.push_back(widget);
    }
    return data;
}

std::filesystem::path GameDataSave::SavePath(GameModel model) {
    const std::string name = std::string(model == GameModel::Eight ? "Eight" : "") + "GameDataSaved.json";
    return engine::Engine::Get().DataDir() / name;
}

void GameDataSave::SaveLevelData(const std::vector<WoodyBlock*>& allBlock, int score,
                                 const std::vector<WoodyWidget*>& allWidgets, int) {
    LevelData data;
    data.Score = score;
    for (const WoodyBlock* block : allBlock) {
        if (block) data.AllBlock.push_back({block->colorId, block->rowNum, block->columnNum});
    }
    for (const WoodyWidget* widget : allWidgets) {
        if (!widget) continue;
        const engine::Vec2 at = widget->node->anchoredPosition;
        data.widgets.push_back({widget->id, widget->posIndex, at.x, at.y});
    }
    const MainGameController* controller = MainGameController::Instance();
    // With no controller the record counts as a player's game. The flag matters later:
    // HoldsPlayersGame passes over boards marked as the tutorial's.
    data.Tutorial = controller && controller->needGuide;
    levelData = std::move(data);
    const GameModel model = controller ? controller->gameModel
                                       : (TestHelper::IsEightGameModel() ? GameModel::Eight : GameModel::Ten);
    WirteData(model);
}

bool GameDataSave::WirteData(GameModel model) {
    if (!levelData) return false;
    // Written beside the old file and renamed over it: a crash mid-write keeps the previous save.
    const bool written = engine::files::AtomicWriteFile(SavePath(model), ToJson(*levelData));
    if (!written) engine::log::Error("saved game not written: " + SavePath(model).string());
    // Emptied after a failed write too, so a retry has to gather the board again through
    // SaveLevelData.
    levelData.reset();
    return written;
}

std::optional<LevelData> GameDataSave::ReadSaved(GameModel model) {
    const auto path = SavePath(model);
    if (!engine::files::Exists(path)) return std::nullopt;
    const auto text = engine::files::ReadFile(path, MAX_RECORD_BYTES);
    if (text && text->empty()) return std::nullopt;  // cleared: no saved game
    // A file that cannot be read and one that Parse refuses end the same way, moved aside, so the
    // next save does not overwrite it. An absent or empty file has already returned above and is
    // left alone.
    auto data = text ? Parse(*text, BoardWidth(model)) : std::nullopt;
    if (!data) engine::files::KeepAside(path);
    return data;
}

std::optional<LevelData> GameDataSave::LoadLevelData(GameModel model) {
    levelData = ReadSaved(model);
    return levelData;
}

bool GameDataSave::HoldsPlayersGame() {
    // Both sizes are read, because the game on disk may belong to the size that is not in use now.
    // Going through ReadSaved leaves levelData untouched.
    for (const GameModel model : {GameModel::Ten, GameModel::Eight}) {
        const auto data = ReadSaved(model);
        if (data && !data->Tutorial) return true;
    }
    return false;
}

void GameDataSave::RemoveStaleTemporaries() {
    // Without a data directory the save path would be a bare file name, resolved against the
    // working directory.
    if (engine::Engine::Get().DataDir().empty()) return;
    for (const GameModel model : {GameModel::Ten, GameModel::Eight}) engine::files::RemoveStaleTemporaries(SavePath(model));
}

std::optional<LevelData> GameDataSave::LoadGuideLevel(int id, GameModel model) {
    const std::string folder = model == GameModel::Eight ? "EightGuide/guide_" : "Guide/guide_";
    const auto text = engine::Engine::Get().resources().LoadText(folder + std::to_string(id), MAX_RECORD_BYTES);
    if (!text || text->empty()) return std::nullopt;
    levelData = Parse(*text, BoardWidth(model));
    return levelData;
}

void GameDataSave::DataClear(GameModel model) {
    engine::log::Info("delete data");
    const auto path = SavePath(model);
    // Nothing is created when there was no save. ReadSaved takes the empty text as cleared, not as
    // damaged.
    if (engine::files::Exists(path)) engine::files::AtomicWriteFile(path, "");
}

void GameDataSave::SaveData(int id) {
    if (!levelData) return;
    const auto path = engine::Engine::Get().DataDir() / "Resources" / "EightGuide" / ("guide_" + std::to_string(id) + ".json");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    engine::files::AtomicWriteFile(path, ToJson(*levelData));
}
