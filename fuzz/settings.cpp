// The settings store (settings.json), opened as the engine opens it at start-up; whatever it kept
// must survive its own write and read back the same.
#include "FuzzSupport.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearDataDir();
    const auto file = fuzz::DataDir() / "settings.json";
    fuzz::WriteRaw(file, fuzz::Text(data, size));
    engine::SettingsStore store;
    store.Open(file);
    for (const auto& entry : store.All()) {
        store.GetInt(entry.first);
        store.GetFloat(entry.first);
        store.GetString(entry.first);
    }
    const auto kept = store.All();
    store.SetInt("fuzz.marker", 1);
    fuzz::Require(store.Save(), "settings written");
    engine::SettingsStore again;
    again.Open(file);
    auto expected = kept;
    expected["fuzz.marker"] = 1;
    fuzz::Require(again.All() == expected, "settings read back as written");
    return 0;
}
