#pragma once
// Replay file bytes written by hand, so a test can put a fault exactly where it wants.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace replay::file::test {

struct RawBytes {
    std::vector<std::uint8_t> bytes;

    RawBytes& U8(std::uint8_t value);
    RawBytes& U32(std::uint32_t value);
    RawBytes& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    RawBytes& U64(std::uint64_t value);
    RawBytes& F32(float value);
    RawBytes& Latin1(std::string_view text);  // length with the terminator, text, zero
    RawBytes& Append(std::span<const std::uint8_t> more);

    // One header property entry: name, type, size word 0; the value is up to the caller.
    RawBytes& PropertyHead(std::string_view name, std::string_view type);
    RawBytes& EndOfProperties() { return Latin1("None"); }
};

// Versions (868, 32, 10) and the class name; the properties follow.
RawBytes HeaderStart();
// A header with one IntProperty NumFrames = 100.
RawBytes SmallHeader();
// Body lists up to the network stream: no levels, no keyframes, a 3-byte stream.
RawBytes BodyUpToStream();
// Body lists after the network stream, all empty.
RawBytes BodyAfterStream();
// A whole empty body.
RawBytes SmallBody();

// The header and body framed with their sizes and right checksums.
std::vector<std::uint8_t> Container(const RawBytes& header, const RawBytes& body);

}  // namespace replay::file::test
