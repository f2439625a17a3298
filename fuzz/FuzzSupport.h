#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// What the fuzz targets share: the input as text and one private data folder for the process.
namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A fresh folder made on first use and removed when the process exits normally; a target that
// writes into it empties it first, so one input never sees what the one before it left.
const std::filesystem::path& DataDir();
void ClearDataDir();

// Writes `contents` to `path` as it is (not atomically: the targets read what is there).
void WriteRaw(const std::filesystem::path& path, const std::string& contents);

// Aborts, so that libFuzzer keeps the input, when a reader broke a promise its header makes.
void Require(bool condition, const char* what);

}  // namespace fuzz
