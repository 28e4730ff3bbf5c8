// Capturing the replay shown in the viewer: the header, one record set per
// physics step, keyframe marks, keyframe windows, and the ways a capture ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/capture/replay_plan.h"
#include "tests/support/corpus.h"
#include "tests/support/seatswap_test.h"

namespace {

using seatswap::test::OpenReplay;
using seatswap::test::OpenSteppingReplay;
using seatswap::test::PlannedCar;
using seatswap::test::ReplayPlan;
using seatswap::test::StepUntilCaptureEnds;
using seatswap::test::TwoCars;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Fixture for the capture tests: a host with Seatswap loaded. Its helpers run a capture to its end
// and check the plugin's stored series against its counts.
class CaptureTest : public seatswap::test::SeatswapTest {
protected:
    // Starts a capture of what the viewer shows and runs it to its end.
    void captureToTheEnd() {
        // Clearing the transcript first means pluginLog() afterwards holds only what this capture
        // logged.
        host.forgetTranscript();
        host->console("takeOver_replaySave 1");
        // A negative result means the capture did not end. ASSERT stops the test there, before the
        // checks read series that would be incomplete.
        ASSERT_GE(StepUntilCaptureEnds(*host), 0) << "the capture never ended";
    }

    // The export path the tests expect, under the garage's data directory. It is compared with the
    // plugin's replayFilePath, its log line and the file on disk.
    std::string exportPath() const { return host.garage.path().string() + "/data/seatswap/current.replay"; }

    // Every series holds what captureCount and carCount say.
    void expectConsistentStore() {
        // Car frames are stored flat, carCount records per step. So 1196 steps with 2 cars must
        // give 2392 car records, while score and ball have one record per step.
        const auto steps = static_cast<std::size_t>(plugin().captureCount);
        EXPECT_EQ(plugin().scoreFrames.size(), steps);
        EXPECT_EQ(plugin().ballFrames.size(), steps);
        EXPECT_EQ(plugin().carFrames.size(), steps * static_cast<std::size_t>(plugin().carCount));
        EXPECT_EQ(plugin().carNames.size(), static_cast<std::size_t>(plugin().carCount));
        EXPECT_EQ(plugin().carBodies.size(), static_cast<std::size_t>(plugin().carCount));
        EXPECT_EQ(plugin().carTeams.size(), static_cast<std::size_t>(plugin().carCount));
    }

    // Goes through the plugin's own accessor rather than indexing carFrames here, so the tests
    // follow whatever layout CarFrameAt uses.
    const CarFrame& carAt(int step, int car) {
        return plugin().CarFrameAt(step, car);
    }
    // The replay frame the viewer showed at the given capture step, read from the score series,
    // which has exactly one record per step.
    int frameAt(int step) { return plugin().scoreFrames[static_cast<std::size_t>(step)].replayFrame; }

};

// A whole replay

TEST_F(CaptureTest, TheWholeReplayIsCapturedStepByStepAtTheCaptureSpeed) {
    OpenReplay(*host, TwoCars());
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    host->steps(100);
    // After 100 steps the capture has already raised the viewer to speed 3, the default capture
    // speed.
    EXPECT_FLOAT_EQ(host->game()->gameSpeed, 3.0f);
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);

    // The order of the log: export saved, no keyframes read, header saved, frame count, then the
    // step hook removed at the end.
    EXPECT_THAT(host.pluginLog(), ElementsAre("temporary replay saved to: " + exportPath(), "no more keyframes found",
                                              "OneTimeSaves got saved", "Amount of Frames in Replay 300",
                                              "is unhooked"));
    EXPECT_TRUE(plugin().headerCaptured);
    EXPECT_EQ(plugin().carCount, 2);
    EXPECT_THAT(plugin().carNames, ElementsAre("Blue One", "Orange One"));
    EXPECT_THAT(plugin().carBodies, ElementsAre(4284, 23));
    EXPECT_THAT(plugin().carTeams, ElementsAre(0, 1));
    EXPECT_EQ(plugin().mapName, "Stadium_P");
    EXPECT_EQ(plugin().playlistId, 11);
    EXPECT_EQ(plugin().replayFps, 30);
    EXPECT_EQ(plugin().replayFrameCount, 300);
    EXPECT_EQ(plugin().replayFilePath, exportPath());
    EXPECT_TRUE(std::filesystem::exists(exportPath()));
    // TwoCars plans no keyframes, so the list read from the export is empty.
    EXPECT_THAT(plugin().keyframes, IsEmpty());
    expectConsistentStore();

    // At speed 3 a frame's 6 steps each cover 1/120 s of replay: 300 frames
    // (9.97 s) at a quarter frame per step make about 1196 steps, from frame 0
    // to the first step at the last frame.
    EXPECT_NEAR(plugin().captureCount, 1196, 3);
    const int last = plugin().captureCount - 1;
    EXPECT_EQ(frameAt(0), 0);
    EXPECT_EQ(frameAt(last), 299);
    // Frames never go back, and they stay below 299 until the final step. So the capture ends with
    // the first step that reaches the last frame.
    for (int s = 0; s < last; ++s) {
        EXPECT_LT(frameAt(s), 299) << s;
        EXPECT_LE(frameAt(s), frameAt(s + 1)) << s;
    }

    // At the end the speed is back to 1, the command variable is reset to 0 and no physics step
    // hook is left.
    EXPECT_FLOAT_EQ(host->game()->gameSpeed, 1.0f);
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

TEST_F(CaptureTest, EachStepHoldsWhatTheReplayShowedAtThatStep) {
    OpenReplay(*host, TwoCars());
    captureToTheEnd();
    // Samples the first step, two in the middle and the last one. Each is checked against the
    // plan's functions at the frame that step showed.
    for (int s : {0, 57, 200, plugin().captureCount - 1}) {
        const int f = frameAt(s);
        const ScoreFrame& score = plugin().scoreFrames[static_cast<std::size_t>(s)];
        EXPECT_EQ(score.team0Score, seatswap::test::PlannedTeam0Score(f));
        EXPECT_EQ(score.team1Score, seatswap::test::PlannedTeam1Score(f));
        EXPECT_EQ(score.secondsRemaining, seatswap::test::PlannedSecondsRemaining(f, 30));
        EXPECT_EQ(score.roundCountdown, seatswap::test::PlannedCountdown(f));
        // The replay's own time, between the shown frame's and the next one's (30 a second here).
        EXPECT_GE(score.replayTime, static_cast<float>(f) / 30 - 1e-3f) << s;
        EXPECT_LT(score.replayTime, static_cast<float>(f + 1) / 30 + 1e-3f) << s;
        for (int c = 0; c < 2; ++c) {
            const CarFrame& car = carAt(s, c);
            const emu::CarSample planned = seatswap::test::PlannedSample(c, f);
            // Both cars exist for the whole replay, so no slot holds a placeholder here.
            EXPECT_TRUE(car.valid);
            // Bodies are shown between two frames; inputs and the rest as recorded.
            EXPECT_GE(car.location.X, static_cast<float>(f));
            EXPECT_LE(car.location.X, static_cast<float>(f + 1));
            EXPECT_FLOAT_EQ(car.location.Y, 100.0f * static_cast<float>(c));
            EXPECT_FLOAT_EQ(car.velocity.Z, 3);
            EXPECT_EQ(car.rotation.Pitch, c);
            EXPECT_FLOAT_EQ(car.angularVelocity.Z, static_cast<float>(c));
            EXPECT_FLOAT_EQ(car.steer, planned.steer);
            EXPECT_FLOAT_EQ(car.throttle, 200);
            EXPECT_EQ(car.handbrake, planned.handbrake);
            EXPECT_FLOAT_EQ(car.boostAmount, planned.boostAmount);
            EXPECT_EQ(car.boostCheap, planned.boostCheap);
            EXPECT_EQ(car.ballTouches, planned.ballTouches);
            // The team comes from the car itself: car 0 is on team 0 and car 1 on team 1.
            EXPECT_EQ(car.team, c);
        }
        const BallFrame& ball = plugin().ballFrames[static_cast<std::size_t>(s)];
        EXPECT_FLOAT_EQ(ball.location.Z, 93);
        EXPECT_FLOAT_EQ(ball.angularVelocity.X, 1);
    }
}

TEST_F(CaptureTest, TheCaptureSpeedFollowsTheResolution) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_resolution 10");
    host->console("takeOver_replaySave 1");
    host->steps(10);
    EXPECT_FLOAT_EQ(host->game()->gameSpeed, 10.0f);
    // Each step covers 0.625 frames. Reaching frame 299 takes 299 / 0.625 ≈ 478 steps after the
    // first step at frame 0, so about 479 records.
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    // Above the frame's 8 steps: each covers 10/480 s of replay, 0.625 frames.
    EXPECT_NEAR(plugin().captureCount, 479, 2);
}

// Without an open replay the command logs a refusal, sets itself back to 0 and unhooks the step
// event. No header is taken.
TEST_F(CaptureTest, OutsideAReplayNothingIsCapturedAndTheCommandResets) {
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), ElementsAre("you must be in a replay to execute this command"));
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
    EXPECT_THAT(host->hookCalls(), Contains("unhook " + std::string(emu::PhysicsStepEvent)));
    EXPECT_FALSE(plugin().headerCaptured);
}

// Cars that come and go, no ball, shared names, no cars

TEST_F(CaptureTest, ACarThatLeavesLeavesPlaceholdersAndOneThatJoinsIsNotCaptured) {
    ReplayPlan plan;
    // "Leaves" is shown up to frame 99 and "Joins" from frame 150. The header is taken at frame 0,
    // where only the first two are shown.
    plan.cars = {{"Stays", 23, 0}, {"Leaves", 23, 1, 0, 99}, {"Joins", 23, 1, 150}};
    OpenReplay(*host, plan);
    captureToTheEnd();
    EXPECT_THAT(plugin().carNames, ElementsAre("Stays", "Leaves"));
    expectConsistentStore();
    int placeholders = 0;
    for (int s = 0; s < plugin().captureCount; ++s) {
        EXPECT_TRUE(carAt(s, 0).valid);
        EXPECT_FLOAT_EQ(carAt(s, 0).location.Y, 0) << "the other cars do not shift into the slot";
        const CarFrame& leaving = carAt(s, 1);
        // Up to frame 99, slot 1 holds the leaving car's own samples (Y 100 for planned car 1).
        // After that it holds a placeholder: invalid, X 0, Z 2200, team 0, steer 0.
        if (frameAt(s) <= 99) {
            EXPECT_TRUE(leaving.valid) << s;
            EXPECT_FLOAT_EQ(leaving.location.Y, 100) << s;
        } else {
            ++placeholders;
            EXPECT_FALSE(leaving.valid) << s;
            EXPECT_FLOAT_EQ(leaving.location.X, 0);
            EXPECT_FLOAT_EQ(leaving.location.Z, 2200);
            EXPECT_EQ(leaving.team, 0);
            EXPECT_FLOAT_EQ(leaving.steer, 0);
        }
    }
    // Frames 100 to 299 at a quarter frame per step give about 800 placeholder steps, well above
    // 200.
    EXPECT_GT(placeholders, 200);
}

TEST_F(CaptureTest, TheHeaderListsTheCarsWhereTheViewerStandsWhenTheCaptureStarts) {
    ReplayPlan plan;
    plan.cars = {{"Stays", 23, 0}, {"Leaves", 23, 1, 0, 99}, {"Joins", 4284, 1, 150}};
    OpenReplay(*host, plan);
    // At frame 200 "Leaves" is gone and "Joins" is shown, so the header lists Stays and Joins. The
    // capture then rewinds to frame 0 for its records.
    host->game()->skipToFrame(200);
    captureToTheEnd();
    EXPECT_THAT(plugin().carNames, ElementsAre("Stays", "Joins"));
    EXPECT_THAT(plugin().carBodies, ElementsAre(23, 4284));
    EXPECT_EQ(frameAt(0), 0) << "rewound after the header";
    // Slot 1 is Joins, which exists only from frame 150 on. Before that the slot holds
    // placeholders.
    for (int s = 0; s < plugin().captureCount; ++s) EXPECT_EQ(carAt(s, 1).valid, frameAt(s) >= 150) << s;
}

TEST_F(CaptureTest, AStepWithoutBallHasAnAllZeroBallRecordAndCountsLikeAnyOther) {
    ReplayPlan plan = TwoCars();
    plan.noBallFrom = 50;
    // The ball is missing from frame 50 through 80 inclusive.
    plan.noBallTo = 80;
    OpenReplay(*host, plan);
    captureToTheEnd();
    expectConsistentStore();
    int withoutBall = 0;
    for (int s = 0; s < plugin().captureCount; ++s) {
        const BallFrame& ball = plugin().ballFrames[static_cast<std::size_t>(s)];
        if (frameAt(s) >= 50 && frameAt(s) <= 80) {
            ++withoutBall;
            EXPECT_FLOAT_EQ(ball.location.X, 0);
            EXPECT_FLOAT_EQ(ball.location.Z, 0);
            EXPECT_EQ(ball.rotation.Roll, 0);
            EXPECT_FLOAT_EQ(ball.velocity.Z, 0);
            EXPECT_FLOAT_EQ(ball.angularVelocity.X, 0);
        } else {
            EXPECT_FLOAT_EQ(ball.location.Z, 93) << s;
        }
    }
    // 31 frames without ball at about four steps a frame give around 124 steps, more than 30.
    EXPECT_GT(withoutBall, 30);
}

TEST_F(CaptureTest, TwoCarsWithTheSameOwnerNameAreBothFilledFromTheFirst) {
    ReplayPlan plan;
    // Both cars are named "Twin". Slot 1 is filled from the first car bearing that name, car 0, so
    // it reads Y 0 and team 0. The header still records team 1 from the second car itself.
    plan.cars = {{"Twin", 23, 0}, {"Twin", 4284, 1}};
    OpenReplay(*host, plan);
    captureToTheEnd();
    EXPECT_THAT(plugin().carNames, ElementsAre("Twin", "Twin"));
    EXPECT_THAT(plugin().carTeams, ElementsAre(0, 1));
    for (int s = 0; s < plugin().captureCount; ++s) {
        EXPECT_FLOAT_EQ(carAt(s, 1).location.Y, 0) << s;
        EXPECT_EQ(carAt(s, 1).team, 0) << s;
    }
}

// Which replay car each header slot must be read from at a frame (-1: the placeholder).
struct NameMatchCase {
    std::string what;
    ReplayPlan plan;
    int headerCars = 0;  // the cars shown at frame 0, where the capture records its header
    // Returns the planned car index whose samples the slot must hold at that frame (recognised by
    // Y = 100 × index), or -1.
    std::function<int(int slot, int frame)> sourceOf;
};

// Builds count cars named P0, P1, and so on. All have body 23, teams alternate 0 and 1, and each
// is shown for the whole replay.
std::vector<PlannedCar> ManyCars(int count) {
    std::vector<PlannedCar> cars;
    for (int i = 0; i < count; ++i) cars.push_back({"P" + std::to_string(i), 23, i % 2});
    return cars;
}

TEST_F(CaptureTest, EveryHeaderSlotIsReadFromTheFirstShownCarBearingItsName) {
    std::vector<NameMatchCase> cases;
    {
        // "B" leaves; a later car of the same name joins at the end of the list.
        NameMatchCase c{"a name that leaves and comes back as another car", {}, 3, nullptr};
        // At frame 0 the header slots are A, B and C. Car 3, a second "B", joins at 150 and is not
        // in the header. From then on it is the only shown car named B, so slot 1 reads it.
        c.plan.cars = {{"A", 23, 0}, {"B", 23, 1, 0, 99}, {"C", 23, 0}, {"B", 23, 1, 150}};
        c.sourceOf = [](int slot, int frame) {
            if (slot != 1) return slot;
            // For example, at frame 120 the first B is gone and the second is not shown yet, so
            // slot 1 holds the placeholder.
            return frame <= 99 ? 1 : frame < 150 ? -1 : 3;
        };
        cases.push_back(std::move(c));
    }
    {
        // More header cars than one pass over the list answers for: the rest are searched one by one.
        NameMatchCase c{"seventy cars, a twin and a leaver among the last", {}, 70, nullptr};
        c.plan.cars = ManyCars(70);
        c.plan.cars[68].name = "P2";
        c.plan.cars[66].toFrame = 99;
        // Car 68, now "P2", twins car 2, so slot 68 reads car 2. Car 5, now "P67", comes before
        // car 67, so slot 67 reads car 5. Car 66 leaves after frame 99.
        c.plan.cars[5].name = "P67";
        c.sourceOf = [](int slot, int frame) {
            if (slot == 68) return 2;
            if (slot == 67) return 5;
            if (slot == 66 && frame > 99) return -1;
            return slot;
        };
        cases.push_back(std::move(c));
    }
    for (const NameMatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own freshly loaded host, so one case's capture state cannot carry
        // into the next.
        seatswap::test::SeatswapHost fresh;
        ASSERT_TRUE(fresh.loadSeatswap());
        OpenReplay(*fresh, c.plan);
        fresh->console("takeOver_replaySave 1");
        ASSERT_GE(StepUntilCaptureEnds(*fresh), 0) << "the capture never ended";
        Seatswap& p = fresh.seatswap();
        ASSERT_EQ(p.carCount, c.headerCars);
        int wrong = 0;
        // Scanning stops after five mismatches, so a broken case reports a few failures instead of
        // thousands.
        for (int s = 0; s < p.captureCount && wrong < 5; ++s) {
            const int frame = p.scoreFrames[static_cast<std::size_t>(s)].replayFrame;
            for (int slot = 0; slot < p.carCount; ++slot) {
                const CarFrame& car = p.CarFrameAt(s, slot);
                const int source = c.sourceOf(slot, frame);
                // A placeholder is told by being invalid at Z 2200, and a real source by its
                // planned Y of 100 × its index.
                const bool right = source < 0 ? !car.valid && car.location.Z == 2200
                                              : car.valid && car.location.Y == 100.0f * static_cast<float>(source);
                if (!right) {
                    ++wrong;
                    ADD_FAILURE() << "step " << s << " (frame " << frame << "), slot " << slot << ": expected "
                                  << (source < 0 ? std::string("the placeholder") : "car " + std::to_string(source))
                                  << ", got location.Y " << car.location.Y << (car.valid ? "" : " (placeholder)");
                }
            }
        }
    }
}

// With no cars the header has zero slots and the car series stays empty. Score, clock and ball are
// still recorded at every step, more than 300 for the 300 frames.
TEST_F(CaptureTest, AReplayWithoutCarsCapturesClockScoreAndBall) {
    OpenReplay(*host, ReplayPlan{});
    captureToTheEnd();
    EXPECT_TRUE(plugin().headerCaptured);
    EXPECT_EQ(plugin().carCount, 0);
    EXPECT_THAT(plugin().carNames, IsEmpty());
    EXPECT_THAT(plugin().carFrames, IsEmpty());
    EXPECT_GT(plugin().captureCount, 300);
    expectConsistentStore();
}

// Keyframes

TEST_F(CaptureTest, KeyframesAreReadFromTheExportAndMarkedAtTheStepThatReachesThem) {
    ReplayPlan plan = TwoCars();
    // The keyframes are written into the replay's export, and the capture reads them back from
    // that file.
    plan.keyframes = {100, 200};
    OpenReplay(*host, plan);
    captureToTheEnd();
    EXPECT_THAT(plugin().keyframes, ElementsAre(100, 200));
    ASSERT_EQ(plugin().keyframeCaptureIndices.size(), 2u);
    // The cursor ends at the number of keyframes marked.
    EXPECT_EQ(plugin().nextKeyframeCursor, 2);
    for (std::size_t k = 0; k < 2; ++k) {
        const int mark = plugin().keyframeCaptureIndices[k];
        // The mark is the first step whose frame reaches the keyframe: the step before it is still
        // below.
        EXPECT_GE(frameAt(mark), plugin().keyframes[k]);
        EXPECT_LT(frameAt(mark - 1), plugin().keyframes[k]);
    }
}

TEST_F(CaptureTest, KeyframesPassedInOneStepAreMarkedOnePerStep) {
    ReplayPlan plan = TwoCars();
    // Three keyframes at the same frame: they are marked on three consecutive steps, not all on
    // the one step that reaches frame 100.
    plan.keyframes = {100, 100, 100};
    OpenReplay(*host, plan);
    captureToTheEnd();
    ASSERT_EQ(plugin().keyframeCaptureIndices.size(), 3u);
    const int first = plugin().keyframeCaptureIndices[0];
    EXPECT_THAT(plugin().keyframeCaptureIndices, ElementsAre(first, first + 1, first + 2));
}

TEST_F(CaptureTest, AFailedExportLeavesTheCaptureWithoutKeyframes) {
    ReplayPlan plan = TwoCars();
    plan.keyframes = {100};
    // With the export failing, reading keyframes logs "can't find temp file" instead of "no more
    // keyframes found". The header is still saved and the capture still runs.
    plan.exportFails = true;
    OpenReplay(*host, plan);
    host->console("takeOver_convertKeyframes 1");
    captureToTheEnd();
    const auto log = host.pluginLog();
    EXPECT_THAT(log, Contains("can't find temp file"));
    EXPECT_THAT(log, Not(Contains("no more keyframes found")));
    EXPECT_THAT(log, Contains("OneTimeSaves got saved"));
    EXPECT_THAT(plugin().keyframes, IsEmpty());
    EXPECT_THAT(plugin().keyframeCaptureIndices, IsEmpty());
    // Keyframe windows need keyframes: the whole replay is captured.
    EXPECT_EQ(frameAt(0), 0);
    EXPECT_NEAR(plugin().captureCount, 1196, 3);
}

TEST_F(CaptureTest, ASecondCaptureReplacesHeaderKeyframesAndSeries) {
    ReplayPlan first = TwoCars();
    first.keyframes = {100, 200};
    OpenReplay(*host, first);
    captureToTheEnd();
    // Set by hand after the first capture, to check that starting the next one clears them.
    plugin().team0GoalSteps = {5};
    plugin().gameModeName = "Hockey";

    ReplayPlan second;
    second.map = "Underwater_P";
    second.playlistId = 13;
    second.frames = 150;
    second.cars = {{"Solo", 31, 1}};
    second.keyframes = {30};
    OpenReplay(*host, second);
    host->console("takeOver_replaySave 1");
    // Already after the command, before any step, the count, the marks and both set fields have
    // been reset.
    EXPECT_TRUE(plugin().headerCaptured);
    EXPECT_EQ(plugin().captureCount, 0);
    EXPECT_THAT(plugin().keyframeCaptureIndices, IsEmpty());
    EXPECT_THAT(plugin().team0GoalSteps, IsEmpty());
    EXPECT_EQ(plugin().gameModeName, "");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_THAT(plugin().carNames, ElementsAre("Solo"));
    EXPECT_EQ(plugin().mapName, "Underwater_P");
    EXPECT_EQ(plugin().playlistId, 13);
    EXPECT_THAT(plugin().keyframes, ElementsAre(30));
    EXPECT_EQ(plugin().keyframeCaptureIndices.size(), 1u);
    // 150 frames: 149 / 0.25 = 596 steps after the first one.
    EXPECT_NEAR(plugin().captureCount, 596, 3);
    expectConsistentStore();
}

TEST_F(CaptureTest, ReadingKeyframesStartsAfreshAndAMissingFileGivesNone) {
    // Stale values in every field that reading keyframes must reset.
    plugin().keyframes = {1, 2};
    plugin().keyframeCaptureIndices = {3};
    plugin().nextKeyframeCursor = 1;
    plugin().keyframeWindowCursor = 2;
    plugin().replayFilePath = (host.garage.path() / "nowhere" / "current.replay").string();
    host.forgetTranscript();
    // The fields are cleared before the file is looked for, so a missing file leaves none of the
    // earlier values behind.
    plugin().ReadKeyframes();
    EXPECT_THAT(host.pluginLog(), ElementsAre("can't find temp file"));
    EXPECT_THAT(plugin().keyframes, IsEmpty());
    EXPECT_THAT(plugin().keyframeCaptureIndices, IsEmpty());
    EXPECT_EQ(plugin().nextKeyframeCursor, 0);
    EXPECT_EQ(plugin().keyframeWindowCursor, 0);
}

// Every real replay, exported as it is: the capture reads the keyframes listed for it.
TEST_F(CaptureTest, TheKeyframesOfEachRealReplayAreReadFromItsExport) {
    const std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    for (const auto& [name, path, facts] : listed) {
        ReplayPlan plan = TwoCars();
        // Only 30 frames play, so keyframes past frame 29 are read but never reached, and not
        // marked.
        plan.frames = 30;
        plan.exportedFile = path;
        OpenReplay(*host, plan);
        captureToTheEnd();
        const auto keyframes = facts.at("keyframes").get<std::vector<std::int32_t>>();
        EXPECT_EQ(plugin().keyframes, keyframes) << name << ": " << testing::PrintToString(host.pluginLog());
        // Marks go in list order, up to the first keyframe beyond the 30 frames.
        const auto reached = std::find_if(keyframes.begin(), keyframes.end(), [](std::int32_t k) { return k > 29; });
        EXPECT_EQ(plugin().keyframeCaptureIndices.size(), static_cast<std::size_t>(reached - keyframes.begin()))
            << name;
    }
}

// Every real replay opened in the viewer and captured whole: its keyframes, and
// the cars the viewer shows when the capture starts, on their teams in the file.
TEST_F(CaptureTest, EachRealReplayIsCapturedWithItsKeyframesAndPlayers) {
    const std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedGoodReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    // A resolution of 20 sets the capture speed to 20, so whole real replays take far fewer steps.
    host->console("takeOver_resolution 20");
    seatswap::test::HeaderTeamTally tally;
    for (const auto& [name, path, facts] : listed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(host->openReplayFile(path)) << testing::PrintToString(host->errors());
        std::vector<std::string> shownNames;
        std::vector<std::int32_t> shownTeams;
        // Collects the names and teams of the cars the viewer shows before the capture starts. The
        // header must list the same ones, in the same order.
        for (const emu::Car& car : host->game()->cars) {
            shownNames.push_back(car.ownerName);
            shownTeams.push_back(car.team);
        }
        captureToTheEnd();
        EXPECT_EQ(plugin().keyframes, facts.at("keyframes").get<std::vector<std::int32_t>>());
        EXPECT_EQ(plugin().carNames, shownNames);
        EXPECT_EQ(plugin().carTeams, shownTeams);
        // Players the file lists (those present at its end) who drive a car keep their team, in the
        // main (see HeaderTeamTally).
        std::map<std::string, std::set<int>> teamsOfDriver;
        // Maps each driver's name to every team its header slots carry.
        for (std::size_t car = 0; car < plugin().carNames.size(); ++car)
            teamsOfDriver[plugin().carNames[car]].insert(plugin().carTeams[car]);
        for (const auto& player : facts.at("players"))
            tally.add(name, player.at("name").get<std::string>(), player.at("team").get<int>(), teamsOfDriver);
        // Checked only when the facts record the map name as a string.
        if (facts.at("mapName").is_string()) {
            EXPECT_EQ(plugin().mapName, facts.at("mapName").get<std::string>());
        }
        expectConsistentStore();
    }
    // Checked across all replays together rather than for each one.
    EXPECT_TRUE(tally.holdsForMost()) << tally.disagreement();
}

TEST_F(CaptureTest, DamagedReplaysAreRefusedByTheViewerWithAClearError) {
    const std::vector<std::filesystem::path> damaged = seatswap::test::DamagedCopies();
    SKIP_WITHOUT_DAMAGED_COPIES(damaged);
    for (const std::filesystem::path& file : damaged) {
        const std::size_t errorsBefore = host->errors().size();
        // A damaged copy either opens and captures consistently, or is refused with exactly one
        // new error.
        if (host->openReplayFile(file)) {
            // What is readable plays; a capture of it reads the export's bytes like any other.
            captureToTheEnd();
            expectConsistentStore();
        } else {
            EXPECT_EQ(host->errors().size(), errorsBefore + 1) << file.filename();
        }
    }
}

// Keyframe windows

class KeyframeWindowTest : public CaptureTest {
protected:
    // Turns keyframe windows on for every test in this fixture, before any replay is opened.
    void SetUp() override {
        CaptureTest::SetUp();
        host->console("takeOver_convertKeyframes 1");
    }
};

TEST_F(KeyframeWindowTest, OnlyTheWindowAroundTheKeyframeIsCapturedAndTheRestFastForwarded) {
    ReplayPlan plan = TwoCars();
    plan.frames = 2000;
    plan.keyframes = {1000};
    // This viewer steps through frames instead of jumping, and remembers the highest speed it was
    // set to.
    auto& viewer = OpenSteppingReplay(*host, plan);
    captureToTheEnd();
    // 20 s before and 5 s after at 30 fps: frames 400 to 1150. The fast-forward
    // lands somewhere in the window's first replay second.
    EXPECT_FLOAT_EQ(viewer.highestSpeed, 500000.0f);
    const int last = plugin().captureCount - 1;
    EXPECT_GE(frameAt(0), 400);
    EXPECT_LT(frameAt(0), 430);
    for (int s = 0; s < last; ++s) {
        EXPECT_LE(frameAt(s), 1150) << s;
        // Once in the window, no step runs at the fast-forward's length.
        EXPECT_LE(frameAt(s + 1) - frameAt(s), 1) << s;
    }
    // The last step is the first one past frame 1150, and that step closes the window.
    EXPECT_GT(frameAt(last), 1150);
    EXPECT_LT(frameAt(last), 1152);
    // For example, a first frame of 410 gives (1151 - 410) / 0.25 ≈ 2964 steps.
    EXPECT_NEAR(plugin().captureCount, (1151 - frameAt(0)) / 0.25, 3);
    // One window has been handled.
    EXPECT_EQ(plugin().keyframeWindowCursor, 1);
    ASSERT_EQ(plugin().keyframeCaptureIndices.size(), 1u);
    EXPECT_GE(frameAt(plugin().keyframeCaptureIndices[0]), 1000);
    EXPECT_FLOAT_EQ(viewer.gameSpeed, 1.0f);
    EXPECT_THAT(host.pluginLog(), Contains("is unhooked"));
}

TEST_F(KeyframeWindowTest, TheCaptureEndsAfterTheLastWindowBeforeTheReplaysEnd) {
    ReplayPlan plan = TwoCars();
    plan.frames = 2000;
    plan.keyframes = {500, 1500};
    // At 30 fps, 5 seconds before and 2 after keyframe 500 give 350 to 560; for keyframe 1500 they
    // give 1350 to 1560.
    host->console("takeOver_timeBeforKeyframe 5");
    host->console("takeOver_timeAfterKeyframe 2");
    OpenSteppingReplay(*host, plan);
    captureToTheEnd();
    // Windows 350..560 and 1350..1560, each closed by the first step past it.
    int inFirst = 0, inSecond = 0;
    for (int s = 0; s < plugin().captureCount; ++s) {
        const int f = frameAt(s);
        // The bound 561 admits the step that closes each window.
        if (f >= 350 && f <= 561) ++inFirst;
        else if (f >= 1350 && f <= 1561) ++inSecond;
        else ADD_FAILURE() << "step " << s << " at frame " << f << " lies outside both windows";
    }
    // About 210 frames at 0.25 per step, less where the fast-forward landed.
    EXPECT_GT(inFirst, 720);
    EXPECT_LT(inFirst, 850);
    EXPECT_GT(inSecond, 720);
    EXPECT_LT(inSecond, 850);
    // Both windows have been handled.
    EXPECT_EQ(plugin().keyframeWindowCursor, 2);
    // The capture ends after the second window, before the replay's last frame 1999.
    EXPECT_LT(frameAt(plugin().captureCount - 1), 1999);
}

TEST_F(KeyframeWindowTest, WithoutKeyframesTheWholeReplayIsCaptured) {
    // No keyframes means no windows, so the capture falls back to the whole replay.
    OpenSteppingReplay(*host, TwoCars());
    captureToTheEnd();
    EXPECT_EQ(frameAt(0), 0);
    EXPECT_NEAR(plugin().captureCount, 1196, 3);
}

// A window that starts after the replay's last frame is never reached: the
// capture ends at the replay's end, with that last step, instead of holding
// the viewer at full fast-forward for ever.
TEST_F(KeyframeWindowTest, AWindowAfterTheReplaysEndEndsTheCaptureAtTheEnd) {
    ReplayPlan plan = TwoCars();
    plan.frames = 2000;
    // The window would start 600 frames before 5000, at 4400, far past the last frame 1999.
    plan.keyframes = {5000};
    auto& viewer = OpenSteppingReplay(*host, plan);
    captureToTheEnd();
    // Fast-forwarding reaches the end without entering any window, and that single step at the
    // last frame is recorded.
    EXPECT_EQ(plugin().captureCount, 1);
    EXPECT_EQ(frameAt(0), 1999);
    EXPECT_FLOAT_EQ(viewer.gameSpeed, 1.0f);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    expectConsistentStore();
}

TEST_F(KeyframeWindowTest, AWindowAfterTheEndAlsoEndsInTheViewerThatJumpsToTheEnd) {
    ReplayPlan plan = TwoCars();
    plan.keyframes = {5000};
    OpenReplay(*host, plan);
    captureToTheEnd();
    EXPECT_EQ(plugin().captureCount, 1);
    // 299 is the last frame of TwoCars' 300-frame replay.
    EXPECT_EQ(frameAt(0), 299);
}

// Leaving, stalling

TEST_F(CaptureTest, LeavingTheViewerDuringAConversionStopsItAndOpensNoMatch) {
    OpenReplay(*host, TwoCars());
    // The conversion starts a capture, so leaving mid-way must stop the capture as well.
    host->console("takeOver_convert 1");
    host->steps(50);
    host->leaveGame();
    host.forgetTranscript();
    host->steps(1);
    EXPECT_THAT(host.pluginLog(), ElementsAre("is unhooked"));
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    // Ten more seconds of running, and still no plugin output and no match: the conversion does
    // not carry on.
    host->runFor(10);
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    EXPECT_EQ(host->match(), nullptr);
    // The partial capture stays.
    EXPECT_TRUE(plugin().headerCaptured);
    // The 50 steps recorded before leaving stay in the store.
    EXPECT_EQ(plugin().captureCount, 50);
    expectConsistentStore();
}

TEST_F(CaptureTest, SettingTheCommandToZeroStallsTheCaptureAndOneStartsItAfresh) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    host->steps(100);
    // Setting 0 stops recording but keeps the step hook and speed 3, so the capture stands
    // stalled.
    host->console("takeOver_replaySave 0");
    host->steps(50);
    EXPECT_EQ(plugin().captureCount, 100);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
    EXPECT_FLOAT_EQ(host->game()->gameSpeed, 3.0f);

    // Setting 1 again clears the records and rewinds the viewer to frame 0 before any step runs.
    host->console("takeOver_replaySave 1");
    EXPECT_EQ(plugin().captureCount, 0);
    EXPECT_EQ(host->game()->currentFrame(), 0);
    host->steps(1);
    EXPECT_EQ(frameAt(0), 0);
}

TEST_F(CaptureTest, ACaptureRestartedFromTheStalledStateRunsToItsEnd) {
    // The host is restarted with SecondHook::Replace, so Seatswap has to be loaded again before
    // the replay opens.
    host.restart({.secondHook = emu::SecondHook::Replace});
    ASSERT_TRUE(host.loadSeatswap());
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    host->steps(100);
    host->console("takeOver_replaySave 0");
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_NEAR(plugin().captureCount, 1196, 3);
    EXPECT_EQ(frameAt(0), 0);
    // The restarted capture runs whole, and at its end no step hook is left.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
}

// The generated replay

TEST_F(CaptureTest, TheDefaultReplayIsCapturedWithItsFourCarsAndItsKeyframes) {
    host->openDefaultReplay();
    // The recording behind the default replay, the source of its expected frame count and
    // keyframes.
    const emu::Recording& recording = host->viewer()->timeline().recording();
    captureToTheEnd();
    EXPECT_EQ(plugin().carCount, 4);
    EXPECT_EQ(plugin().mapName, "Stadium_P");
    EXPECT_EQ(plugin().replayFrameCount, recording.frameCount());
    EXPECT_EQ(frameAt(plugin().captureCount - 1), recording.frameCount() - 1);
    expectConsistentStore();
    // All four cars are shown for the whole replay, so no placeholder appears.
    for (const CarFrame& car : plugin().carFrames) EXPECT_TRUE(car.valid);
    ASSERT_TRUE(std::filesystem::exists(exportPath())) << "the viewer exports the replay the capture reads keyframes from";
    ASSERT_EQ(recording.userKeyframes.size(), 2u);
    EXPECT_THAT(plugin().keyframes, ElementsAre(static_cast<std::int32_t>(recording.userKeyframes[0]),
                                                static_cast<std::int32_t>(recording.userKeyframes[1])));
    EXPECT_EQ(plugin().keyframeCaptureIndices.size(), 2u);
}

}  // namespace
