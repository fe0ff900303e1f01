// Hex conversion and the golden pass phrase shared by the profile file tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace profiletest {

// The game's pass phrase, which every stored profile depends on.
inline constexpr const char* kPass = "1aadefb8bac7b493c18a9bc4b584e747";

inline std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

template <class Bytes> std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (auto b : bytes) {
        auto byte = static_cast<std::uint8_t>(b);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

} // namespace profiletest
