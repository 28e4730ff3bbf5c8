#include "capture/keyframe_search.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t NotFound = std::numeric_limits<std::size_t>::max();

// Bytes from an occurrence's first byte that decide it and its value: the
// nibble-shifted marker spans 7 bytes and its four digits reach 2 bytes further.
constexpr std::size_t Reach = 9;

constexpr std::uint32_t KeyframeThreshold = 65501;

// One pattern of the marker on bytes: its length, and one byte to look for
// with memchr (the rarest-looking one) at its offset.
struct BytePattern {
    std::size_t length;
    std::size_t anchorOffset;
    std::uint8_t anchor;
    bool (*matches)(const std::uint8_t* at);
};

bool EvenMarkerAt(const std::uint8_t* at) {
    static constexpr std::uint8_t marker[6] = {0x00, 0x55, 0x73, 0x65, 0x72, 0x00};
    return std::memcmp(at, marker, sizeof marker) == 0;
}

bool OddMarkerAt(const std::uint8_t* at) {
    static constexpr std::uint8_t middle[5] = {0x05, 0x57, 0x36, 0x57, 0x20};
    return (at[0] & 0x0F) == 0 && std::memcmp(at + 1, middle, sizeof middle) == 0 && (at[6] & 0xF0) == 0;
}

constexpr BytePattern EvenMarker{6, 1, 0x55, EvenMarkerAt};
constexpr BytePattern OddMarker{7, 3, 0x36, OddMarkerAt};

// The first k in [from, end) where the pattern lies wholly inside the bytes.
std::size_t FindPattern(const BytePattern& pattern, const std::uint8_t* data, std::size_t size, std::size_t from,
                        std::size_t end) {
    if (size < pattern.length) return NotFound;
    end = std::min(end, size - pattern.length + 1);
    while (from < end) {
        const void* hit = std::memchr(data + from + pattern.anchorOffset, pattern.anchor, end - from);
        if (hit == nullptr) return NotFound;
        const std::size_t k = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data) - pattern.anchorOffset;
        if (pattern.matches(data + k)) return k;
        from = k + 1;
    }
    return NotFound;
}

std::uint32_t High(std::uint8_t byte) { return byte >> 4; }
std::uint32_t Low(std::uint8_t byte) { return byte & 0x0F; }

// A value needs at least two digits. With none (the marker ends the dump) or
// one (a lone nibble, half of the file's last byte) there is no frame number,
// so no keyframe is added rather than a made-up one.
void AddKeyframe(std::uint32_t value, std::vector<std::int32_t>& keyframes) {
    keyframes.push_back(value >= KeyframeThreshold ? 1 : static_cast<std::int32_t>(value));
}

// The digits after an even occurrence at byte k are whole bytes: two bytes read
// little-endian, or the one byte left.
void AddEvenValue(const std::uint8_t* at, std::size_t bytesAfter, std::vector<std::int32_t>& keyframes) {
    const std::uint8_t* value = at + EvenMarker.length;
    if (bytesAfter >= 2) AddKeyframe(value[0] | (std::uint32_t{value[1]} << 8), keyframes);
    else if (bytesAfter == 1) AddKeyframe(value[0], keyframes);
}

// After an odd occurrence the digits are the low nibble of the marker's last
// byte, then the nibbles of the next two bytes: d0 = lo6, d1 = hi7, d2 = lo7,
// d3 = hi8, swapped to d2 d3 d0 d1 (three digits: d2 d0 d1).
void AddOddValue(const std::uint8_t* at, std::size_t bytesAfter, std::vector<std::int32_t>& keyframes) {
    const std::uint8_t last = at[OddMarker.length - 1];
    if (bytesAfter >= 2) {
        const std::uint8_t b7 = at[7], b8 = at[8];
        AddKeyframe((Low(b7) << 12) | (High(b8) << 8) | (Low(last) << 4) | High(b7), keyframes);
    } else if (bytesAfter == 1) {
        AddKeyframe((Low(at[7]) << 8) | (Low(last) << 4) | High(at[7]), keyframes);
    }
}

// Scans one chunk; `fileStart` when its first byte is the file's first. Unless
// `atEnd`, only occurrences whose whole reach is present are judged; returns
// how many leading bytes are done with (the rest must come again, in front of
// the next chunk).
std::size_t ScanChunk(const std::uint8_t* data, std::size_t size, bool fileStart, bool atEnd,
                      std::vector<std::int32_t>& keyframes) {
    const std::size_t done = atEnd ? size : (size >= Reach ? size - Reach + 1 : 0);
    // Character 0 is never searched: an even occurrence at the file's first byte does not count.
    std::size_t even = FindPattern(EvenMarker, data, size, fileStart ? 1 : 0, done);
    std::size_t odd = FindPattern(OddMarker, data, size, 0, done);
    // Character order: 2k (even) comes before 2k + 1 (odd at the same byte).
    while (even != NotFound || odd != NotFound) {
        if (even <= odd) {
            AddEvenValue(data + even, size - even - EvenMarker.length, keyframes);
            even = FindPattern(EvenMarker, data, size, even + 1, done);
        } else {
            AddOddValue(data + odd, size - odd - OddMarker.length, keyframes);
            odd = FindPattern(OddMarker, data, size, odd + 1, done);
        }
    }
    return done;
}

}  // namespace

std::vector<std::int32_t> FindKeyframes(std::span<const std::uint8_t> bytes) {
    std::vector<std::int32_t> keyframes;
    ScanChunk(bytes.data(), bytes.size(), true, true, keyframes);
    return keyframes;
}

std::vector<std::int32_t> FindKeyframes(std::istream& in, std::size_t chunkSize) {
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    std::vector<std::int32_t> keyframes;
    // The bytes not yet done with stay at the front; each chunk is read behind them.
    std::vector<std::uint8_t> buffer(Reach - 1 + chunkSize);
    std::size_t kept = 0;
    bool fileStart = true;
    for (;;) {
        in.read(reinterpret_cast<char*>(buffer.data() + kept), static_cast<std::streamsize>(chunkSize));
        const std::size_t size = kept + static_cast<std::size_t>(in.gcount());
        // A short read is the end of the file (or a read error: what was read counts).
        const bool atEnd = !in;
        const std::size_t done = ScanChunk(buffer.data(), size, fileStart, atEnd, keyframes);
        if (atEnd) break;
        std::memmove(buffer.data(), buffer.data() + done, size - done);
        kept = size - done;
        fileStart = fileStart && done == 0;
    }
    return keyframes;
}
