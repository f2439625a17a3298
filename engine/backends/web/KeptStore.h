#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What the page keeps of what it made at start-up (Resources::KeepMade, a file for each section):
// an IndexedDB database of its own (window.timberfit.keptStore, opened by the page as it loads),
// apart from the data folder, so that a start loads only the sections its first frame needs and
// the rest after it, and the data folder's every write-back does not carry megabytes of pictures.
// The files live in FOLDER while wanted: a loaded one until Release, a written one until it is
// stored. The bytes are the engine's kept format, checked by its reader like any file.
namespace engine::web {

class KeptStore {
  public:
    static constexpr const char* FOLDER = "/kept";

    // Loads the named files of FOLDER from the store (one the store lacks, or that cannot be read,
    // stays absent), then calls done: within three seconds, whether the store has answered or not.
    static void Load(const std::vector<std::string>& names, std::function<void()> done);
    // Stores `file` of FOLDER, and removes it from FOLDER: what it holds lives on in Resources.
    static void Store(const std::filesystem::path& file);
    // Removes the loaded files from FOLDER once read.
    static void Release();
    // Files stored, and whether a store is under way.
    static long Stored();
    static bool Pending();
};

}  // namespace engine::web
