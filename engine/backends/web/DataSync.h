#pragma once

#include <functional>
#include <string>

// The data folder on IndexedDB (emscripten's IDBFS): read into memory once before the game's first
// read, and written back after every file the game replaces, so what a player earns survives a
// reload or a closed tab even when the page gets no chance to save on the way out. A write-back
// that fails is logged and tried again; only one that succeeded counts as saved.
namespace engine::web {

class DataSync {
  public:
    // The folder the game's data lives in.
    static constexpr const char* FOLDER = "/data";
    // The first retry of a failed write-back, doubling up to the last.
    static constexpr double RETRY_SECONDS = 2.0;
    static constexpr double MAX_RETRY_SECONDS = 60.0;

    // Mounts the folder and reads what IndexedDB holds, then calls ready (also when reading
    // failed: the game then starts as on a first visit, and says so in the log).
    static void Mount(std::function<void()> ready);
    // Writes the folder back now, or as soon as the write under way has finished.
    static void Save();
    // Write-backs that succeeded, and whether one is asked for or under way.
    static long Saved();
    static bool Pending();
};

}  // namespace engine::web
