#pragma once
// A fast 64-bit hash of bytes (FNV-1a) for telling contents apart: build records, a comic's id, the
// version of a file an editor read. Nobody picks these bytes to collide with his own, so no keyed
// hash is needed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace morvantis {

inline constexpr std::uint64_t content_hash_start = 0xcbf29ce484222325ull;

inline constexpr std::uint64_t content_hash_byte(std::uint64_t hash, std::uint8_t byte) {
    return (hash ^ byte) * 0x100000001b3ull;
}

inline constexpr std::uint64_t content_hash(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) hash = content_hash_byte(hash, std::uint8_t(c));
    return hash;
}

// Sixteen lower-case hex digits.
inline std::string content_hash_text(std::uint64_t hash) {
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return text.data();
}

// The hash of `bytes` from the start, as sixteen hex digits.
inline std::string content_hash_text(std::string_view bytes) {
    return content_hash_text(content_hash(content_hash_start, bytes));
}

}  // namespace morvantis
