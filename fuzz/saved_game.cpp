// The classic saved game (GameDataSaved.json, EightGameDataSaved.json) through the reader the
// classic screen uses; a record it accepts must write and read back the same.
#include "FuzzSupport.h"
#include "classic/GameDataSave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    for (const int width : {8, 10}) {
        const auto record = GameDataSave::Parse(text, width);
        if (!record) continue;
        const auto again = GameDataSave::Parse(GameDataSave::ToJson(*record), width);
        fuzz::Require(again.has_value(), "a written record reads back");
        fuzz::Require(GameDataSave::ToJson(*again) == GameDataSave::ToJson(*record), "the same record");
    }
    return 0;
}
