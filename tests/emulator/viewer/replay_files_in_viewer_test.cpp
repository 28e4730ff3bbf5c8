// Real replay files in the viewer, and replays exported the way the host exports them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "emulator/emulator.h"
#include "emulator/viewer/replay_sources.h"
#include "tests/emulator/viewer/viewer_host.h"
#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/file/writer.h"
#include "host/game_wrapper.h"
#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

using testing::HasSubstr;

namespace emu {
namespace {

using ViewerFilesTest = ViewerHost;

TEST_F(ViewerFilesTest, EveryCorpusFilePlaysWithItsMapLengthAndPlayers) {
    // Each listed replay carries facts read from its header. Facts that are null are skipped
    // below.
    const std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedGoodReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    seatswap::test::HeaderTeamTally tally;
    for (const auto& [name, path, facts] : listed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(emulator.openReplayFile(path)) << testing::PrintToString(emulator.errors());
        if (!facts["numFrames"].is_null()) {
            EXPECT_EQ(replay().GetReplay().GetNumFrames(), facts["numFrames"].get<int>());
        }
        if (!facts["mapName"].is_null()) {
            EXPECT_EQ(game.GetCurrentMap(), facts["mapName"].get<std::string>());
        }
        // The players the header lists drive on the teams it gives, in the main (see HeaderTeamTally).
        std::map<std::string, std::set<int>> teamsOfDriver;
        // Maps each owner name to every team its cars had in the recording, since one driver may
        // appear on more than one team.
        for (const RecordedCar& car : emulator.viewer()->timeline().recording().cars)
            teamsOfDriver[car.ownerName].insert(car.team);
        for (const auto& player : facts["players"])
            tally.add(name, player["name"].get<std::string>(), player["team"].get<int>(), teamsOfDriver);
        // Each replay also plays for one second before the next is opened.
        emulator.runFor(1);
    }
    EXPECT_TRUE(tally.holdsForMost()) << tally.disagreement();
}

TEST_F(ViewerFilesTest, ARealReplayMovesAsItsStreamRecorded) {
    SKIP_WITHOUT_CORPUS_FILE("a184.replay");
    ASSERT_TRUE(emulator.openReplayFile(seatswap::test::ReplayCorpus() / "a184.replay"));
    // A stream that decodes leaves no log line, whereas the generated-motion notice in the next
    // test is one.
    EXPECT_TRUE(emulator.log().empty()) << testing::PrintToString(emulator.log());
    const Recording& recording = emulator.viewer()->timeline().recording();
    ASSERT_EQ(recording.frameCount(), 604);
    // At frame 300 of 604, car 0 seen through the handle must give the recorded location and yaw
    // exactly, with no tolerance.
    replay().SkipToFrame(300);
    auto cars = replay().GetCars();
    ASSERT_GT(cars.Count(), 0);
    const CarSample& recorded = recording.frames[300].cars[0];
    EXPECT_EQ(cars.Get(0).GetLocation().X, recorded.body.location.X);
    EXPECT_EQ(cars.Get(0).GetRotation().Yaw, recorded.body.rotation.Yaw);
}

TEST_F(ViewerFilesTest, AStreamThatCannotBeDecodedPlaysWithGeneratedMotionAndSaysSo) {
    SKIP_WITHOUT_CORPUS_FILE("a184.replay");
    auto read = replay::file::ReadReplayFile(seatswap::test::ReplayCorpus() / "a184.replay");
    ASSERT_TRUE(read.ok());
    // Half the network stream is cut away and the file is written back. The stream no longer
    // decodes, yet the viewer still reports 604 frames below.
    read.replay->networkStream.resize(read.replay->networkStream.size() / 2);
    const auto damaged = garage.path() / "half-stream.replay";
    ASSERT_EQ(replay::file::SaveReplayFile(*read.replay, damaged), "");
    ASSERT_TRUE(emulator.openReplayFile(damaged));
    // Exactly one log line is expected, and it names the damaged file.
    ASSERT_EQ(emulator.log().size(), 1u);
    EXPECT_THAT(emulator.log()[0], HasSubstr("half-stream.replay plays with generated motion"));
    EXPECT_EQ(replay().GetReplay().GetNumFrames(), 604);
}

TEST_F(ViewerFilesTest, DamagedFilesAreRefusedWithOneErrorNamingThem) {
    for (const std::filesystem::path& file : seatswap::test::DamagedCopies()) {
        SCOPED_TRACE(file.filename().string());
        // Clearing the transcript empties the errors between cases, so each file must add exactly
        // one error of its own.
        emulator.consoleState().clearTranscript();
        EXPECT_FALSE(emulator.openReplayFile(file));
        ASSERT_EQ(emulator.errors().size(), 1u);
        EXPECT_THAT(emulator.errors()[0], HasSubstr(file.filename().string()));
        // A refused file leaves the game out of the replay viewer.
        EXPECT_FALSE(game.IsInReplay());
    }
    emulator.consoleState().clearTranscript();
    // A path that does not exist is refused the same way, with one error naming it.
    EXPECT_FALSE(emulator.openReplayFile(garage.path() / "missing.replay"));
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr("missing.replay"));
}

TEST_F(ViewerFilesTest, ARealFileExportsAsItsOwnBytes) {
    SKIP_WITHOUT_CORPUS_FILE("0ad2.replay");
    const auto original = seatswap::test::ReplayCorpus() / "0ad2.replay";
    ASSERT_TRUE(emulator.openReplayFile(original));
    // Exporting an opened real file must reproduce its bytes unchanged, compared whole.
    const auto exported = garage.path() / "data" / "seatswap" / "current.replay";
    replay().GetReplay().ExportReplay(exported);
    EXPECT_EQ(seatswap::test::FileBytes(exported), seatswap::test::FileBytes(original));
}

TEST_F(ViewerFilesTest, AGeneratedReplayExportsAsAFileTheReaderReadsBack) {
    emulator.openDefaultReplay(7);
    // Neither new nor folder exists yet, so the export itself must create them for the read-back
    // to succeed.
    const auto exported = garage.path() / "new" / "folder" / "current.replay";
    replay().GetReplay().ExportReplay(exported);
    const auto read = replay::file::ReadReplayFile(exported);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto facts = replay::file::FactsOf(*read.replay);
    EXPECT_EQ(facts.mapName, "Stadium_P");
    EXPECT_EQ(facts.numFrames, replay().GetReplay().GetNumFrames());
    // The recording's userKeyframes must come back from the file's tick marks through
    // UserTickFrames.
    EXPECT_EQ(replay::file::UserTickFrames(facts.tickMarks), emulator.viewer()->timeline().recording().userKeyframes);
    EXPECT_EQ(facts.players.size(), 4u);
}

// Opened again, the export plays its stream: the cars and the ball of the recording, frame by frame.
TEST_F(ViewerFilesTest, AGeneratedReplayExportedAndOpenedAgainMovesAsRecorded) {
    emulator.openDefaultReplay(7);
    const auto original = std::make_shared<const Recording>(emulator.viewer()->timeline().recording());
    const auto exported = garage.path() / "current.replay";
    replay().GetReplay().ExportReplay(exported);
    std::string error;
    const auto reopened = LoadReplayFile(exported, 1, error);
    ASSERT_TRUE(reopened) << error;
    // An empty generatedMotionReason means the exported stream decoded, rather than motion being
    // generated for it.
    EXPECT_EQ(reopened->generatedMotionReason, "");
    const Recording& read = *reopened->recording;
    ASSERT_EQ(read.frameCount(), original->frameCount());
    EXPECT_EQ(read.fps, original->fps);
    ASSERT_EQ(read.cars.size(), original->cars.size());
    for (std::size_t c = 0; c < read.cars.size(); ++c) {
        EXPECT_EQ(read.cars[c].ownerName, original->cars[c].ownerName);
        EXPECT_EQ(read.cars[c].team, original->cars[c].team);
    }
    // Every 97th frame is sampled (0, 97, 194 and so on). After the round trip, positions may
    // differ by 0.01 and time by 1e-4, while scores, clock, ids and steer must match exactly.
    for (int f = 0; f < read.frameCount(); f += 97) {
        const RecordedFrame& a = original->frames[static_cast<std::size_t>(f)];
        const RecordedFrame& b = read.frames[static_cast<std::size_t>(f)];
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_NEAR(b.time, a.time, 1e-4);
        EXPECT_EQ(b.team0Score, a.team0Score);
        EXPECT_EQ(b.team1Score, a.team1Score);
        EXPECT_EQ(b.secondsRemaining, a.secondsRemaining);
        EXPECT_EQ(b.roundCountdown, a.roundCountdown);
        ASSERT_EQ(b.cars.size(), a.cars.size());
        for (std::size_t c = 0; c < a.cars.size(); ++c) {
            EXPECT_EQ(b.cars[c].actorId, a.cars[c].actorId);
            EXPECT_NEAR(b.cars[c].body.location.X, a.cars[c].body.location.X, 0.01);
            EXPECT_NEAR(b.cars[c].body.location.Y, a.cars[c].body.location.Y, 0.01);
            EXPECT_EQ(b.cars[c].steer, a.cars[c].steer);
        }
        ASSERT_EQ(b.ball.has_value(), a.ball.has_value());
        if (a.ball) {
            EXPECT_NEAR(b.ball->location.Z, a.ball->location.Z, 0.01);
        }
    }
}

TEST_F(ViewerFilesTest, TheSameSeedExportsTheSameBytes) {
    emulator.openDefaultReplay(3);
    replay().GetReplay().ExportReplay(garage.path() / "a.replay");
    // Opening with the same argument again must rebuild an identical replay, so any byte that
    // differs between a.replay and b.replay fails.
    emulator.openDefaultReplay(3);
    replay().GetReplay().ExportReplay(garage.path() / "b.replay");
    EXPECT_EQ(seatswap::test::FileBytes(garage.path() / "a.replay"), seatswap::test::FileBytes(garage.path() / "b.replay"));
}

TEST_F(ViewerFilesTest, AnExportThatCannotBeWrittenLeavesOneErrorAndNoFile) {
    emulator.openDefaultReplay();
    // A plain file named "a file" stands where the target's folder would have to be. The export
    // must fail with one error and create nothing.
    std::ofstream(garage.path() / "a file") << "in the way";
    const auto target = garage.path() / "a file" / "current.replay";
    replay().GetReplay().ExportReplay(target);
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr("cannot export the replay"));
    EXPECT_FALSE(std::filesystem::exists(target));
}

// What is no replay file is refused with one line naming it, before a byte is read: a device
// that never ends (/dev/zero read for ever), a pipe no one writes (opening it waits for ever), a
// folder (a raw library message that named nothing).
TEST_F(ViewerFilesTest, WhatIsNoRegularFileIsRefusedWithOneLineNamingIt) {
    struct Case {
        std::filesystem::path file;
        const char* problem;
    };
    // Each case pairs a path with the exact text that must follow "path: " in the single error.
    std::vector<Case> cases = {{garage.path() / "a folder.replay", "a folder, not a replay file"},
                               {garage.path() / "nothing here.replay", "no such file"}};
    std::filesystem::create_directories(cases[0].file);
#if !defined(_WIN32)
    const auto pipe = garage.path() / "a pipe.replay";
    // mkfifo makes a named pipe that no one writes to.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    cases.push_back({pipe, "not a regular file"});
    cases.push_back({"/dev/zero", "not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        emulator.consoleState().clearTranscript();
        EXPECT_FALSE(emulator.openReplayFile(c.file));
        // ElementsAre requires the error list to be exactly this one line.
        EXPECT_THAT(emulator.errors(), testing::ElementsAre(c.file.string() + ": " + c.problem));
    }
#if !defined(_WIN32)
    emulator.consoleState().clearTranscript();
    // Opening a scenario file is held to the same check.
    EXPECT_FALSE(emulator.openScenarioFile("/dev/zero")) << "a scenario file alike";
    EXPECT_THAT(emulator.errors(), testing::ElementsAre("/dev/zero: not a regular file"));
#endif
}

}  // namespace
}  // namespace emu
