// Hand-made files with one fault each: the reader names the fault and where it is,
// and allocates nothing that the file's size cannot justify.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "replay/file/reader.h"
#include "tests/replay/file/replay_bytes.h"

// Largest single allocation since the last reset, to catch a count believed before it is checked.
namespace {
// Only operator new below raises this value, and the test sets it to 0 before each read. After a
// read it holds the largest request made since that reset, by any caller.
std::atomic<std::size_t> largestAllocation{0};
}

// This pair replaces the global one, so free() does match malloc(); GCC cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // A failed compare_exchange reloads seen with the current value, and the loop stops once size
    // is no longer larger. For example, with seen at 100, a request of 300 stores 300, and a later
    // 200 leaves it unchanged.
    std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    // malloc(0) may return null, so a zero-byte request asks for one byte instead. A null from
    // malloc becomes bad_alloc, with no new-handler called.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
// The sized form frees the same way, since every block came from malloc whatever its size.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace replay::file {
namespace {

using test::BodyAfterStream;
using test::BodyUpToStream;
using test::Container;
using test::HeaderStart;
using test::RawBytes;
using test::SmallBody;
using test::SmallHeader;
using ::testing::HasSubstr;

// what labels the case in the trace, file holds the whole file's bytes, and problem is a substring
// the error must contain.
struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::string problem;
};

// Offsets in the problems count from the file's start: the header starts at 8, and the
// header of HeaderStart() is 40 bytes long before its properties.
std::vector<Case> DamagedFiles() {
    const RawBytes header = SmallHeader();
    // The body starts after the 8 framing bytes, the shared header, and the body's own size and
    // checksum words.
    const std::size_t bodyStart = 8 + header.bytes.size() + 8;
    return {
        {"an empty file", {}, "header size at offset 0 runs past the end of the file"},
        {"a header size beyond the file", RawBytes{}.U32(1000).U32(0).U32(868).bytes,
         "header size 1000 at offset 0 exceeds the file (4 bytes left)"},
        {"a class name longer than the header",
         Container(RawBytes{}.U32(868).U32(32).U32(10).I32(99999999).Latin1("x"), SmallBody()),
         "string length 99999999 at offset 20 exceeds the header (6 bytes left)"},
        {"the most negative string length",
         Container(RawBytes{}.U32(868).U32(32).U32(10).I32(INT32_MIN).Latin1("x"), SmallBody()),
         "string length -2147483648 at offset 20 exceeds the header"},
        {"an absurd array count",
         Container(HeaderStart().PropertyHead("PlayerStats", "ArrayProperty").I32(0x7FFFFFFF).EndOfProperties(),
                   SmallBody()),
         "array count 2147483647 at offset 90 exceeds the header (9 bytes left)"},
        {"a negative array count",
         Container(HeaderStart().PropertyHead("Goals", "ArrayProperty").I32(-1).EndOfProperties(), SmallBody()),
         "array count -1 at offset 84 is negative"},
        {"an unknown property type",
         Container(HeaderStart().PropertyHead("Odd", "Mystery\nProperty").I32(1).EndOfProperties(), SmallBody()),
         "unknown property type \"Mystery?Property\" at offset 56"},
        {"properties without their closing None",
         Container(HeaderStart().PropertyHead("NumFrames", "IntProperty").I32(100), SmallBody()),
         "string length at offset 90 runs past the end of the header"},
        {"bytes after the header's properties", Container(SmallHeader().U32(7), SmallBody()),
         "header has 4 bytes after its properties, at offset 99"},
        {"a level count beyond the body", Container(header, RawBytes{}.U32(0xFFFFFFFF)),
         "level count 4294967295 at offset " + std::to_string(bodyStart) + " exceeds the body (0 bytes left)"},
        {"a keyframe count beyond the body", Container(header, RawBytes{}.U32(0).U32(0x10000000).U32(0)),
         "keyframe count 268435456 at offset"},
        {"a network stream size beyond the body", Container(header, RawBytes{}.U32(0).U32(0).U32(0xFFFFFFF0)),
         "network stream size 4294967280 at offset"},
        {"a tick mark count beyond the body",
         Container(header, BodyUpToStream().U32(0).U32(0x20000000).Latin1("User").U32(1)),
         "tick mark count 536870912 at offset"},
        {"a net cache attribute count beyond the body",
         Container(header, BodyUpToStream()
                               .Append(RawBytes{}.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).bytes)
                               .U32(1)
                               .U32(1)
                               .U32(0)
                               .U32(2)
                               .U32(0x40000000)),
         "net cache attribute count 1073741824 at offset"},
        {"a body that stops before its net cache", Container(header, BodyUpToStream().U32(0).U32(0)),
         "package count at offset " + std::to_string(bodyStart + 23) + " runs past the end of the body"},
        {"bytes after the body",
         [&] {
             // A file that reads cleanly gets one extra zero byte appended. The lambda lets this
             // be built inside the initializer list.
             auto file = Container(header, SmallBody());
             file.push_back(0);
             return file;
         }(),
         "1 bytes after the body's end"},
    };
}

RawBytes NestedStructs(int depth) {
    RawBytes header = HeaderStart();
    // depth struct properties each open one level further in.
    for (int level = 0; level < depth; ++level) header.PropertyHead("Inner", "StructProperty").Latin1("Nest");
    // depth + 1 ends are written: one per struct and one for the header's own list.
    for (int level = 0; level <= depth; ++level) header.EndOfProperties();
    return header;
}

TEST(ReaderDamage, NamesTheFaultAndWhereItIs) {
    for (const Case& c : DamagedFiles()) {
        SCOPED_TRACE(c.what);
        // The reset comes before each read, so the bound below measures this file alone.
        largestAllocation = 0;
        const ReplayRead read = ReadReplay(c.file, "made.replay");
        EXPECT_FALSE(read.replay.has_value());
        EXPECT_THAT(read.error, HasSubstr("made.replay: "));
        EXPECT_THAT(read.error, HasSubstr(c.problem));
        // Each file is otherwise framed with correct checksums, so the error must name the
        // structural fault itself.
        EXPECT_THAT(read.error, ::testing::Not(HasSubstr("checksum")));  // the files' checksums are right
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
        // Under a 64 KiB bound, counts such as 2147483647 or 4294967295 must be checked against
        // the bytes left before anything is allocated for them.
        EXPECT_LT(largestAllocation.load(), 64u * 1024u) << "allocated more than a small file justifies";
    }
}

TEST(ReaderDamage, DeepNestingStopsBeforeTheStackDoes) {
    // 32 levels must still read, which matches the limit that the deep case's message names.
    const ReplayRead shallow = ReadReplay(Container(NestedStructs(32), SmallBody()), "made.replay");
    EXPECT_TRUE(shallow.ok()) << shallow.error;

    // At 100000 levels the reader must stop with the depth error instead of crashing.
    const ReplayRead deep = ReadReplay(Container(NestedStructs(100000), SmallBody()), "made.replay");
    EXPECT_FALSE(deep.replay.has_value());
    EXPECT_THAT(deep.error, HasSubstr("properties nested deeper than 32 levels at offset"));
}

TEST(ReaderDamage, ChecksumMismatchNamesTheChecksumAndKeepsWhatWasRead) {
    const std::vector<std::uint8_t> sound = Container(SmallHeader(), SmallBody());
    const std::size_t headerSize = SmallHeader().bytes.size();
    const std::size_t bodyStart = 8 + headerSize + 8;
    struct Flip {
        const char* what;
        std::size_t at;
        const char* problem;
    };
    // Offset 4 is the stored header checksum, 8 + headerSize + 4 is the stored body checksum, and
    // bodyStart + 13 is a byte of the network stream.
    const Flip flips[] = {
        {"a letter of the class name", 8 + 16, "made.replay: header checksum mismatch (stored 0x"},
        {"the stored header checksum", 4, "made.replay: header checksum mismatch"},
        {"a byte of the network stream", bodyStart + 13, "made.replay: body checksum mismatch"},
        {"the stored body checksum", 8 + headerSize + 4, "made.replay: body checksum mismatch"},
    };
    for (const Flip& flip : flips) {
        auto bytes = sound;
        // XOR with 0x20 changes a single bit, which in a letter only flips its case.
        bytes[flip.at] ^= 0x20;
        const ReplayRead read = ReadReplay(bytes, "made.replay");
        EXPECT_THAT(read.error, HasSubstr(flip.problem)) << flip.what;
        // A mismatch still yields the replay that was read, but ok() is false because error is
        // set.
        EXPECT_TRUE(read.replay.has_value()) << flip.what;
        EXPECT_FALSE(read.ok()) << flip.what;
    }

    // When both stored checksums change, both mismatches appear in one message, header first,
    // joined by "; ".
    auto both = sound;
    both[4] ^= 1;
    both[8 + headerSize + 4] ^= 1;
    EXPECT_THAT(ReadReplay(both, "made.replay").error,
                ::testing::MatchesRegex("made.replay: header checksum mismatch .*; body checksum mismatch .*"));
}

TEST(ReaderDamage, ASoundHandMadeFileReads) {
    // The cases above build on this pair, so it must read alone, with SmallHeader's 100 frames and
    // SmallBody's three-byte stream.
    const ReplayRead read = ReadReplay(Container(SmallHeader(), SmallBody()), "made.replay");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.replay->numFrames(), 100);
    EXPECT_EQ(read.replay->networkStream, (std::vector<std::uint8_t>{1, 2, 3}));
}

// Each failure to open has its own message, prefixed with the path exactly as given.
TEST(ReaderDamage, MissingOrUnreadablePathsNameThePath) {
    EXPECT_EQ(ReadReplayFile("/nonexistent/x.replay").error, "/nonexistent/x.replay: no such file");
    EXPECT_EQ(ReadReplayFile("/tmp").error, "/tmp: a folder, not a replay file");
#if !defined(_WIN32)
    // /dev/zero exists but is a device, so it is tested only off Windows.
    EXPECT_EQ(ReadReplayFile("/dev/zero").error, "/dev/zero: not a regular file");
#endif
}

}  // namespace
}  // namespace replay::file
