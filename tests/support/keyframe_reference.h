#pragma once
// The keyframe read as it is defined on the text, kept literal: the whole file's
// hex dump, searched from character 1 with every further search one character
// after the last occurrence, up to four digits after each, halves swapped,
// parsed, 65501 and up counting as 1. Fewer than two digits give no keyframe.
// The tests hold the real search to it; the benchmark measures it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace seatswap::test {

inline std::vector<std::int32_t> ReferenceKeyframes(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string dump;
    for (const std::uint8_t b : bytes) {
        dump += digits[b >> 4];
        dump += digits[b & 0x0F];
    }
    const std::string marker = "005573657200";
    std::vector<std::string> raw;
    for (auto m = dump.find(marker, 1); m != std::string::npos; m = dump.find(marker, m + 1))
        raw.push_back(dump.substr(m + marker.size(), 4));
    std::vector<std::int32_t> keyframes;
    for (const std::string& value : raw) {
        if (value.size() < 2) continue;
        const std::string swapped = value.substr(2, 2) + value.substr(0, 2);
        const unsigned long parsed = std::stoul(swapped, nullptr, 16);
        keyframes.push_back(parsed >= 65501 ? 1 : static_cast<std::int32_t>(parsed));
    }
    return keyframes;
}

}  // namespace seatswap::test
