#pragma once
// Finds a replay's keyframes in the bytes of its exported file.
//
// A keyframe is a "User" tick mark; its serialised name ends in the bytes
// 00 55 73 65 72 00 and the frame number follows. The read is defined on the
// file's hex dump (two lowercase digits per byte): every occurrence of the
// text "005573657200" from character 1 on, overlapping ones and ones that
// begin in the middle of a byte included; the (at most) four digits after it,
// halves swapped, read as a base-16 number; 65501 or more counts as 1.
//
// The search here gives the same list without building the dump. An
// occurrence at an even character 2k is the six bytes above at byte k (k >= 1,
// since character 0 is never searched). One at an odd character 2k+1 is the
// marker shifted by a nibble: byte k ends in 0, bytes k+1..k+5 are
// 05 57 36 57 20, byte k+6 begins with 0.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <vector>

// The keyframes of a whole file held in memory.
std::vector<std::int32_t> FindKeyframes(std::span<const std::uint8_t> bytes);

// The same, reading the stream chunk by chunk to its end.
std::vector<std::int32_t> FindKeyframes(std::istream& in, std::size_t chunkSize = std::size_t{1} << 20);
