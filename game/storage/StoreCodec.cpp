/*
 * Turns text into a marked, checksummed, scrambled base64 form and back. Encode puts the checksum
 * before the text, scrambles both together, then adds base64 and the marker; Decode undoes these
 * steps in reverse and gives up at the first one that does not fit. The marker, the checksum, the
 * keystream and the alphabet together define the file format, so changing one makes existing files
 * unreadable.
 */
#include "storage/StoreCodec.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view MARKER = "TFKV1\n";
constexpr size_t CHECKSUM_DIGITS = 16;
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 1469598103934665603ull;
    // Reading bytes as unsigned gives the same hash whether char is signed or not; the
    // multiplication wraps at 64 bits by design.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A fixed xorshift keystream: the same call scrambles and unscrambles.
void Scramble(std::string& bytes) {
    // The state restarts on each call and the key byte depends on position, so a buffer must be
    // unscrambled whole, from its first byte.
    uint32_t state = 0x7A3C91E5u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(static_cast<unsigned char>(c) ^ (state & 0xFFu));
    }
}

std::string ToHex(uint64_t value) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out(CHECKSUM_DIGITS, '0');
    // Fills from the last digit backwards and keeps leading zeros: 0x2f becomes fourteen zeros and
    // "2f". Decode relies on the fixed width.
    for (size_t i = CHECKSUM_DIGITS; i-- > 0; value >>= 4) out[i] = DIGITS[value & 0xF];
    return out;
}

std::string Base64Encode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // Missing bytes at the end count as zero bits and show as '='. The single byte 'A' (0x41)
        // splits into 16 and 16, giving "QQ==".
        uint32_t chunk = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) chunk |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) chunk |= static_cast<unsigned char>(in[i + 2]);
        out += BASE64[(chunk >> 18) & 63];
        out += BASE64[(chunk >> 12) & 63];
        out += i + 1 < in.size() ? BASE64[(chunk >> 6) & 63] : '=';
        out += i + 2 < in.size() ? BASE64[chunk & 63] : '=';
    }
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::string> Base64Decode(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        const bool last = i + 4 == in.size();
        // Counts one or two trailing '='. A '=' anywhere else, as in "ab=c", is not counted and
        // fails in Base64Value.
        const int pad = (in[i + 3] == '=') + (in[i + 2] == '=' && in[i + 3] == '=');
        if (pad > 0 && !last) return std::nullopt;
        uint32_t chunk = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const int v = Base64Value(in[i + k]);
            if (v < 0) return std::nullopt;
            chunk |= static_cast<uint32_t>(v) << (18 - 6 * k);
        }
        out += static_cast<char>((chunk >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((chunk >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(chunk & 0xFF);
    }
    return out;
}

}  // namespace

std::string StoreCodec::Encode(const std::string& plain) {
    std::string sealed = ToHex(Fnv1a(plain)) + plain;
    Scramble(sealed);
    return std::string(MARKER) + Base64Encode(sealed) + "\n";
}

std::optional<std::string> StoreCodec::Decode(const std::string& stored) {
    std::string_view text(stored);
    if (text.substr(0, MARKER.size()) != MARKER) return std::nullopt;
    text.remove_prefix(MARKER.size());
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    auto sealed = Base64Decode(text);
    // The length check must come before substr, which throws when the start lies past the end.
    if (!sealed || sealed->size() < CHECKSUM_DIGITS) return std::nullopt;
    Scramble(*sealed);
    std::string plain = sealed->substr(CHECKSUM_DIGITS);
    if (sealed->compare(0, CHECKSUM_DIGITS, ToHex(Fnv1a(plain))) != 0) return std::nullopt;
    return plain;
}
