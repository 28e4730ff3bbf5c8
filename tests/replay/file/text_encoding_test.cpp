// Player names come in Latin-1 or UTF-16LE and leave as UTF-8; malformed text never
// passes through as invalid UTF-8.

#include "replay/file/text_encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace replay::file {
namespace {

TEST(TextEncoding, Latin1BecomesUtf8) {
    const std::vector<std::uint8_t> latin1 = {'L', 0xE0, 't', 0xED, 0xF1, 0xFF};
    // Latin-1 bytes equal the first 256 code points, so each byte above 0x7F becomes one two-byte
    // UTF-8 sequence; 0xE0 turns into C3 A0.
    EXPECT_EQ(Latin1ToUtf8(latin1), "L\u00e0t\u00ed\u00f1\u00ff");
}

TEST(TextEncoding, Utf16BecomesUtf8) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> utf16le;
        std::string utf8;
    };
    // Units are little-endian, so {0x05, 0x26} is U+2605. High D83D followed by low DE00 joins
    // into U+1F600. A surrogate without its partner becomes U+FFFD, and the unit after it is still
    // read.
    const Case cases[] = {
        {"ascii", {'O', 0, 'C', 0}, "OC"},
        {"a star", {0x05, 0x26, ' ', 0}, "\u2605 "},
        {"a surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\U0001F600"},
        {"a lone high surrogate", {0x3D, 0xD8, 'x', 0}, "\uFFFDx"},
        {"a lone low surrogate", {0x00, 0xDE}, "\uFFFD"},
        {"a high surrogate at the end", {'x', 0, 0x3D, 0xD8}, "x\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16LeToUtf8(c.utf16le), c.utf8) << c.what;
}

TEST(TextEncoding, Utf8CodePointsReplaceMalformedSequences) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u32string codePoints;
    };
    // Each malformed sequence yields a single U+FFFD. A cut sequence ends at the first byte that
    // cannot continue it, so ASCII after it survives.
    const Case cases[] = {
        {"mixed widths", "a\u00e9\u2605\U0001F600", U"a\u00e9\u2605\U0001F600"},
        {"a stray continuation byte", "a\x80z", U"a\uFFFDz"},
        {"a cut sequence", "\xE2\x98", U"\uFFFD"},
        {"a cut sequence before ascii", "\xE2\x98z", U"\uFFFDz"},
        {"an overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8CodePoints(c.utf8), c.codePoints) << c.what;
}

}  // namespace
}  // namespace replay::file
