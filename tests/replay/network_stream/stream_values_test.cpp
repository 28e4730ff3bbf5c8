// Value layouts: texts, version switches, online ids, loadouts and the values skipped whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "replay/network_stream/stream_values.h"
#include "replay/network_stream/stream_writer.h"

namespace {

using replay::stream::BitReader;
using replay::stream::Encoding;
using replay::stream::ProductAttribute;
using replay::stream::StreamError;
using replay::stream::StreamVersion;
using replay::stream::StreamWriter;
using ::testing::HasSubstr;

// Builds the smallest input that VersionSwitches needs: engine version 868 with the given licensee
// and net versions, match type and optional build; no other field of the input is set.
StreamVersion VersionOf(std::uint32_t licensee, std::uint32_t net, std::string matchType = "Online",
                        std::optional<std::string> build = std::nullopt) {
    replay::stream::NetworkStreamInput input;
    input.engineVersion = 868;
    input.licenseeVersion = licensee;
    input.netVersion = net;
    input.matchType = std::move(matchType);
    input.buildVersion = std::move(build);
    return replay::stream::VersionSwitches(input);
}

// Texts

TEST(StreamText, BothFormsBecomeUtf8WithoutTheTerminator) {
    StreamWriter writer;
    // The accented bytes are Latin-1 and must come out as two-byte UTF-8 sequences.
    writer.latin1Text("L\xE0t\xED\xF1-1");
    writer.utf16Text(u"\u2605 OC \u2605");
    writer.utf16Text(u"\U0001F600");  // a surrogate pair
    // A zero length field reads as an empty text.
    writer.i32(0);
    BitReader reader(writer.bytes());
    EXPECT_EQ(replay::stream::ReadText(reader), "Làtíñ-1");
    EXPECT_EQ(replay::stream::ReadText(reader), "★ OC ★");
    EXPECT_EQ(replay::stream::ReadText(reader), "\xF0\x9F\x98\x80");
    EXPECT_EQ(replay::stream::ReadText(reader), "");
    // Each read used up its whole text, so nothing is left after the four reads.
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(StreamText, LengthIsCheckedBeforeAnythingIsRead) {
    const struct {
        std::int32_t length;
        const char* error;
    } cases[] = {
        {5000, "text length 5000 is above the limit of 1024 bytes"},
        {-600, "text length -600 is above the limit of 1024 bytes"},
        {std::numeric_limits<std::int32_t>::min(), "text length -2147483648 is invalid"},
        {20, "text length 20 exceeds the remaining stream"},
    };
    for (const auto& c : cases) {
        StreamWriter writer;
        writer.i32(c.length);
        // Eight zero bytes after the length, so only a text of at most eight bytes could be read.
        writer.bits(64, 0);
        BitReader reader(writer.bytes());
        try {
            replay::stream::SkipText(reader);
            // Reached only if SkipText returned without throwing.
            ADD_FAILURE() << "no error for " << c.length;
        } catch (const StreamError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

// Vectors

TEST(StreamVector, SizeFieldBoundGrowsAtNetVersionSeven) {
    // Net version 5 uses a bound of 20 and net version 7 a bound of 22, each paired with a
    // licensee version that goes with it.
    for (const auto& [net, bound] : {std::pair{5u, 20u}, std::pair{7u, 22u}}) {
        const StreamVersion version = VersionOf(net < 7 ? 20 : 22, net);
        StreamWriter writer;
        // z = (1 << bound) - 1, for example 1048575 at bound 20, must read back exactly, so the
        // read has to use the bound for that version.
        writer.vector(bound, bound - 1, -3, 4, (1 << bound) - 1);
        BitReader reader(writer.bytes());
        const replay::stream::IntVector v = replay::stream::ReadVector(reader, version);
        EXPECT_EQ(v.x, -3);
        EXPECT_EQ(v.y, 4);
        EXPECT_EQ(v.z, (1 << bound) - 1);
        // The reader stops at the last written bit; only the padding of the final byte remains.
        EXPECT_EQ(reader.remaining(), writer.bytes().size() * 8 - writer.bitCount());
    }
}

// Values skipped whole

struct SkipCase {
    // Label, value encoding, the licensee and net versions the layout depends on, and a writer for
    // one value of that layout.
    const char* what;
    Encoding encoding;
    std::uint32_t licensee, net;
    std::function<void(StreamWriter&)> write;
};
// Lets gtest print a case by its label in test names and failures.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.what; }

class SkippedValues : public ::testing::TestWithParam<SkipCase> {};

// The objects list a product value can name.
const std::vector<ProductAttribute> Products = {ProductAttribute::None, ProductAttribute::UserColor,
                                                 ProductAttribute::Painted, ProductAttribute::TitleId,
                                                 ProductAttribute::SpecialEdition};

// The skip must stop exactly at the end of the value: its position equals the bits written, and
// the marker written after it reads back intact.
TEST_P(SkippedValues, EndExactlyWhereTheValueEnds) {
    const SkipCase c = GetParam();
    const StreamVersion version = VersionOf(c.licensee, c.net);
    StreamWriter writer;
    c.write(writer);
    const std::uint64_t valueBits = writer.bitCount();
    writer.bits(32, 0xFEEDFACE);
    BitReader reader(writer.bytes());
    // The Products list is passed as the objects list, so an object index in a loadout picks its
    // entry there.
    replay::stream::SkipValue(reader, c.encoding, replay::stream::ValueContext{version, Products});
    EXPECT_EQ(reader.position(), valueBits) << c.what;
    EXPECT_EQ(reader.bits(32), 0xFEEDFACEu) << c.what;
}

// Writes a platform byte, remoteBits zero bits and one final byte; the cases below differ only in
// platform and in the number of remote bits.
void UniqueId(StreamWriter& w, std::uint8_t system, unsigned remoteBits) {
    w.u8(system);
    w.bits(remoteBits, 0);
    w.u8(0);
}

// Platform 2 takes 24 bytes plus 64 bits at net 0 but 32 bytes plus 64 bits at net 2, and platform
// 7 takes 64 plus 24 bytes at net 8 but only 64 bits at net 10.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SkippedValues,
    ::testing::Values(
        SkipCase{"PC store id", Encoding::UniqueId, 32, 10, [](StreamWriter& w) { UniqueId(w, 1, 64); }},
        SkipCase{"console id at net 0", Encoding::UniqueId, 18, 0, [](StreamWriter& w) { UniqueId(w, 2, 8 * 24 + 64); }},
        SkipCase{"console id at net 2", Encoding::UniqueId, 20, 2, [](StreamWriter& w) { UniqueId(w, 2, 8 * 32 + 64); }},
        SkipCase{"third console id", Encoding::UniqueId, 24, 10, [](StreamWriter& w) { UniqueId(w, 6, 64 + 8 * 24); }},
        SkipCase{"game service id at net 8", Encoding::UniqueId, 23, 8, [](StreamWriter& w) { UniqueId(w, 7, 64 + 8 * 24); }},
        SkipCase{"game service id at net 10", Encoding::UniqueId, 32, 10, [](StreamWriter& w) { UniqueId(w, 7, 64); }},
        SkipCase{"account id as text", Encoding::UniqueId, 32, 11,
                 [](StreamWriter& w) {
                     // Platform 11 carries a text between the platform byte and the final byte
                     // instead of raw bits.
                     w.u8(11);
                     w.latin1Text(std::string(32, 'a'));
                     w.u8(0);
                 }},
        SkipCase{"no party leader", Encoding::PartyLeader, 32, 10, [](StreamWriter& w) { w.u8(0); }},
        SkipCase{"party leader", Encoding::PartyLeader, 32, 10, [](StreamWriter& w) { UniqueId(w, 4, 64); }},
        // A boost pad's instigator reference is there even when empty: (0, -1) is 33 bits.
        SkipCase{"boost pad back", Encoding::Pickup, 18, 0,
                 [](StreamWriter& w) {
                     // Exactly 33 bits for the empty reference, then one more bit.
                     w.reference(false, -1);
                     w.bit(false);
                 }},
        SkipCase{"boost pad taken, newer", Encoding::PickupNew, 32, 10,
                 [](StreamWriter& w) {
                     // The newer pickup layout is a reference followed by a byte.
                     w.reference(true, 12);
                     w.u8(3);
                 }},
        SkipCase{"local player's reservation", Encoding::Reservation, 32, 10,
                 [](StreamWriter& w) {
                     w.bits(3, 1);
                     w.u8(0);
                     w.bits(24, 14);
                     w.u8(0);
                     // The characters are written one byte at a time with a closing zero byte.
                     for (char c : std::string("Administrator")) w.u8(static_cast<std::uint8_t>(c));
                     w.u8(0);
                     // Two bits then six bits close the reservation at licensee 32.
                     w.bits(2, 0);
                     w.bits(6, 0);
                 }},
        SkipCase{"empty reservation before licensee 12", Encoding::Reservation, 11, 0,
                 [](StreamWriter& w) {
                     // Before licensee 12 the reservation ends after the two-bit field, with no
                     // six-bit field.
                     w.bits(3, 0);
                     w.u8(0);
                     w.bits(24, 0);
                     w.u8(0);
                     w.bits(2, 0);
                 }},
        SkipCase{"online reservation", Encoding::Reservation, 32, 10,
                 [](StreamWriter& w) {
                     w.bits(3, 7);
                     UniqueId(w, 1, 64);
                     w.latin1Text("Nadir");
                     w.bits(2, 3);
                     w.bits(6, 0);
                 }},
        SkipCase{"loadout version 10", Encoding::Loadout, 12, 0,
                 [](StreamWriter& w) {
                     // The version byte decides the length: 10 is followed by 224 bits (7 x 32),
                     // and 19 below by 416 bits (13 x 32).
                     w.u8(10);
                     w.bits(224, 0);
                 }},
        SkipCase{"loadout version 19", Encoding::Loadout, 20, 2,
                 [](StreamWriter& w) {
                     w.u8(19);
                     w.bits(416, 0);
                 }},
        SkipCase{"team loadouts 16 and 28", Encoding::TeamLoadout, 32, 10,
                 [](StreamWriter& w) {
                     // Two loadouts back to back, each with its own version: 16 is followed by 352
                     // bits and 28 by 512 bits.
                     w.u8(16);
                     w.bits(352, 0);
                     w.u8(28);
                     w.bits(512, 0);
                 }},
        SkipCase{"online loadout, recent products", Encoding::LoadoutOnline, 32, 10,
                 [](StreamWriter& w) {
                     // Two slots, then a first slot of two products; each product is a bit and a
                     // u32 index into Products, and the value's shape follows that entry: 1 is
                     // UserColor, 3 is TitleId, 2 is Painted.
                     w.u8(2);
                     w.u8(2);
                     w.bit(false);
                     w.u32(1);  // user colour: a u32
                     w.u32(0xFF102030);
                     w.bit(false);
                     w.u32(3);  // title: a text
                     w.latin1Text("Champion");
                     // The second slot holds one product.
                     w.u8(1);
                     w.bit(false);
                     w.u32(2);  // painted: 31 bits
                     w.bits(31, 5);
                 }},
        SkipCase{"online loadout, older products", Encoding::LoadoutOnline, 17, 0,
                 [](StreamWriter& w) {
                     // At licensee 17 the same attributes use older shapes: the user colour is a
                     // flag with 31 bits only when the flag is set, and painted is a bounded value
                     // with 14 as its bound.
                     w.u8(1);
                     w.u8(3);
                     w.bit(false);
                     w.u32(1);  // user colour: a flag, no colour
                     w.bit(false);
                     w.bit(false);
                     w.u32(1);  // user colour: a flag and 31 bits
                     w.bit(true);
                     w.bits(31, 77);
                     w.bit(false);
                     w.u32(2);  // painted: bounded(14)
                     w.bounded(14, 13);
                 }},
        SkipCase{"camera settings, six floats", Encoding::CamSettings, 18, 0, [](StreamWriter& w) { w.bits(192, 0); }},
        SkipCase{"camera settings, seven floats", Encoding::CamSettings, 20, 2, [](StreamWriter& w) { w.bits(224, 0); }},
        SkipCase{"game mode before licensee 12", Encoding::GameMode, 11, 0, [](StreamWriter& w) { w.bits(2, 1); }},
        SkipCase{"game mode", Encoding::GameMode, 12, 0, [](StreamWriter& w) { w.u8(1); }},
        SkipCase{"demolition", Encoding::DemolishExtended, 32, 10,
                 [](StreamWriter& w) {
                     for (int i = 0; i < 2; ++i) w.reference(true, 5);
                     w.bit(false);
                     for (int i = 0; i < 3; ++i) w.reference(true, 5);
                     w.vector(22, 12, 100, -100, 0);
                     w.vector(22, 3, 1, 2, 3);
                 }},
        SkipCase{"weld", Encoding::Welded, 20, 5,
                 [](StreamWriter& w) {
                     // A bit, an i32, a vector, a float, a bit, a byte and two more bits, at
                     // licensee 20 and net 5.
                     w.bit(true);
                     w.i32(12);
                     w.vector(20, 8, 1, 2, 3);
                     w.f32(1.5f);
                     w.bit(true);
                     w.u8(10);
                     w.bit(false);
                     w.bit(false);
                 }},
        SkipCase{"match settings", Encoding::PrivateMatchSettings, 32, 10,
                 [](StreamWriter& w) {
                     // Two texts with two u32 values between them, then an i32 and a closing bit.
                     w.latin1Text(",BotsNone");
                     w.u32(0);
                     w.u32(6);
                     w.latin1Text("Game");
                     w.i32(0);
                     w.bit(true);
                 }}));

TEST(SkippedValues, GameServerIdIsTextFromItsBuild) {
    const StreamVersion older = VersionOf(32, 10, "Online", "221024.70985.401801");
    const StreamVersion newer = VersionOf(32, 10, "Online", "221120.42953.406184");
    // With the older build the value is a fixed 64 bits; with the newer build there is no fixed
    // width, and the value is read as a text instead.
    EXPECT_EQ(replay::stream::FixedValueBits(Encoding::GameServerId, older), 64u);
    EXPECT_EQ(replay::stream::FixedValueBits(Encoding::GameServerId, newer), 0u);
    StreamWriter writer;
    writer.latin1Text("server-1");
    BitReader reader(writer.bytes());
    replay::stream::SkipValue(reader, Encoding::GameServerId, replay::stream::ValueContext{newer, Products});
    // The skip consumes the whole text, length field included.
    EXPECT_EQ(reader.position(), writer.bitCount());
}

// Label, encoding, a writer for the bad value and a text the error message must contain.
struct BadValueCase {
    const char* what;
    Encoding encoding;
    std::function<void(StreamWriter&)> write;
    const char* error;
};
void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.what; }

class UnreadableValues : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(UnreadableValues, AreErrors) {
    const BadValueCase c = GetParam();
    StreamWriter writer;
    c.write(writer);
    // 64 zero bits follow every bad value, so most errors come from the content and not from
    // running out; the slot and product counts are checked against what remains, 64 bits included.
    writer.bits(64, 0);
    BitReader reader(writer.bytes());
    try {
        replay::stream::SkipValue(reader, c.encoding, replay::stream::ValueContext{VersionOf(32, 10), Products});
        ADD_FAILURE() << "no error: " << c.what;
    } catch (const StreamError& error) {
        // Only a substring is matched, so the message may add context around it.
        EXPECT_THAT(error.what(), HasSubstr(c.error)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableValues,
    ::testing::Values(
        BadValueCase{"unknown platform", Encoding::UniqueId, [](StreamWriter& w) { w.u8(3); },
                     "unknown online platform 3 in a player id"},
        BadValueCase{"product that is no product attribute", Encoding::LoadoutOnline,
                     [](StreamWriter& w) {
                         w.u8(1);
                         w.u8(1);
                         w.bit(false);
                         // Index 0 is the None entry of Products, which is no product attribute.
                         w.u32(0);
                     },
                     "object 0 is not a known product attribute"},
        BadValueCase{"product past the objects list", Encoding::LoadoutOnline,
                     [](StreamWriter& w) {
                         w.u8(1);
                         w.u8(1);
                         w.bit(false);
                         // Products has five entries, so index 4000 is outside the list.
                         w.u32(4000);
                     },
                     "product attribute object 4000 is outside the objects list"},
        BadValueCase{"more loadout slots than bits", Encoding::LoadoutOnline, [](StreamWriter& w) { w.u8(250); },
                     "loadout of 250 slots cannot fit in the remaining stream"},
        BadValueCase{"more products than bits", Encoding::LoadoutOnline,
                     [](StreamWriter& w) {
                         w.u8(1);
                         w.u8(9);
                     },
                     "loadout slot of 9 products cannot fit in the remaining stream"},
        BadValueCase{"no layout at all", Encoding::Unknown, [](StreamWriter&) {},
                     "no known layout for this attribute's value"}));

// Rotations

TEST(QuaternionToRotator, FollowsTheGamesAxes) {
    // Quaternions are ordered x, y, z, w: {0, 0, 0, 1} is no rotation. Results show 65536 units
    // per turn: a quarter turn is 16384, an eighth (sin and cos of 22.5 degrees) is 8192, and a
    // half turn of yaw is -32768.
    const float s = std::sqrt(0.5f);
    const struct {
        float q[4];
        std::int32_t pitch, yaw, roll;
    } cases[] = {
        {{0, 0, 0, 1}, 0, 0, 0},
        {{0, 0, s, s}, 0, 16384, 0},
        {{0, 0, 1, 0}, 0, -32768, 0},
        {{0, -0.38268343f, 0, 0.92387953f}, 8192, 0, 0},
        {{-s, 0, 0, s}, 0, 0, 16384},
        {{0, -s, 0, s}, 16384, 0, 0},  // straight up: the singular case
    };
    for (const auto& c : cases) {
        std::int32_t rotator[3];
        replay::stream::QuaternionToRotator(c.q, rotator);
        // Each axis may differ by one unit, which allows for rounding near the singular case.
        EXPECT_NEAR(rotator[0], c.pitch, 1);
        EXPECT_NEAR(rotator[1], c.yaw, 1);
        EXPECT_NEAR(rotator[2], c.roll, 1);
    }
}

}  // namespace
