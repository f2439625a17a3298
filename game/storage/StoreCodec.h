#pragma once

#include <optional>
#include <string>

// The protected form of KVStorage's file: the text scrambled, sealed with a checksum and written
// as base64 behind a marker. Not secrecy, but a file edited by hand, truncated or written by
// something else reads as damaged instead of as wrong values.
class StoreCodec {
  public:
    static std::string Encode(const std::string& plain);
    // nullopt for anything that Encode did not produce.
    static std::optional<std::string> Decode(const std::string& stored);
};
