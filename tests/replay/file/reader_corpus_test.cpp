// The reader on the real replay files: their facts as expected.json gives them,
// what the network stream decoder takes, damaged and cut copies, and writing
// each file back byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/file/writer.h"
#include "tests/replay/file/replay_bytes.h"
#include "tests/support/corpus.h"

namespace emu::replay_file {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using seatswap::test::ReplayCorpus;
using test::LoadBytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;

Json ExpectedFiles() {
    std::ifstream in(ReplayCorpus() / "expected.json");
    return Json::parse(in).at("files");
}

bool IsDamagedCopy(const std::string& name) { return name.starts_with("bad/"); }

template <typename T>
void ExpectOptional(const std::optional<T>& actual, const Json& expected, const char* field) {
    if (expected.is_null()) {
        EXPECT_FALSE(actual.has_value()) << field;
    } else {
        ASSERT_TRUE(actual.has_value()) << field;
        EXPECT_EQ(*actual, expected.get<T>()) << field;
    }
}

// Facts

TEST(ReaderOnCorpus, ReadsTheFactsOfExpectedJson) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const Json files = ExpectedFiles();
    for (const auto& [name, expected] : files.items()) {
        SCOPED_TRACE(name);
        const fs::path path = ReplayCorpus() / name;
        const ReplayRead read = ReadReplayFile(path);
        if (!expected.value("headerReadable", true)) {
            EXPECT_FALSE(read.replay.has_value());
            EXPECT_THAT(read.error, StartsWith(path.string() + ": "));
            continue;
        }
        ASSERT_TRUE(read.replay.has_value()) << read.error;
        if (IsDamagedCopy(name))
            EXPECT_THAT(read.error, HasSubstr("checksum mismatch"));  // read as far as readable, yet not trusted
        else
            EXPECT_EQ(read.error, "");

        const ReplayFile& replay = *read.replay;
        const ReplayFacts facts = FactsOf(replay);
        EXPECT_EQ(replay.engineVersion, expected.at("engineVersion").get<std::uint32_t>());
        EXPECT_EQ(replay.licenseeVersion, expected.at("licenseeVersion").get<std::uint32_t>());
        ExpectOptional(replay.netVersion, expected.at("netVersion"), "netVersion");
        ExpectOptional(facts.mapName, expected.at("mapName"), "mapName");
        ExpectOptional(facts.numFrames, expected.at("numFrames"), "numFrames");
        ExpectOptional(facts.recordFps, expected.at("recordFps"), "recordFps");
        ExpectOptional(facts.teamSize, expected.at("teamSize"), "teamSize");
        std::vector<ReplayPlayer> players;
        for (const Json& player : expected.at("players"))
            players.push_back({player.at("name").get<std::string>(), player.at("team").get<std::int32_t>()});
        EXPECT_EQ(facts.players, players);
        EXPECT_EQ(UserTickFrames(facts.tickMarks), expected.at("userTickFrames").get<std::vector<std::uint32_t>>());
        EXPECT_EQ(facts.tickMarks.size(), expected.at("tickMarks").get<std::size_t>());
    }
}

TEST(ReaderOnCorpus, EveryFileInTheFolderReadsOrFailsWithItsName) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const Json expected = ExpectedFiles();
    std::set<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(ReplayCorpus())) {
        if (entry.path().extension() != ".replay") continue;
        const std::string name = entry.path().lexically_relative(ReplayCorpus()).generic_string();
        seen.insert(name);
        const ReplayRead read = ReadReplayFile(entry.path());
        EXPECT_TRUE(read.ok() || read.error.starts_with(entry.path().string() + ": ")) << name << ": " << read.error;
        EXPECT_TRUE(expected.contains(name)) << name << " has no entry in expected.json";
    }
    for (const auto& [name, facts] : expected.items()) EXPECT_TRUE(seen.contains(name)) << name << " is missing";
}

TEST(ReaderOnCorpus, KeepsWhatTheNetworkStreamDecoderTakes) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    struct Case {
        const char* file;
        std::optional<std::int32_t> maxChannels;
        std::optional<std::string> matchType;
        std::optional<std::string> buildVersion;
        std::optional<std::int32_t> team0Score, team1Score;
        std::size_t levels, keyframes, streamBytes, objects, names, classIndices, netCache, bodyTail;
    };
    const Case cases[] = {
        {"0e62.replay", 2047, "Private", "240315.31710.444908", std::nullopt, std::nullopt, 6, 3, 12800, 335, 32, 36,
         34, 4},
        {"002c.replay", 2047, "Online", "170711.60448.164650", std::nullopt, 4, 6, 37, 1039354, 343, 263, 36, 33, 0},
        {"60dfe.replay", 2047, "Private", "190419.41693.231343", 2, 3, 1, 39, 1448960, 354, 307, 40, 33, 4},
        {"6688.replay", 1023, "Online", std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ReplayRead read = ReadReplayFile(ReplayCorpus() / c.file);
        ASSERT_TRUE(read.ok()) << read.error;
        const ReplayFile& replay = *read.replay;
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
        EXPECT_EQ(replay.bodyTail, std::vector<std::uint8_t>(c.bodyTail, 0));
        if (c.objects > 0) {
            EXPECT_EQ(replay.objects.front(), "Core.Object");
            EXPECT_EQ(replay.classIndices.front(), (ClassIndex{"Core.Object", 0}));
        }
    }
}

TEST(ReaderOnCorpus, GoalsComeFromTheHeader) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const ReplayRead read = ReadReplayFile(ReplayCorpus() / "002c.replay");
    ASSERT_TRUE(read.ok()) << read.error;
    const ReplayFacts facts = FactsOf(*read.replay);
    ASSERT_EQ(facts.goals.size(), 4u);
    EXPECT_EQ(facts.goals[0], (ReplayGoal{1247, "traceurniko", 1}));
    EXPECT_EQ(facts.goals[1], (ReplayGoal{2374, "Drogings | Twitch", 1}));
}

// Damaged files

TEST(ReaderOnCorpus, DamagedCopiesSayWhatIsWrong) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    struct Case {
        const char* file;
        bool readable;
        const char* problem;
    };
    const Case cases[] = {
        {"bad/fuzz-corpus.replay", false, "body size 1026114 at offset 4776 exceeds the file (1007661 bytes left)"},
        {"bad/fuzz-list-too-large.replay", false, "count 2293476649 at offset 1010890 exceeds the body"},
        {"bad/fuzz-string-too-long.replay", false, "count 319042122 at offset 1010890 exceeds the body"},
        {"bad/fuzz-slice-index.replay", false, "engine version at offset 8 runs past the end of the header"},
        {"bad/fuzz-too-many-frames.replay", false, "engine version at offset 8 runs past the end of the header"},
        {"bad/fuzz-large-object-id.replay", true, "body checksum mismatch"},
        {"bad/fuzz-string-too-long2.replay", true, "header checksum mismatch"},
    };
    for (const Case& c : cases) {
        const fs::path path = ReplayCorpus() / c.file;
        const ReplayRead read = ReadReplayFile(path);
        EXPECT_EQ(read.replay.has_value(), c.readable) << c.file;
        EXPECT_THAT(read.error, StartsWith(path.string() + ": ")) << c.file;
        EXPECT_THAT(read.error, HasSubstr(c.problem)) << c.file;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.file;
    }
}

// Every good file cut short: an error, never a crash or a partial replay.
TEST(ReaderOnCorpus, CutCopiesAreRejected) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const Json files = ExpectedFiles();
    for (const auto& [name, expected] : files.items()) {
        if (IsDamagedCopy(name)) continue;
        const auto bytes = LoadBytes(ReplayCorpus() / name);
        const std::size_t headerEnd = 8 + (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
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
            const ReplayRead read = ReadReplay(std::span(bytes).first(cut), name);
            EXPECT_FALSE(read.replay.has_value()) << name << " cut at " << cut;
            EXPECT_THAT(read.error, StartsWith(name + ": ")) << name << " cut at " << cut;
        }
    }
}

// No single changed byte goes unnoticed, and none crashes the reader: every byte of
// the two oldest files, and of a recent header framed with a small body, is changed in turn.
TEST(ReaderOnCorpus, EveryChangedByteIsNoticed) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const auto recent = LoadBytes(ReplayCorpus() / "18d6.replay");
    const std::size_t headerEnd = 8 + (recent[0] | (recent[1] << 8));
    test::RawBytes recentHeader;
    recentHeader.Append(std::span(recent).subspan(8, headerEnd - 8));
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"6688.replay", LoadBytes(ReplayCorpus() / "6688.replay")},
        {"no-frames.replay", LoadBytes(ReplayCorpus() / "no-frames.replay")},
        {"18d6.replay's header", test::Container(recentHeader, test::SmallBody())},
    };
    for (const auto& [what, original] : files) {
        ASSERT_TRUE(ReadReplay(original, what).ok()) << what;
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            auto bytes = original;
            for (std::size_t at = 0; at < bytes.size(); ++at) {
                bytes[at] ^= flip;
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
    const Json files = ExpectedFiles();
    for (const auto& [name, expected] : files.items()) {
        if (IsDamagedCopy(name)) continue;
        const auto bytes = LoadBytes(ReplayCorpus() / name);
        const ReplayRead read = ReadReplay(bytes, name);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(EncodeReplay(*read.replay) == bytes) << name;
    }
}

}  // namespace
}  // namespace emu::replay_file
