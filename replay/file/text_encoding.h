#pragma once
// The two encodings of a replay file's strings (Latin-1, UTF-16LE) to and from UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace replay::file {

std::string Latin1ToUtf8(std::span<const std::uint8_t> latin1);

// `utf16le` holds whole code units; an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> utf16le);

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string Utf8CodePoints(std::string_view utf8);

// UTF-8 text in the encoding a replay stores it in: Latin-1 when every character fits, else UTF-16.
struct StoredText {
    bool isLatin1 = true;
    std::string latin1;    // the bytes, without a terminating zero
    std::u16string utf16;  // the code units, without a terminating zero
};
StoredText StoredTextOf(std::string_view utf8);

}  // namespace replay::file
