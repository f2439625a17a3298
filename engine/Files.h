#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// File access for everything persistent: bounded reads and atomic replacement.
namespace engine::files {

// Reads a whole file of at most maxBytes; nullopt when missing, unreadable or larger.
std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes = 16u << 20);
// Writes to a temporary file beside the target, flushes it to disk and renames it over the target,
// so a crash leaves either the old file or the new one, never a half-written one.
bool AtomicWriteFile(const std::filesystem::path& path, const std::string& contents);
// The same for contents too large to hold twice: `produce` hands them to `write` piece by piece
// (false from either abandons the file and leaves the old one).
using WriteBytes = std::function<bool(const void* data, size_t size)>;
bool AtomicWriteFile(const std::filesystem::path& path, const std::function<bool(const WriteBytes& write)>& produce);
bool Exists(const std::filesystem::path& path);
bool Remove(const std::filesystem::path& path);
// Called on the writing thread after each file this module replaced, removed or set aside (the
// browser build copies the data folder to lasting storage then); one observer, null for none.
void OnChange(std::function<void(const std::filesystem::path&)> observer);
// Removes the temporary files that an interrupted AtomicWriteFile of `path` left beside it.
void RemoveStaleTemporaries(const std::filesystem::path& path);
// Renames a file that cannot be read back to "<name>.damaged-<time>" beside it, so that the next
// write does not destroy what may still be recovered; returns the new path ("" on failure).
std::filesystem::path KeepAside(const std::filesystem::path& path);

}  // namespace engine::files
