// The replay checksum against values from a bit-by-bit reference, at lengths that
// cover whole eight-byte steps and the bytes left after them.

#include "replay/file/checksum.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace replay::file {
namespace {

std::vector<std::uint8_t> Counting(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ReplayChecksum, MatchesTheBitByBitReference) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{}, 0xefcbf201},           {Text("1"), 0x5710aaa8},      {Text("123456789"), 0xdbfa7673},
        {Counting(15), 0x86b2ca32}, {Counting(1000), 0x4dd1a869},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplayChecksum(c.bytes), c.expected) << c.bytes.size() << " bytes";
}

}  // namespace
}  // namespace replay::file
