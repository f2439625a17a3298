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
// A failure is logged, or with `error` given, described there instead.
bool AtomicWriteFile(const std::filesystem::path& path, const std::string& contents, std::string* error = nullptr);
// The same for contents too large to hold twice: `produce` hands them to `write` piece by piece
// (false from either abandons the file and leaves the old one).
using WriteBytes = std::function<bool(const void* data, size_t size)>;
bool AtomicWriteFile(const std::filesystem::path& path, const std::function<bool(const WriteBytes& write)>& produce,
                     std::string* error = nullptr);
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
// The same for a file that read back in part: a copy is kept, the file stays for its reader to
// replace with what it recovered.
std::filesystem::path KeepCopy(const std::filesystem::path& path);

// Tests stand in for a full disk with this: while set, AtomicWriteFile of a target for which it
// answers true fails as a full disk fails it, leaving the target as it was.
void SetWriteFault(std::function<bool(const std::filesystem::path& target)> fault);

}  // namespace engine::files
