// The keyframe read on bytes: the same list as the search of the file's hex
// dump, for crafted files, random ones, every chunking, and the real replays.

#include "capture/keyframe_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"
#include "tests/support/keyframe_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ElementsAre;
using testing::IsEmpty;
using seatswap::test::ReferenceKeyframes;

// Feeds the bytes to the stream overload of FindKeyframes with chunkSize as its chunk size, so a
// chunk end can cut a marker wherever that size puts it.
std::vector<std::int32_t> Streamed(const Bytes& bytes, std::size_t chunkSize) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    return FindKeyframes(in, chunkSize);
}

// Joins the parts in order. Concat({{0xAA}, Marker, {0x34, 0x12}}) is 9 bytes with the marker at
// offset 1, clear of offset 0, where a marker is never searched.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Six bytes, 12 hex digits in the dump. The two bytes after it are read low byte first as the
// keyframe.
const Bytes Marker = {0x00, 0x55, 0x73, 0x65, 0x72, 0x00};

// The marker starting in the middle of byte `at`: its low nibble and the high
// nibble of the byte after the shifted marker are the marker's two outer zeros.
void PlantShiftedMarker(Bytes& bytes, std::size_t at) {
    // Keeps the high nibble of byte at and clears its low one. Bytes at through at + 6 are
    // written, so at + 6 must be inside the vector.
    bytes[at] &= 0xF0;
    // The marker's inner hex digits, set half a byte later than in Marker.
    const std::uint8_t middle[] = {0x05, 0x57, 0x36, 0x57, 0x20};
    for (std::size_t i = 0; i < 5; ++i) bytes[at + 1 + i] = middle[i];
    // Only the high nibble is cleared. The low nibble stays as the first digit read after the
    // shifted marker, as in the crafted case where 0x0A and then 0xBC give 0xCAB.
    bytes[at + 6] &= 0x0F;
}

// Crafted files

struct Case {
    const char* scenario;
    Bytes bytes;
    // Expected keyframes, in the order their markers appear in the hex dump.
    std::vector<std::int32_t> keyframes;
};

class CraftedFileTest : public testing::TestWithParam<Case> {};

TEST_P(CraftedFileTest, GivesTheKeyframesOfTheHexDumpSearch) {
    const Case& c = GetParam();
    // Checks the case against the reference first, so a wrong expectation shows apart from a wrong
    // FindKeyframes.
    EXPECT_EQ(ReferenceKeyframes(c.bytes), c.keyframes) << "the reference disagrees with the case";
    EXPECT_EQ(FindKeyframes(c.bytes), c.keyframes);
    // The sizes run from 1 byte up, around the 6 to 9 bytes a marker and its value span, so chunk
    // ends cut markers at many offsets, while 4096 holds each crafted file in one chunk.
    for (std::size_t chunk : {1, 2, 5, 8, 9, 10, 4096}) EXPECT_EQ(Streamed(c.bytes, chunk), c.keyframes) << chunk;
}

// In the overlapping case, the first marker's last zero starts the second marker, and the first
// marker's value is the next two bytes, 0x55 0x73, read as 0x7355. In the case at character 1, the
// digits ABCD after the shifted marker are read as the bytes AB CD, which gives 0xCDAB.
INSTANTIATE_TEST_SUITE_P(
    Keyframes, CraftedFileTest,
    testing::Values(
        Case{"two bytes after the marker read little-endian", Concat({{0xAA}, Marker, {0x34, 0x12}}), {4660}},
        Case{"65500 is kept", Concat({{0xAA}, Marker, {0xDC, 0xFF}}), {65500}},
        Case{"65501 counts as 1", Concat({{0xAA}, Marker, {0xDD, 0xFF}}), {1}},
        Case{"65535 counts as 1", Concat({{0xAA}, Marker, {0xFF, 0xFF}}), {1}},
        Case{"zero is a keyframe", Concat({{0xAA}, Marker, {0x00, 0x00}}), {0}},
        Case{"a marker at the very start is never searched", Concat({Marker, {0x34, 0x12}}), {}},
        Case{"a later marker after one at the start is found",
             Concat({Marker, {0x34, 0x12}, Marker, {0x10, 0x00}}), {16}},
        Case{"overlapping markers both count",
             Concat({{0xAA}, {0x00, 0x55, 0x73, 0x65, 0x72, 0x00, 0x55, 0x73, 0x65, 0x72, 0x00}, {0x34, 0x12}}),
             {0x7355, 4660}},
        Case{"one byte after the marker is read alone", Concat({{0xAA}, Marker, {0x1A}}), {26}},
        Case{"a marker that ends the file gives nothing", Concat({{0xAA}, Marker}), {}},
        Case{"a shifted marker at character 1 counts",
             {0x10, 0x05, 0x57, 0x36, 0x57, 0x20, 0x0A, 0xBC, 0xDE}, {0xCDAB}},
        Case{"a shifted marker with three digits after it",
             {0x10, 0x05, 0x57, 0x36, 0x57, 0x20, 0x0A, 0xBC}, {0xCAB}},
        Case{"a shifted marker with one digit after it gives nothing",
             {0x10, 0x05, 0x57, 0x36, 0x57, 0x20, 0x0A}, {}},
        Case{"a shifted marker needs both outer zero nibbles",
             {0x11, 0x05, 0x57, 0x36, 0x57, 0x20, 0x0A, 0xBC, 0xDE, 0x10, 0x05, 0x57, 0x36, 0x57, 0x20, 0x1A, 0xBC, 0xDE},
             {}},
        Case{"markers come in character order, the shifted one between",
             Concat({{0xAA}, Marker, {0x02, 0x00}, {0x10, 0x05, 0x57, 0x36, 0x57, 0x20, 0x03, 0x00, 0x00}, Marker,
                     {0x04, 0x00}}),
             {2, 0x0030, 4}},
        Case{"no marker", {0x00, 0x55, 0x73, 0x65, 0x72, 0x01, 0x00}, {}},
        Case{"an empty file", {}, {}}),
    [](const testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the scenario is dropped.
        std::string name;
        for (const char* c = info.param.scenario; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// Random files, compared with the hex dump search

// Bytes drawn mostly from the marker's own, so that markers, shifted markers
// and their overlaps turn up by themselves, with planted ones on top.
Bytes RandomFile(std::mt19937& random) {
    // Bytes of the marker and of its shifted form, plus bytes such as 0xDD and 0xFF that make
    // values near the 65500 threshold.
    static constexpr std::uint8_t likely[] = {0x00, 0x55, 0x73, 0x65, 0x72, 0x05, 0x57, 0x36, 0x20, 0x0A, 0xF0, 0xFF, 0xDD};
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(likely)) - 1);
    std::bernoulli_distribution fromMarker(0.6);
    // Length 0 to 120, so empty and very short files turn up too.
    Bytes bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = fromMarker(random) ? likely[pick(random)] : static_cast<std::uint8_t>(any(random));
    std::uniform_int_distribution<int> plants(0, 4);
    // Up to four plants, and only in files of at least 7 bytes, the span a shifted plant writes.
    for (int n = plants(random); n > 0 && bytes.size() >= 7; --n) {
        // The last start is size - 7, which keeps at + 6 in range for a shifted plant; a 6-byte
        // plain marker fits as well.
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 7);
        const std::size_t k = at(random);
        if (random() % 2 == 0) std::copy(Marker.begin(), Marker.end(), bytes.begin() + static_cast<long>(k));
        else PlantShiftedMarker(bytes, k);
    }
    return bytes;
}

TEST(RandomFileTest, EveryFileGivesWhatTheHexDumpSearchGives) {
    // A fixed seed, so a failing file number points to the same bytes on every run.
    std::mt19937 random(20240617);
    int withKeyframes = 0;
    for (int i = 0; i < 20000; ++i) {
        const Bytes bytes = RandomFile(random);
        const auto expected = ReferenceKeyframes(bytes);
        ASSERT_EQ(FindKeyframes(bytes), expected) << "file " << i;
        // The chunk size cycles from 1 to 13.
        ASSERT_EQ(Streamed(bytes, 1 + static_cast<std::size_t>(i % 13)), expected) << "file " << i;
        if (!expected.empty()) ++withKeyframes;
    }
    // Guards the generator: more than a quarter of the 20000 files must hold a keyframe.
    EXPECT_GT(withKeyframes, 5000) << "the generator no longer makes interesting files";
}

TEST(RandomFileTest, MarkersEndingTheFileWithZeroToThreeDigitsAfterThem) {
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        Bytes bytes = RandomFile(random);
        // A random byte goes first so the appended marker never sits at offset 0.
        bytes.push_back(static_cast<std::uint8_t>(random()));
        const std::size_t start = bytes.size();
        if (i % 2 == 0) {
            bytes.insert(bytes.end(), Marker.begin(), Marker.end());
        } else {
            // Seven copies of one random byte, with the shifted marker planted over them. The low
            // nibble of the last byte survives as a digit after the marker.
            bytes.resize(bytes.size() + 7, static_cast<std::uint8_t>(random()));
            PlantShiftedMarker(bytes, start);
        }
        // 0, 1 or 2 tail bytes by i / 2 % 3, so each kind of marker meets each tail length. i = 4
        // is a plain marker with 2 bytes after it, and i = 5 a shifted one with 2 bytes after it.
        const std::size_t tail = static_cast<std::size_t>(i / 2 % 3);
        for (std::size_t t = 0; t < tail; ++t) bytes.push_back(static_cast<std::uint8_t>(random()));
        ASSERT_EQ(FindKeyframes(bytes), ReferenceKeyframes(bytes)) << "file " << i;
        ASSERT_EQ(Streamed(bytes, 3), ReferenceKeyframes(bytes)) << "file " << i;
    }
}

TEST(RandomFileTest, ValuesAroundTheThreshold) {
    for (std::uint32_t value = 65490; value <= 65535; ++value) {
        // A leading 0x01 keeps the marker off offset 0, and the value goes low byte first, so
        // 65501 is 0xDD 0xFF.
        const Bytes bytes = Concat({{0x01}, Marker, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}});
        // 65490 to 65500 come back as they are, and 65501 to 65535 as 1.
        EXPECT_THAT(FindKeyframes(bytes), ElementsAre(value >= 65501 ? 1 : static_cast<std::int32_t>(value)));
        EXPECT_EQ(FindKeyframes(bytes), ReferenceKeyframes(bytes));
    }
}

TEST(RandomFileTest, MarkersAcrossChunkBoundariesOfALargeFile) {
    std::mt19937 random(99);
    // 3 MiB of random bytes, where stray markers can also occur, so the reference decides the
    // expected list.
    Bytes bytes(3 << 20);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Every 128 KiB from offset 1 there is a plain marker, and a shifted one 1000 bytes later.
    // That makes 24 positions and 48 planted markers behind the check for more than 40.
    for (std::size_t at = 1; at + 9 < bytes.size(); at += 1 << 17) {
        std::copy(Marker.begin(), Marker.end(), bytes.begin() + static_cast<long>(at));
        PlantShiftedMarker(bytes, at + 1000);
    }
    // Around the streamed read's chunk ends
    for (std::size_t end : {std::size_t{1} << 20, std::size_t{2} << 20})
        for (std::size_t back = 1; back <= 9; ++back) PlantShiftedMarker(bytes, end - back - 20 * back);
    const auto expected = ReferenceKeyframes(bytes);
    EXPECT_GT(expected.size(), 40u);
    EXPECT_EQ(FindKeyframes(bytes), expected);
    EXPECT_EQ(Streamed(bytes, std::size_t{1} << 20), expected);
    EXPECT_EQ(Streamed(bytes, 1000), expected);
}

// The real replays

TEST(CorpusTest, EachReplayGivesTheKeyframesListedForIt) {
    const std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    for (const auto& [name, path, facts] : listed) {
        const Bytes bytes = seatswap::test::FileBytes(path);
        // The size is checked first, so a different file under a listed name fails here rather
        // than as a keyframe mismatch.
        ASSERT_EQ(bytes.size(), facts.at("size").get<std::size_t>()) << name;
        EXPECT_EQ(FindKeyframes(bytes), facts.at("keyframes").get<std::vector<std::int32_t>>()) << name;
        std::ifstream in(path, std::ios::binary);
        // The same file through an ifstream opened in binary mode, with no chunk size given.
        EXPECT_EQ(FindKeyframes(in), facts.at("keyframes").get<std::vector<std::int32_t>>()) << name;
    }
}

TEST(CorpusTest, DamagedReplaysAreReadLikeAnyBytes) {
    const std::vector<std::filesystem::path> damaged = seatswap::test::DamagedCopies();
    SKIP_WITHOUT_DAMAGED_COPIES(damaged);
    for (const std::filesystem::path& file : damaged) {
        const Bytes bytes = seatswap::test::FileBytes(file);
        // Damaged copies have no listed keyframes, so only agreement with the hex dump search is
        // checked.
        EXPECT_EQ(FindKeyframes(bytes), ReferenceKeyframes(bytes)) << file.filename();
    }
}

}  // namespace
