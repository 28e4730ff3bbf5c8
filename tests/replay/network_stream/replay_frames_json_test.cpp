// "replay-frames": one JSON object per frame of a real replay, and one error line for a file that
// cannot be decoded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_frames_json.h"
#include "tests/replay/network_stream/synthetic_match.h"
#include "tests/support/corpus.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Parses every line of the text as its own JSON document, so each printed line must be complete
// JSON; a line that is not makes parse throw and fails the test. ordered_json keeps the keys in
// printed order for the key check below.
std::vector<nlohmann::ordered_json> Lines(const std::string& text) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

// Joins a corpus file name onto the corpus directory and returns the full path as a string, the
// form RunReplayFrames takes.
std::string Corpus(const std::string& name) { return (seatswap::test::ReplayCorpus() / name).string(); }

// Asking for frames 300 to 302 gives three lines whose first is 300 and last is 302, so both ends
// of the range are included; a good decode returns 0 and writes nothing to err.
TEST(ReplayFrames, PrintsTheAskedFramesOfAMatch) {
    SKIP_WITHOUT_CORPUS_FILE("a184.replay");
    std::ostringstream out, err;
    EXPECT_EQ(replay::stream::RunReplayFrames(Corpus("a184.replay"), 300, 302, out, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<nlohmann::ordered_json> frames = Lines(out.str());
    ASSERT_EQ(frames.size(), 3u);
    const nlohmann::ordered_json& frame = frames[0];
    EXPECT_EQ(frame["frame"], 300);
    EXPECT_EQ(frames[2]["frame"], 302);
    EXPECT_GT(frame["time"].get<double>(), 0);
    ASSERT_EQ(frame["cars"].size(), 8u);  // a 4v4 match
    ASSERT_EQ(frame["balls"].size(), 1u);
    std::vector<std::string> keys;
    // items() on an ordered_json walks the keys in insertion order, so ElementsAre checks both
    // which keys are printed and their order.
    for (const auto& [key, value] : frame.items()) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("frame", "time", "cars", "balls", "team0Score", "team1Score", "secondsRemaining",
                                  "roundCountdown"));
    const nlohmann::ordered_json& car = frame["cars"][0];
    EXPECT_EQ(car["name"], "Gutbuster");
    EXPECT_EQ(car["team"], 0);
    // Vector fields are objects with x, y and z members and the rotation has named axes; only the
    // presence of the last member of each is checked, not its value.
    for (const char* key : {"location", "velocity", "angularVelocity"}) EXPECT_TRUE(car[key].contains("z")) << key;
    EXPECT_TRUE(car["rotation"].contains("yaw"));
    for (const char* key : {"id", "steer", "throttle", "handbrake", "boost", "ballTouches", "sleeping"})
        EXPECT_TRUE(car.contains(key)) << key;
    EXPECT_TRUE(frame["balls"][0].contains("velocity"));
    // Exact value taken from this replay's clock at frame 300.
    EXPECT_EQ(frame["secondsRemaining"], 297);
}

TEST(ReplayFrames, RangeIsCutToTheFramesTheReplayHas) {
    std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedGoodReplays();
    // Drops replays whose listed facts give no frame count or fewer than three frames, because the
    // test asks for the last three.
    std::erase_if(listed, [](const auto& file) {
        const nlohmann::json& frames = file.facts.at("numFrames");
        return frames.is_null() || frames.get<int>() < 3;
    });
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    // The smallest file decodes fastest.
    const auto& file = *std::min_element(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        // Compares the listed byte sizes; both facts must be present, since at() throws on a
        // missing key.
        return a.facts.at("size").template get<std::size_t>() < b.facts.at("size").template get<std::size_t>();
    });
    SCOPED_TRACE(file.name);
    const int frameCount = file.facts.at("numFrames").get<int>();
    std::ostringstream out, err;
    // Only frames frameCount - 3 to frameCount - 1 exist, so the end is cut: with 100 frames, 97
    // to 850 prints 97, 98 and 99.
    EXPECT_EQ(replay::stream::RunReplayFrames(file.path.string(), frameCount - 3, frameCount + 750, out, err), 0);
    const std::vector<nlohmann::ordered_json> frames = Lines(out.str());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back()["frame"], frameCount - 1);

    std::ostringstream none;
    // A range that starts at the frame count lies wholly past the end; it still returns 0 and
    // prints nothing rather than failing.
    EXPECT_EQ(replay::stream::RunReplayFrames(file.path.string(), frameCount, frameCount + 100, none, err), 0);
    EXPECT_EQ(none.str(), "");
}

// A damaged copy prints what it can; one it cannot decode prints no frame. Either way a fault is
// one error line that names the file, as for a file that is not there.
TEST(ReplayFrames, DamagedFilesGiveOneErrorLineNamingThem) {
    std::vector<std::filesystem::path> files = seatswap::test::DamagedCopies();
    // A path that cannot exist is treated like a damaged file and must follow the same error
    // rules.
    files.push_back("/nonexistent/missing.replay");
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ostringstream out, err;
        const int exitCode = replay::stream::RunReplayFrames(file.string(), 0, 10, out, err);
        const std::string error = err.str();
        // Exit 0 means the file decoded, and then nothing may go to err.
        if (exitCode == 0) {
            EXPECT_EQ(error, "");
            continue;
        }
        // The error begins with the path as given plus ": " and holds exactly one newline, so it
        // is a single line.
        EXPECT_THAT(error, StartsWith(file.string() + ": "));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        // Only exit code 2 is held to printing no frame; a failing file with another code may have
        // printed the frames before its fault.
        if (exitCode == 2) {
            EXPECT_EQ(out.str(), "");
        }
    }
}

TEST(ReplayFrames, CarWithoutPlayerHasNoNameOrTeam) {
    replay::stream::test::SyntheticMatch match;
    match.beginFrame(2.5f);
    // The car is created without any player attached, which is why its name and team come out as
    // JSON null instead of being left out.
    match.create(4, replay::stream::test::CarArchetype, 100, 200, 17);
    match.endFrame();
    const replay::stream::DecodedReplay replay = replay::stream::DecodeNetworkStream(match.input());
    ASSERT_EQ(replay.error, "");
    const nlohmann::ordered_json frame = replay::stream::FrameJson(replay, 0);
    // 2.5 is exact as a float, so the time can be compared for equality.
    EXPECT_EQ(frame["time"], 2.5);
    EXPECT_TRUE(frame["cars"][0]["name"].is_null());
    EXPECT_TRUE(frame["cars"][0]["team"].is_null());
    EXPECT_EQ(frame["cars"][0]["location"], (nlohmann::ordered_json{{"x", 100}, {"y", 200}, {"z", 17}}));
    // 16384 rotator units is a quarter turn, as in the QuaternionToRotator cases.
    EXPECT_EQ(frame["cars"][0]["rotation"]["yaw"], 16384);
}

}  // namespace
