/*
 * Converts strings between the byte encodings a replay stores (Latin-1, UTF-16LE) and UTF-8. The
 * two decoders emit UTF-8 through AppendUtf8. StoredTextOf goes the other way: it splits UTF-8
 * into code points with Utf8CodePoints, then picks Latin-1 bytes or UTF-16 code units. Malformed
 * input in either direction turns into U+FFFD instead of failing.
 */
#include "replay/file/text_encoding.h"

namespace replay::file {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Expects a code point no greater than 0x10FFFF. For example, 0xE9 becomes 0xC3 0xA9 (0xC0|3, then
// 0x80|0x29).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Latin1ToUtf8(std::span<const std::uint8_t> latin1) {
    std::string out;
    out.reserve(latin1.size());
    // Each Latin-1 byte is its own code point; bytes from 0x80 up take two UTF-8 bytes, so the
    // reservation may grow.
    for (std::uint8_t byte : latin1) AppendUtf8(out, byte);
    return out;
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> utf16le) {
    std::string out;
    out.reserve(utf16le.size());
    // An odd trailing byte is dropped, since only whole two-byte units are counted.
    const std::size_t units = utf16le.size() / 2;
    auto unitAt = [&](std::size_t i) -> char32_t { return utf16le[2 * i] | (char32_t{utf16le[2 * i + 1]} << 8); };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            // Joins a valid pair. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // A lone high surrogate, or a low surrogate without a high one before it, becomes one
            // replacement character.
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u32string Utf8CodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int follow = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, c = lead & 0x07, least = 0x10000;
        } else {
            // A stray continuation byte or an invalid lead byte is consumed on its own.
            out += Replacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Takes at most `follow` continuation bytes and stops at the first byte that is not one;
        // that byte starts the next round, because `i` becomes `j`.
        for (; j < utf8.size() && j <= i + follow; ++j) {
            const auto next = static_cast<unsigned char>(utf8[j]);
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        const bool whole = j == i + 1 + follow;
        // Rejects truncated sequences, overlong forms (C0 80 decodes to 0, below 0x80), values
        // above 0x10FFFF (reachable through leads F5 to F7) and surrogate code points.
        const bool valid = whole && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        out += valid ? c : Replacement;
        i = j;
    }
    return out;
}

StoredText StoredTextOf(std::string_view utf8) {
    const std::u32string text = Utf8CodePoints(utf8);
    StoredText stored;
    // Empty text keeps isLatin1 true, so it is stored as empty Latin-1.
    for (char32_t c : text) stored.isLatin1 = stored.isLatin1 && c <= 0xFF;
    if (stored.isLatin1) {
        for (char32_t c : text) stored.latin1 += static_cast<char>(static_cast<std::uint8_t>(c));
        return stored;
    }
    for (char32_t c : text) {
        if (c < 0x10000) {
            stored.utf16 += static_cast<char16_t>(c);
        } else {
            // Splits a code point above U+FFFF into a pair. For example, 0x1F600 gives D83D then
            // DE00.
            stored.utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            stored.utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return stored;
}

}  // namespace replay::file
