#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Resources.h"

// What Resources' makers made (painted pictures, synthesised clips) kept in one file, so that a
// later start reads it back instead of making it again. The file is outside data like any other:
// one written under another key, or with an entry whose checksum fails, is never used, and
// reading it never crashes. Sections let each maker read its own part.
namespace engine::kept {

using Section = std::pair<std::string, Resources::Made>;

// The file's bytes for these sections under `key`. Sprites of a section that share a bitmap
// share it again when read.
std::string Encode(const std::string& key, const std::vector<Section>& sections);
// The same, written atomically to `file` piece by piece (never held whole in memory).
bool Write(const std::filesystem::path& file, const std::string& key, const std::vector<Section>& sections);

// Section `name`, every entry checked; nullopt when the file is missing, of another key or
// version, or damaged anywhere in its header or in that section.
std::optional<Resources::Made> Read(const std::filesystem::path& file, const std::string& key,
                                    const std::string& name);
// The same from the file's bytes in memory.
std::optional<Resources::Made> Decode(std::string_view bytes, const std::string& key, const std::string& name);

}  // namespace engine::kept
