// The writer: a replay composed from what a viewer knows reads back as the same
// replay, and saving to a path either leaves the whole file or nothing.

#include "replay/file/writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "replay/file/reader.h"
#include "replay/file/replay_composer.h"
#include "tests/replay/file/replay_bytes.h"

namespace replay::file {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// All 32 bits set: the frame a tick mark holds when it has none.
constexpr std::uint32_t UnsetFrame = 4294967295;

// The names run from plain ASCII through Latin-1 to characters beyond it, one of them outside the
// basic plane, so both text encodings get written. The goals make the score 2 to 1 for team 0.
ReplayFacts AKickoffClip() {
    return ReplayFacts{
        .mapName = "Stadium_P",
        .numFrames = 300,
        .recordFps = 30,
        .teamSize = 2,
        .players = {{"Nadir", 0},
                    {"L\u00e0t\u00ed\u00f1-1", 0},
                    {"\u2605 OC Tommynator \u2605", 1},
                    {"Smile \U0001F600", 1}},
        .goals = {{120, "Nadir", 0}, {250, "\u2605 OC Tommynator \u2605", 1}, {280, "Nadir", 0}},
        .tickMarks = {{"User", UnsetFrame}, {"Team0Goal", 120}, {"User", 200}, {"Team1Goal", 250}},
    };
}

bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Composing and reading back

TEST(ReplayWriter, AComposedReplayReadsBackAsComposed) {
    ReplayFacts without;  // no map, frame count, team size, players or goals
    without.recordFps = 30;
    without.tickMarks = {{"User", 7}};
    // There are three fact sets: full, nearly empty and all defaults. Each must survive encoding
    // and reading, both as a file and as facts, and the writer puts out no network stream.
    for (const ReplayFacts& facts : {AKickoffClip(), without, ReplayFacts{}}) {
        const ReplayFile composed = ComposeReplay(facts);
        const ReplayRead read = ReadReplay(EncodeReplay(composed), "composed.replay");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(*read.replay, composed);
        EXPECT_EQ(FactsOf(*read.replay), facts);
        EXPECT_TRUE(read.replay->networkStream.empty());
    }
}

TEST(ReplayWriter, ComposedHeaderCarriesScoresAndVersions) {
    const ReplayFile replay = ComposeReplay(AKickoffClip());
    EXPECT_EQ(replay.team0Score(), 2);
    EXPECT_EQ(replay.team1Score(), 1);
    EXPECT_EQ(replay.netVersion, 10u);
    EXPECT_EQ(replay.maxChannels(), 2047);
    EXPECT_EQ(replay.keyframeDelay(), 10.0f);
}

// The plugin finds keyframes by the bytes of a "User" tick mark; an unset frame is all ones.
TEST(ReplayWriter, UserTickMarksAreWrittenAsTheGameWritesThem) {
    const auto bytes = EncodeReplay(ComposeReplay(AKickoffClip()));
    // Length 5 (four letters and the zero), then the text, then the frame as four little-endian
    // bytes: FF FF FF FF when unset, C8 00 00 00 for frame 200.
    EXPECT_TRUE(Contains(bytes, {5, 0, 0, 0, 'U', 's', 'e', 'r', 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(Contains(bytes, {5, 0, 0, 0, 'U', 's', 'e', 'r', 0, 200, 0, 0, 0}));
}

TEST(ReplayWriter, NamesBeyondLatin1GoOutAsUtf16) {
    const auto bytes = EncodeReplay(ComposeReplay(AKickoffClip()));
    // Text that fits Latin-1 keeps a positive length: 8, for seven characters and the zero.
    EXPECT_TRUE(Contains(bytes, {8, 0, 0, 0, 'L', 0xE0, 't', 0xED, 0xF1, '-', '1', 0}));
    // Other text gets a negative length counted in UTF-16 units. 0xFFFFFFF7 is -9: six letters and
    // spaces, two units for the emoji, and the terminator.
    EXPECT_TRUE(Contains(
        bytes, {0xF7, 0xFF, 0xFF, 0xFF, 'S', 0, 'm', 0, 'i', 0, 'l', 0, 'e', 0, ' ', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
}

// Size words as the game's files hold them.
TEST(ReplayWriter, SizeWordsFollowTheGame) {
    struct Case {
        const char* what;
        PropertyValue value;
        std::uint64_t size;
    };
    // A text's size is the 4-byte length word plus the stored text with its terminator: "Pringles"
    // is 4 + 9 = 13, the empty text just 4, and the 17-character star name 4 + 18, counted in
    // units, not bytes. A platform enum is 4 + 21 = 25 in either form. An array holding one empty
    // list is its count plus that list's "None" end, 4 + 9 = 13.
    const Case cases[] = {
        {"an int", std::int32_t{8421}, 4},
        {"a float", 30.0f, 4},
        {"a qword", std::uint64_t{76561198052527453}, 8},
        {"a Latin-1 name", std::string("Pringles"), 13},
        {"a UTF-16 name counts code units", std::string("\u2605 OC Tommynator \u2605"), 22},
        {"the empty text", std::string(), 4},
        {"a bool", true, 0},
        {"a plain byte", ByteValue{"None", 3, ""}, 1},
        {"a platform enum", ByteValue{"OnlinePlatform", 0, "OnlinePlatform_Steam"}, 25},
        {"an old platform enum", ByteValue{"OnlinePlatform_Steam", 0, ""}, 25},
        {"an empty array", std::vector<PropertyList>{}, 4},
        {"an array of one empty list", std::vector<PropertyList>{{}}, 13},
    };
    for (const Case& c : cases) EXPECT_EQ(SizeWordOf(c.value), c.size) << c.what;
}

// Saving to a path

class SavingReplays : public ::testing::Test {
  protected:
    void SetUp() override {
        // A random suffix keeps separate runs from sharing a folder.
        folder_ = fs::temp_directory_path() / ("replayfile-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> FilesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder_).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(SavingReplays, CreatesMissingFoldersAndLeavesOnlyTheFile) {
    const fs::path path = folder_ / "data" / "seatswap" / "current.replay";
    const ReplayFile replay = ComposeReplay(AKickoffClip());
    ASSERT_EQ(SaveReplayFile(replay, path), "");
    // Only the file and the folders made for it remain, so no temporary file is left beside it.
    EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"data", "data/seatswap", "data/seatswap/current.replay"}));
    const ReplayRead read = ReadReplayFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.replay, replay);
}

TEST_F(SavingReplays, ReplacesAnEarlierFile) {
    const fs::path path = folder_ / "current.replay";
    ASSERT_EQ(SaveReplayFile(ComposeReplay(AKickoffClip()), path), "");
    ReplayFacts gridiron;
    gridiron.mapName = "bb_p";
    // A smaller replay written over a larger one must read back as itself, so nothing of the old
    // file may remain past its end.
    const ReplayFile shorter = ComposeReplay(gridiron);
    ASSERT_EQ(SaveReplayFile(shorter, path), "");
    const ReplayRead read = ReadReplayFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.replay, shorter);
    EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"current.replay"}));
}

TEST_F(SavingReplays, APathThatCannotBeWrittenGivesOneErrorAndNoFile) {
    // A plain file where a folder is needed makes creating the folder fail.
    std::ofstream(folder_ / "plain-file") << "not a folder";
    fs::create_directories(folder_ / "a-folder");
    struct Case {
        const char* what;
        fs::path path;
        const char* problem;
    };
    const Case cases[] = {
        {"a folder under a plain file", folder_ / "plain-file" / "x.replay", ": cannot create its folder ("},
        {"a path that is a folder", folder_ / "a-folder", ": cannot write ("},
        {"a path without a file name", folder_ / "a-folder" / "", ": cannot write (not a file name)"},
    };
    for (const Case& c : cases) {
        const std::string error = SaveReplayFile(ComposeReplay(AKickoffClip()), c.path);
        EXPECT_THAT(error, StartsWith(c.path.string() + c.problem)) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        // Each failure leaves the folder as it was set up, with no partial file.
        EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"a-folder", "plain-file"})) << c.what;
    }
}

}  // namespace
}  // namespace replay::file
