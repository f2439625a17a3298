// The protected key-value store (kvstorage.dat) through KVStorage, on a data folder of its own.
// The first byte chooses the file: the bytes as they are (the codec's seal), or the rest sealed by
// the codec (the JSON inside). Every value read must survive a flush and read back the same.
#include <memory>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "storage/KVStorage.h"
#include "storage/StoreCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto engine = [] {
        engine::EngineConfig config;
        config.dataDir = fuzz::DataDir();
        config.seed = 1;
        return std::make_unique<engine::Engine>(engine::Platform{}, config);
    }();
    if (size == 0) return 0;
    fuzz::ClearDataDir();
    KVStorage::Reset();
    const std::string rest = fuzz::Text(data + 1, size - 1);
    const std::string stored = data[0] & 1 ? StoreCodec::Encode(rest) : rest;
    fuzz::WriteRaw(KVStorage::FilePath(), stored);

    const auto plain = StoreCodec::Decode(stored);
    const auto doc = plain ? nlohmann::json::parse(*plain, nullptr, false) : nlohmann::json();
    std::vector<std::pair<std::string, std::string>> kept;
    if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& key = it.key();
            KVStorage::GetBool(key);
            KVStorage::GetInt(key);
            KVStorage::GetFloat(key);
            KVStorage::GetIntList(key);
            if (KVStorage::HasKey(key)) kept.emplace_back(key, KVStorage::GetString(key));
        }
    }
    KVStorage::SetIntList("fuzz.list", std::vector<int>{3, -10, 27});
    fuzz::Require(KVStorage::Flush(), "store flushed");
    KVStorage::Reset();
    for (const auto& [key, value] : kept)
        if (key != "fuzz.list") fuzz::Require(KVStorage::GetString(key, "\x01") == value, "value read back");
    fuzz::Require(KVStorage::GetIntList("fuzz.list") == std::vector<int>{3, -10, 27}, "list read back");
    return 0;
}
