#pragma once
// The two encodings of a replay file's strings (Latin-1, UTF-16LE) to and from UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace emu::replay_file {

std::string Latin1ToUtf8(std::span<const std::uint8_t> latin1);

// `utf16le` holds whole code units; an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> utf16le);

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string Utf8CodePoints(std::string_view utf8);

}  // namespace emu::replay_file
