// "replay-frames": one JSON object per frame of a real replay, and one error line for a file that
// cannot be decoded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
using ::testing::HasSubstr;

std::vector<nlohmann::ordered_json> Lines(const std::string& text) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

std::string Corpus(const std::string& name) { return (seatswap::test::ReplayCorpus() / name).string(); }

TEST(ReplayFrames, PrintsTheAskedFramesOfAMatch) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    std::ostringstream out, err;
    EXPECT_EQ(emu::RunReplayFrames(Corpus("a184.replay"), 300, 302, out, err), 0);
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
    for (const auto& [key, value] : frame.items()) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("frame", "time", "cars", "balls", "team0Score", "team1Score", "secondsRemaining",
                                  "roundCountdown"));
    const nlohmann::ordered_json& car = frame["cars"][0];
    EXPECT_EQ(car["name"], "Gutbuster");
    EXPECT_EQ(car["team"], 0);
    for (const char* key : {"location", "velocity", "angularVelocity"}) EXPECT_TRUE(car[key].contains("z")) << key;
    EXPECT_TRUE(car["rotation"].contains("yaw"));
    for (const char* key : {"id", "steer", "throttle", "handbrake", "boost", "ballTouches", "sleeping"})
        EXPECT_TRUE(car.contains(key)) << key;
    EXPECT_TRUE(frame["balls"][0].contains("velocity"));
    EXPECT_EQ(frame["secondsRemaining"], 297);
}

TEST(ReplayFrames, RangeIsCutToTheFramesTheReplayHas) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    std::ostringstream out, err;
    EXPECT_EQ(emu::RunReplayFrames(Corpus("6796.replay"), 245, 1000, out, err), 0);
    const std::vector<nlohmann::ordered_json> frames = Lines(out.str());
    ASSERT_EQ(frames.size(), 3u);  // 248 frames: 245, 246, 247
    EXPECT_EQ(frames.back()["frame"], 247);

    std::ostringstream none;
    EXPECT_EQ(emu::RunReplayFrames(Corpus("6796.replay"), 500, 600, none, err), 0);
    EXPECT_EQ(none.str(), "");
}

TEST(ReplayFrames, UndecodableFilesGiveOneErrorLineAndNoFrames) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"bad/fuzz-string-too-long2.replay", "network stream: frame 0: Engine.GameReplicationInfo:ServerName: text length"},
        {"bad/fuzz-corpus.replay", "exceeds the file"},
        {"missing.replay", "missing.replay"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(emu::RunReplayFrames(Corpus(c.file), 0, 10, out, err), 2) << c.file;
        EXPECT_EQ(out.str(), "") << c.file;
        const std::string error = err.str();
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
}

TEST(ReplayFrames, CarWithoutPlayerHasNoNameOrTeam) {
    emu::test::SyntheticMatch match;
    match.beginFrame(2.5f);
    match.create(4, emu::test::CarArchetype, 100, 200, 17);
    match.endFrame();
    const emu::DecodedReplay replay = emu::DecodeNetworkStream(match.input());
    ASSERT_EQ(replay.error, "");
    const nlohmann::ordered_json frame = emu::FrameJson(replay, 0);
    EXPECT_EQ(frame["time"], 2.5);
    EXPECT_TRUE(frame["cars"][0]["name"].is_null());
    EXPECT_TRUE(frame["cars"][0]["team"].is_null());
    EXPECT_EQ(frame["cars"][0]["location"], (nlohmann::ordered_json{{"x", 100}, {"y", 200}, {"z", 17}}));
    EXPECT_EQ(frame["cars"][0]["rotation"]["yaw"], 16384);
}

}  // namespace
