// The keyframe read on any bytes: the in-memory search, the chunked stream
// search at several chunk sizes and the read defined on the hex dump agree.

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "capture/keyframe_search.h"
#include "fuzz/fuzz_check.h"

namespace {

// The read as it is defined on text: the hex dump searched from character 1,
// each further search one character after the last occurrence, the (at most)
// four digits after each, halves swapped, 65501 and up counting as 1; fewer
// than two digits give no keyframe.
std::vector<std::int32_t> DumpKeyframes(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string dump;
    for (const std::uint8_t b : bytes) {
        dump += digits[b >> 4];
        dump += digits[b & 0x0F];
    }
    const std::string marker = "005573657200";
    std::vector<std::int32_t> keyframes;
    for (auto m = dump.find(marker, 1); m != std::string::npos; m = dump.find(marker, m + 1)) {
        const std::string value = dump.substr(m + marker.size(), 4);
        if (value.size() < 2) continue;
        const std::string swapped = value.substr(2, 2) + value.substr(0, 2);
        const unsigned long parsed = std::stoul(swapped, nullptr, 16);
        keyframes.push_back(parsed >= 65501 ? 1 : static_cast<std::int32_t>(parsed));
    }
    return keyframes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::vector<std::int32_t> whole = FindKeyframes(bytes);
    FUZZ_CHECK(whole == DumpKeyframes(bytes), "the search differs from the hex-dump read");
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{9}, std::size_t{64}}) {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        FUZZ_CHECK(FindKeyframes(in, chunk) == whole, "a chunked read differs from the whole read");
    }
    return 0;
}
