// Bit order, bounded integers and the end of the stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay/network_stream/bit_reader.h"
#include "replay/network_stream/stream_writer.h"

namespace {

using replay::stream::BitReader;
using replay::stream::StreamError;

TEST(BitReader, FirstBitReadIsTheLeastSignificant) {
    const std::vector<std::uint8_t> bytes = {0b10110100, 0b00000001, 0x78, 0x56, 0x34, 0x12};
    BitReader reader(bytes);
    EXPECT_EQ(reader.bits(3), 0b100u);
    // The next six bits run from bit 3 of the first byte into bit 0 of the second.
    EXPECT_EQ(reader.bits(6), 0b110110u);
    EXPECT_EQ(reader.position(), 9u);
    reader.skip(7);
    // Bit 16 starts the third byte, and the four whole bytes 78 56 34 12 read as 0x12345678.
    EXPECT_EQ(reader.u32(), 0x12345678u);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(BitReader, WideFieldsReadAtAnyBitPosition) {
    // Offsets 0 to 7 make each wide value straddle byte edges, and each must read back exactly as
    // the writer packed it.
    for (unsigned offset = 0; offset < 8; ++offset) {
        replay::stream::StreamWriter writer;
        writer.bits(offset, 0);
        writer.f32(-7.25f);
        writer.i32(-123456789);
        writer.bits(64, 0x0123456789ABCDEFull);
        BitReader reader(writer.bytes());
        reader.skip(offset);
        EXPECT_EQ(reader.f32(), -7.25f) << offset;
        EXPECT_EQ(reader.i32(), -123456789) << offset;
        EXPECT_EQ(reader.u64(), 0x0123456789ABCDEFull) << offset;
    }
}

// Exclusive bound, value, bits the value takes.
struct BoundedCase {
    // bits is where the reader stands after the value, since it starts at bit 0.
    std::uint32_t bound, value, bits;
};
void PrintTo(const BoundedCase& c, std::ostream* os) { *os << c.value << " of " << c.bound; }

class Bounded : public ::testing::TestWithParam<BoundedCase> {};

// The bit count varies with the value, so the 0xBEEF read afterwards checks that the reader took
// exactly the bits the writer wrote.
TEST_P(Bounded, TakesAsFewBitsAsTheBoundAllows) {
    const BoundedCase c = GetParam();
    replay::stream::StreamWriter writer;
    writer.bounded(c.bound, c.value);
    writer.bits(16, 0xBEEF);  // what follows must still line up
    BitReader reader(writer.bytes());
    EXPECT_EQ(reader.bounded(c.bound), c.value);
    EXPECT_EQ(reader.position(), c.bits);
    EXPECT_EQ(reader.bits(16), 0xBEEFu);
}

// A further bit is read only while the value so far plus that bit's weight stays under the bound.
// For bound 14, value 5 gives 5 + 8 = 13 < 14 and takes a fourth bit, while 6 gives 6 + 8 = 14 and
// stops at three. A bound of 1 needs no bits.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Bounded,
    ::testing::Values(BoundedCase{1, 0, 0}, BoundedCase{4, 3, 2}, BoundedCase{8, 5, 3}, BoundedCase{14, 5, 4},
                      BoundedCase{14, 13, 4}, BoundedCase{14, 6, 3}, BoundedCase{14, 7, 3}, BoundedCase{20, 19, 5},
                      BoundedCase{22, 4, 5}, BoundedCase{22, 6, 4},
                      // 64 of 65 is the one value that needs the seventh bit.
                      BoundedCase{65, 64, 7}, BoundedCase{65, 0, 7}, BoundedCase{65, 1, 6}, BoundedCase{65, 63, 6},
                      BoundedCase{1023, 510, 10}, BoundedCase{1023, 511, 9}, BoundedCase{1023, 1022, 10},
                      BoundedCase{2047, 1022, 11}, BoundedCase{2047, 1023, 10}, BoundedCase{65536, 40000, 16},
                      BoundedCase{262144, 200000, 18}));

TEST(BitReader, ReadingPastTheEndIsAnErrorNotGarbage) {
    const std::vector<std::uint8_t> oneByte = {0xFF};
    BitReader reader(oneByte);
    EXPECT_THROW(reader.bits(9), StreamError);
    // A failed read moves nothing: the position stays 0.
    EXPECT_EQ(reader.position(), 0u);
    reader.skip(6);
    EXPECT_THROW(reader.bounded(65), StreamError);  // six bits wanted, two left
    reader.skip(2);
    EXPECT_THROW(reader.bit(), StreamError);
    // skip checks the end just as the reads do.
    EXPECT_THROW(reader.skip(1), StreamError);

    const std::vector<std::uint8_t> zeros = {0x00};
    BitReader zero(zeros);
    zero.skip(2);
    // Six zero bits of a bounded(65): the seventh bit is needed and missing.
    EXPECT_THROW(zero.bounded(65), StreamError);
}

TEST(BitReader, ErrorSaysWhereTheStreamEnded) {
    const std::vector<std::uint8_t> twoBytes = {0, 0};
    BitReader reader(twoBytes);
    reader.skip(10);
    try {
        reader.u32();
        FAIL() << "no error";
    } catch (const StreamError& error) {
        // The message gives the bit position, the stream length in bits, and the bits the read
        // wanted.
        EXPECT_STREQ(error.what(), "the network stream ends in the middle of a value (bit 10 of 16, 32 more needed)");
    }
}

}  // namespace
