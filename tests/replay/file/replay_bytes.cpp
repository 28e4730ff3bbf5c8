/*
 * Builds replay file bytes by hand, in little-endian order. Every RawBytes writer appends to its
 * one byte vector and returns itself, so calls chain in file order. The layout helpers build on
 * one another: HeaderStart sits under SmallHeader, and BodyUpToStream joins BodyAfterStream in
 * SmallBody. Container frames a header and then a body, each behind its byte size and
 * ReplayChecksum.
 */
#include "tests/replay/file/replay_bytes.h"

#include <bit>
#include <fstream>
#include <iterator>

#include "replay/file/checksum.h"

namespace replay::file::test {

RawBytes& RawBytes::U8(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
}

RawBytes& RawBytes::U32(std::uint32_t value) {
    // Lowest byte first, so 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
}

RawBytes& RawBytes::U64(std::uint64_t value) {
    // Writing the low half first keeps the whole 64-bit value little-endian.
    U32(static_cast<std::uint32_t>(value));
    return U32(static_cast<std::uint32_t>(value >> 32));
}

RawBytes& RawBytes::F32(float value) { return U32(std::bit_cast<std::uint32_t>(value)); }

RawBytes& RawBytes::Latin1(std::string_view text) {
    // The length counts the terminating zero, so "None" writes 5, then its four bytes, then 0.
    I32(static_cast<std::int32_t>(text.size() + 1));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return U8(0);
}

RawBytes& RawBytes::Append(std::span<const std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

RawBytes& RawBytes::PropertyHead(std::string_view name, std::string_view type) {
    return Latin1(name).Latin1(type).U64(0);
}

RawBytes HeaderStart() { return RawBytes{}.U32(868).U32(32).U32(10).Latin1("TAGame.Replay_Soccar_TA"); }

RawBytes SmallHeader() { return HeaderStart().PropertyHead("NumFrames", "IntProperty").I32(100).EndOfProperties(); }

RawBytes BodyUpToStream() { return RawBytes{}.U32(0).U32(0).U32(3).U8(1).U8(2).U8(3); }

RawBytes BodyAfterStream() {
    RawBytes body;
    for (int list = 0; list < 7; ++list)
        body.U32(0);  // debug, tick marks, packages, objects, names, classes, net cache
    return body;
}

RawBytes SmallBody() { return BodyUpToStream().Append(BodyAfterStream().bytes); }

std::vector<std::uint8_t> Container(const RawBytes& header, const RawBytes& body) {
    RawBytes file;
    // Each size word is the section's own length, without the eight framing bytes in front of it.
    file.U32(static_cast<std::uint32_t>(header.bytes.size())).U32(ReplayChecksum(header.bytes)).Append(header.bytes);
    file.U32(static_cast<std::uint32_t>(body.bytes.size())).U32(ReplayChecksum(body.bytes)).Append(body.bytes);
    return file.bytes;
}

}  // namespace replay::file::test
