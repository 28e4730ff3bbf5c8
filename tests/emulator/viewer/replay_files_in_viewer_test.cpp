// Real replay files in the viewer, and replays exported the way the host exports them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>

#include "emulator/emulator.h"
#include "tests/emulator/viewer/viewer_host.h"
#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/file/writer.h"
#include "host/game_wrapper.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

using testing::HasSubstr;

namespace emu {
namespace {

std::vector<std::uint8_t> BytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json Expected() {
    std::ifstream in(seatswap::test::ReplayCorpus() / "expected.json");
    return nlohmann::json::parse(in)["files"];
}

using ViewerFilesTest = ViewerHost;

TEST_F(ViewerFilesTest, EveryCorpusFilePlaysWithItsMapLengthAndPlayers) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const nlohmann::json expected = Expected();
    for (const auto& [name, facts] : expected.items()) {
        if (name.rfind("bad/", 0) == 0) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(emulator.openReplayFile(seatswap::test::ReplayCorpus() / name))
            << testing::PrintToString(emulator.errors());
        if (!facts["numFrames"].is_null()) {
            EXPECT_EQ(replay().GetReplay().GetNumFrames(), facts["numFrames"].get<int>());
        }
        if (!facts["mapName"].is_null()) {
            EXPECT_EQ(game.GetCurrentMap(), facts["mapName"].get<std::string>());
        }
        // Every player who finished the match drove one of the replay's cars, on the team the header gives.
        std::set<std::pair<std::string, int>> drivers;
        for (const RecordedCar& car : emulator.viewer()->timeline().recording().cars)
            drivers.emplace(car.ownerName, car.team);
        for (const auto& player : facts["players"])
            EXPECT_TRUE(drivers.contains({player["name"].get<std::string>(), player["team"].get<int>()}))
                << player["name"];
        emulator.runFor(1);
    }
}

TEST_F(ViewerFilesTest, ARealReplayMovesAsItsStreamRecorded) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    ASSERT_TRUE(emulator.openReplayFile(seatswap::test::ReplayCorpus() / "a184.replay"));
    EXPECT_TRUE(emulator.log().empty()) << testing::PrintToString(emulator.log());
    const Recording& recording = emulator.viewer()->timeline().recording();
    ASSERT_EQ(recording.frameCount(), 604);
    replay().SkipToFrame(300);
    auto cars = replay().GetCars();
    ASSERT_GT(cars.Count(), 0);
    const CarSample& recorded = recording.frames[300].cars[0];
    EXPECT_EQ(cars.Get(0).GetLocation().X, recorded.body.location.X);
    EXPECT_EQ(cars.Get(0).GetRotation().Yaw, recorded.body.rotation.Yaw);
}

TEST_F(ViewerFilesTest, AStreamThatCannotBeDecodedPlaysWithGeneratedMotionAndSaysSo) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    auto read = replay_file::ReadReplayFile(seatswap::test::ReplayCorpus() / "a184.replay");
    ASSERT_TRUE(read.ok());
    read.replay->networkStream.resize(read.replay->networkStream.size() / 2);
    const auto damaged = garage.path() / "half-stream.replay";
    ASSERT_EQ(replay_file::SaveReplayFile(*read.replay, damaged), "");
    ASSERT_TRUE(emulator.openReplayFile(damaged));
    ASSERT_EQ(emulator.log().size(), 1u);
    EXPECT_THAT(emulator.log()[0], HasSubstr("half-stream.replay plays with generated motion"));
    EXPECT_EQ(replay().GetReplay().GetNumFrames(), 604);
}

TEST_F(ViewerFilesTest, DamagedFilesAreRefusedWithOneErrorNamingThem) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const auto& entry : std::filesystem::directory_iterator(seatswap::test::ReplayCorpus() / "bad")) {
        SCOPED_TRACE(entry.path().filename().string());
        emulator.consoleState().clearTranscript();
        EXPECT_FALSE(emulator.openReplayFile(entry.path()));
        ASSERT_EQ(emulator.errors().size(), 1u);
        EXPECT_THAT(emulator.errors()[0], HasSubstr(entry.path().filename().string()));
        EXPECT_FALSE(game.IsInReplay());
    }
    EXPECT_FALSE(emulator.openReplayFile(garage.path() / "missing.replay"));
}

TEST_F(ViewerFilesTest, ARealFileExportsAsItsOwnBytes) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const auto original = seatswap::test::ReplayCorpus() / "0ad2.replay";
    ASSERT_TRUE(emulator.openReplayFile(original));
    const auto exported = garage.path() / "data" / "seatswap" / "current.replay";
    replay().GetReplay().ExportReplay(exported);
    EXPECT_EQ(BytesOf(exported), BytesOf(original));
}

TEST_F(ViewerFilesTest, AGeneratedReplayExportsAsAFileTheReaderReadsBack) {
    emulator.openDefaultReplay(7);
    const auto exported = garage.path() / "new" / "folder" / "current.replay";
    replay().GetReplay().ExportReplay(exported);
    const auto read = replay_file::ReadReplayFile(exported);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto facts = replay_file::FactsOf(*read.replay);
    EXPECT_EQ(facts.mapName, "Stadium_P");
    EXPECT_EQ(facts.numFrames, replay().GetReplay().GetNumFrames());
    EXPECT_EQ(replay_file::UserTickFrames(facts.tickMarks), emulator.viewer()->timeline().recording().userKeyframes);
    EXPECT_EQ(facts.players.size(), 4u);
}

TEST_F(ViewerFilesTest, TheSameSeedExportsTheSameBytes) {
    emulator.openDefaultReplay(3);
    replay().GetReplay().ExportReplay(garage.path() / "a.replay");
    emulator.openDefaultReplay(3);
    replay().GetReplay().ExportReplay(garage.path() / "b.replay");
    EXPECT_EQ(BytesOf(garage.path() / "a.replay"), BytesOf(garage.path() / "b.replay"));
}

TEST_F(ViewerFilesTest, AnExportThatCannotBeWrittenLeavesOneErrorAndNoFile) {
    emulator.openDefaultReplay();
    std::ofstream(garage.path() / "a file") << "in the way";
    const auto target = garage.path() / "a file" / "current.replay";
    replay().GetReplay().ExportReplay(target);
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr("cannot export the replay"));
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace emu
