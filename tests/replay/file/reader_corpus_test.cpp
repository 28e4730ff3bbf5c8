// The reader on the real replay files: their facts as expected.json gives them,
// what the network stream decoder takes, damaged and cut copies, and writing
// each file back byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/file/writer.h"
#include "tests/replay/file/replay_bytes.h"
#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"

namespace replay::file {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using seatswap::test::IsDamagedCopy;
using seatswap::test::ListedReplay;
using seatswap::test::ReplayCorpus;
using seatswap::test::FileBytes;
using ::testing::StartsWith;

// A damaged copy ends in one line that names it; the line is empty when what it holds reads.
void ExpectOneLineNamingTheFile(const ReplayRead& read, const std::string& name) {
    // A copy that reads whole passes with no further check. Any error it does carry is held to the
    // two rules below.
    if (read.error.empty()) return;
    // The prefix is the exact name the caller passes plus ": ", so a message naming another file,
    // or a bare message, fails here.
    EXPECT_THAT(read.error, StartsWith(name + ": "));
    // npos means no newline was found. Any newline would make the message more than one line.
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
}

// A null in expected.json means the reader must find nothing for the field. Any other value must
// be present and equal once converted to T, and nlohmann's get throws if the JSON type does not
// fit T.
template <typename T>
void ExpectOptional(const std::optional<T>& actual, const Json& expected, const char* field) {
    if (expected.is_null()) {
        EXPECT_FALSE(actual.has_value()) << field;
    } else {
        // ASSERT returns from this helper only, not from the calling test, so the remaining fields
        // of the same replay are still compared.
        ASSERT_TRUE(actual.has_value()) << field;
        EXPECT_EQ(*actual, expected.get<T>()) << field;
    }
}

// Facts

TEST(ReaderOnCorpus, ReadsTheFactsOfExpectedJson) {
    const std::vector<ListedReplay> listed = seatswap::test::ListedReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    for (const auto& [name, path, expected] : listed) {
        SCOPED_TRACE(name);
        const ReplayRead read = ReadReplayFile(path);
        // headerReadable counts as true when the key is absent. Only files marked false must fail
        // outright: they must produce no replay and a one-line error.
        if (!expected.value("headerReadable", true)) {
            EXPECT_FALSE(read.replay.has_value());
            ExpectOneLineNamingTheFile(read, path.string());
            // This check is needed because ExpectOneLineNamingTheFile passes silently on an empty
            // error.
            EXPECT_NE(read.error, "");
            continue;
        }
        // Every other file must yield a replay. A damaged copy may still carry an error for what
        // it could not read, but any other file must carry none.
        ASSERT_TRUE(read.replay.has_value()) << read.error;
        if (IsDamagedCopy(name))
            ExpectOneLineNamingTheFile(read, path.string());  // read as far as readable
        else
            EXPECT_EQ(read.error, "");

        const ReplayFile& replay = *read.replay;
        const ReplayFacts facts = FactsOf(replay);
        // The engine and licensee versions are plain numbers on the replay and are compared
        // directly. The optional facts go through ExpectOptional, so that expected.json can mark
        // them null.
        EXPECT_EQ(replay.engineVersion, expected.at("engineVersion").get<std::uint32_t>());
        EXPECT_EQ(replay.licenseeVersion, expected.at("licenseeVersion").get<std::uint32_t>());
        ExpectOptional(replay.netVersion, expected.at("netVersion"), "netVersion");
        ExpectOptional(facts.mapName, expected.at("mapName"), "mapName");
        ExpectOptional(facts.numFrames, expected.at("numFrames"), "numFrames");
        ExpectOptional(facts.recordFps, expected.at("recordFps"), "recordFps");
        ExpectOptional(facts.teamSize, expected.at("teamSize"), "teamSize");
        // Players are compared as one ordered list of name and team, so the reader must keep the
        // order that expected.json gives.
        std::vector<ReplayPlayer> players;
        for (const Json& player : expected.at("players"))
            players.push_back({player.at("name").get<std::string>(), player.at("team").get<std::int32_t>()});
        EXPECT_EQ(facts.players, players);
        // userTickFrames holds only the frames that UserTickFrames picks out, while tickMarks is
        // just the count of all marks.
        EXPECT_EQ(UserTickFrames(facts.tickMarks), expected.at("userTickFrames").get<std::vector<std::uint32_t>>());
        EXPECT_EQ(facts.tickMarks.size(), expected.at("tickMarks").get<std::size_t>());
    }
}

// Listed or not: a replay the game saved reads whole, a damaged copy reads or fails in one line naming it.
TEST(ReaderOnCorpus, EveryFileInTheFolderReadsOrFailsWithItsName) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const fs::path& path : seatswap::test::ReplayFilesIn(ReplayCorpus())) {
        const ReplayRead read = ReadReplayFile(path);
        // ok() fails whenever error is set, even when a replay was kept, as the checksum tests in
        // the damage file show.
        EXPECT_TRUE(read.ok()) << read.error;
    }
    // Damaged copies come from a separate list. They may read or fail, but any error must still be
    // one line starting with their path.
    for (const fs::path& path : seatswap::test::DamagedCopies()) {
        SCOPED_TRACE(path.filename().string());
        ExpectOneLineNamingTheFile(ReadReplayFile(path), path.string());
    }
}

// What the reader keeps of four files of our corpus, beyond what expected.json lists.
struct KeptCase {
    const char* file;
    // Each optional is nullopt where the reader finds nothing for it. The counts are sizes of the
    // reader's kept lists, streamBytes is the network stream's length, and bodyTail is how many
    // zero bytes trail the body.
    std::optional<std::int32_t> maxChannels;
    std::optional<std::string> matchType;
    std::optional<std::string> buildVersion;
    std::optional<std::int32_t> team0Score, team1Score;
    std::size_t levels, keyframes, streamBytes, objects, names, classIndices, netCache, bodyTail;
};

// Test names and failures show the file, not the case's bytes.
void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.file; }

// The suite is parameterised over KeptCase, so each file runs as its own test under the name the
// generator below builds.
class ReaderKeepsOfOurFiles : public ::testing::TestWithParam<KeptCase> {};

TEST_P(ReaderKeepsOfOurFiles, WhatTheNetworkStreamDecoderTakes) {
    const KeptCase& c = GetParam();
    SKIP_WITHOUT_CORPUS_FILE(c.file);
    const ReplayRead read = ReadReplayFile(ReplayCorpus() / c.file);
    ASSERT_TRUE(read.ok()) << read.error;
    const ReplayFile& replay = *read.replay;
    // All four files are expected to have this class and a keyframeDelay of exactly 10.
    EXPECT_EQ(replay.className, "TAGame.Replay_Soccar_TA");
    EXPECT_EQ(replay.maxChannels(), c.maxChannels);
    EXPECT_EQ(replay.matchType(), c.matchType);
    EXPECT_EQ(replay.buildVersion(), c.buildVersion);
    EXPECT_EQ(replay.keyframeDelay(), 10.0f);
    EXPECT_EQ(replay.team0Score(), c.team0Score);
    EXPECT_EQ(replay.team1Score(), c.team1Score);
    EXPECT_EQ(replay.levels.size(), c.levels);
    EXPECT_EQ(replay.keyframes.size(), c.keyframes);
    EXPECT_EQ(replay.networkStream.size(), c.streamBytes);
    EXPECT_EQ(replay.objects.size(), c.objects);
    EXPECT_EQ(replay.names.size(), c.names);
    EXPECT_EQ(replay.classIndices.size(), c.classIndices);
    EXPECT_EQ(replay.netCache.size(), c.netCache);
    // bodyTail must be exactly that many zero bytes, so either a nonzero byte or a different
    // length fails.
    EXPECT_EQ(replay.bodyTail, std::vector<std::uint8_t>(c.bodyTail, 0));
    // 6688.replay keeps no objects, and front() on an empty vector is undefined, so the
    // first-entry checks run only when objects exist.
    if (c.objects > 0) {
        EXPECT_EQ(replay.objects.front(), "Core.Object");
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(replay.classIndices.front(), (ClassIndex{"Core.Object", 0}));
    }
}

// The values follow KeptCase's order: file, maxChannels, matchType, buildVersion, the two scores,
// then levels, keyframes, streamBytes, objects, names, classIndices, netCache and bodyTail.
INSTANTIATE_TEST_SUITE_P(
    ReaderOnCorpus, ReaderKeepsOfOurFiles,
    ::testing::Values(
        KeptCase{"0e62.replay", 2047, "Private", "240315.31710.444908", std::nullopt, std::nullopt, 6, 3, 12800, 335,
                 32, 36, 34, 4},
        KeptCase{"002c.replay", 2047, "Online", "170711.60448.164650", std::nullopt, 4, 6, 37, 1039354, 343, 263, 36,
                 33, 0},
        KeptCase{"60dfe.replay", 2047, "Private", "190419.41693.231343", 2, 3, 1, 39, 1448960, 354, 307, 40, 33, 4},
        KeptCase{"6688.replay", 1023, "Online", std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<KeptCase>& info) {
        // The test name keeps the file's stem, so "0e62.replay" becomes File0e62. gtest accepts
        // only letters, digits and underscores in parameter names.
        const std::string file = info.param.file;
        return "File" + file.substr(0, file.find('.'));
    });

TEST(ReaderOnCorpus, GoalsComeFromTheHeader) {
    SKIP_WITHOUT_CORPUS_FILE("002c.replay");
    const ReplayRead read = ReadReplayFile(ReplayCorpus() / "002c.replay");
    ASSERT_TRUE(read.ok()) << read.error;
    const ReplayFacts facts = FactsOf(*read.replay);
    // Four goals agree with the score of 4 kept for team 1 of this file in the table above. Only
    // the first two goals are compared in full.
    ASSERT_EQ(facts.goals.size(), 4u);
    EXPECT_EQ(facts.goals[0], (ReplayGoal{1247, "traceurniko", 1}));
    EXPECT_EQ(facts.goals[1], (ReplayGoal{2374, "Drogings | Twitch", 1}));
}

// Damaged files

// Where the header ends: its size word, then the checksum word, then the header.
std::size_t HeaderEnd(const std::vector<std::uint8_t>& bytes) {
    // The first four bytes hold the header size, least significant byte first. The 8 skips that
    // word and the checksum word, so a size of 868 puts the end at 876. The bytes must number at
    // least four.
    return 8 + (std::size_t{bytes[0]} | std::size_t{bytes[1]} << 8 | std::size_t{bytes[2]} << 16 |
                std::size_t{bytes[3]} << 24);
}

// Every good file cut short: an error, never a crash or a partial replay.
TEST(ReaderOnCorpus, CutCopiesAreRejected) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const fs::path& path : seatswap::test::ReplayFilesIn(ReplayCorpus())) {
        const std::string name = path.filename().string();
        const auto bytes = FileBytes(path);
        const std::size_t headerEnd = HeaderEnd(bytes);
        // The cuts land inside the size word, inside the checksum word, mid-header, around the
        // header's end, inside the body's own size and checksum words, mid-body and just before
        // the end. Each cut leaves the file short.
        const std::size_t cuts[] = {0,
                                    1,
                                    4,
                                    7,
                                    8,
                                    9,
                                    8 + (headerEnd - 8) / 2,
                                    headerEnd - 1,
                                    headerEnd,
                                    headerEnd + 4,
                                    headerEnd + 8,
                                    headerEnd + 8 + (bytes.size() - headerEnd - 8) / 2,
                                    bytes.size() - 4,
                                    bytes.size() - 1};
        for (std::size_t cut : cuts) {
            // The reader is given the bare file name, so the error must start with that name
            // rather than with the path.
            const ReplayRead read = ReadReplay(std::span(bytes).first(cut), name);
            EXPECT_FALSE(read.replay.has_value()) << name << " cut at " << cut;
            EXPECT_THAT(read.error, StartsWith(name + ": ")) << name << " cut at " << cut;
        }
    }
}

// No single changed byte goes unnoticed, and none crashes the reader: every byte of the three
// smallest good files is changed in turn, of a larger one only its header framed with a small body.
TEST(ReaderOnCorpus, EveryChangedByteIsNoticed) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    constexpr std::uintmax_t ChangedWhole = 4096;  // bytes; beyond, a file's every byte costs too many reads
    std::vector<fs::path> smallest = seatswap::test::ReplayFilesIn(ReplayCorpus());
    // file_size is called on every comparison. Only the three smallest files, or fewer, are kept.
    std::sort(smallest.begin(), smallest.end(),
              [](const fs::path& a, const fs::path& b) { return fs::file_size(a) < fs::file_size(b); });
    smallest.resize(std::min<std::size_t>(smallest.size(), 3));
    // GTEST_SKIP returns from the test, so the loop never runs on an empty list.
    if (smallest.empty()) GTEST_SKIP() << "no good replay file in " << ReplayCorpus().string();
    for (const fs::path& path : smallest) {
        const std::string what = path.filename().string();
        std::vector<std::uint8_t> original = FileBytes(path);
        // A larger file keeps only its own header, reframed by Container with the small body. Its
        // base copy still reads cleanly, as the next line demands.
        if (original.size() > ChangedWhole) {
            test::RawBytes header;
            header.Append(std::span(original).subspan(8, HeaderEnd(original) - 8));
            original = test::Container(header, test::SmallBody());
        }
        // If the unchanged base did not read cleanly, every failure below would prove nothing.
        ASSERT_TRUE(ReadReplay(original, what).ok()) << what;
        // There are three masks: the lowest bit, the highest bit and all eight bits. Each is
        // applied to every byte in turn.
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            auto bytes = original;
            for (std::size_t at = 0; at < bytes.size(); ++at) {
                // XOR twice restores the byte, so each read sees exactly one changed byte and the
                // copy is not rebuilt for each position.
                bytes[at] ^= flip;
                // A change counts as noticed only when ok() is false, so a readable replay with an
                // error attached also passes.
                EXPECT_FALSE(ReadReplay(bytes, what).ok())
                    << what << " with byte " << at << " changed by " << int{flip};
                bytes[at] ^= flip;
            }
        }
    }
}

// Writing back

TEST(ReaderOnCorpus, EveryGoodFileWritesBackByteForByte) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const fs::path& path : seatswap::test::ReplayFilesIn(ReplayCorpus())) {
        const std::string name = path.filename().string();
        const auto bytes = FileBytes(path);
        const ReplayRead read = ReadReplay(bytes, name);
        ASSERT_TRUE(read.ok()) << read.error;
        // With == inside EXPECT_TRUE, a failure reports only the file name, not both byte vectors.
        EXPECT_TRUE(EncodeReplay(*read.replay) == bytes) << name;
    }
}

}  // namespace
}  // namespace replay::file
