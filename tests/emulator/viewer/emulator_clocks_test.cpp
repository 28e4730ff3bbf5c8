// The emulator's two clocks as plugins meet them: rendered frames at 60 per
// second of real time, physics steps by the game speed, timeouts in game time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/emulator/viewer/viewer_host.h"

using testing::HasSubstr;

namespace emu {
namespace {

// This fixture counts canvas draws and physics steps through hooks registered under id 99, with
// the default replay open.
class EmulatorClocksTest : public ViewerHost {
protected:
    void SetUp() override {
        emulator.openDefaultReplay();
        // As a plugin registers one: through the host interface.
        static_cast<Garage::HostInterface&>(emulator).registerDrawable(99, [this](CanvasWrapper) { ++draws; });
        emulator.events().hook(99, PhysicsStepEvent, [this](std::string) { ++physicsSteps; });
    }
    // Writes the viewer's gameSpeed directly, so a case can change it between runs on the same
    // fixture.
    void setSpeed(float speed) { emulator.viewer()->gameSpeed = speed; }

    int draws = 0;
    int physicsSteps = 0;
};

TEST_F(EmulatorClocksTest, TheCanvasDrawsOncePerFrameWhateverStepsTheSpeedMakes) {
    struct Case {
        float speed;
        int stepsIn30Frames;
    };
    // At 60 frames per real second, 30 frames are half a second. Steps per frame are twice the
    // speed (speed 3 gives 180), but speed 20 gives the same 240 as speed 4, so a frame runs at
    // most eight steps. Speed 0.5 gives one step per frame.
    for (const Case c : {Case{1, 60}, Case{3, 180}, Case{4, 240}, Case{20, 240}, Case{0.5f, 30}, Case{0, 0}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        setSpeed(c.speed);
        // Counters are reset for each case because the fixture is shared across the loop.
        draws = physicsSteps = 0;
        const double realBefore = emulator.realSeconds();
        emulator.frames(30);
        EXPECT_EQ(draws, 30);
        EXPECT_EQ(physicsSteps, c.stepsIn30Frames);
        // Real time advances 1/60 second per frame whatever the speed.
        EXPECT_DOUBLE_EQ(emulator.realSeconds() - realBefore, 0.5);
    }
}

TEST_F(EmulatorClocksTest, StepsEndAFrameOnceItsStepsAreDone) {
    setSpeed(3);
    emulator.steps(5);
    EXPECT_EQ(draws, 0) << "five of the frame's six steps";
    emulator.steps(1);
    EXPECT_EQ(draws, 1);
    // At six steps per frame, thirteen steps complete two more frames and begin a third with one
    // step. frames(1) then runs only that frame's five remaining steps: 5 + 1 + 13 + 5 = 24.
    emulator.steps(13);
    EXPECT_EQ(draws, 3);
    emulator.frames(1);
    EXPECT_EQ(physicsSteps, 24) << "the frame begun is the one finished";
    EXPECT_EQ(draws, 4);
}

TEST_F(EmulatorClocksTest, TimeoutsCountGameTime) {
    struct Case {
        float speed;
        int framesFor2Seconds;
    };
    // Speed 20: a third of a game second per frame; 0.5: a 120th.
    for (const Case c : {Case{1, 120}, Case{3, 40}, Case{20, 6}, Case{0.5f, 240}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        setSpeed(c.speed);
        emulator.frames(1);
        const double realBefore = emulator.realSeconds();
        double firedAfter = -1;
        // The timeout is set right after a whole frame. Frames needed are 2 × 60 / speed, e.g. 40
        // at speed 3, so game time follows the speed even where the eight-step cap above limits
        // the steps.
        emulator.clock().setTimeout(99, 2.0, [&] { firedAfter = emulator.realSeconds() - realBefore; });
        // The 1000-frame bound ends the loop if the timeout never fires; firedAfter then stays -1
        // and the check fails.
        for (int i = 0; i < 1000 && firedAfter < 0; ++i) emulator.frames(1);
        // It runs in the frame it falls due in; real time counts that frame from its start.
        EXPECT_NEAR(firedAfter, static_cast<double>(c.framesFor2Seconds) / replay::viewing::FramesPerSecond, 1e-9);
    }
}

TEST_F(EmulatorClocksTest, ASpeedSetDuringAFrameEndsItSoNoStepRunsAtTheOldSpeed) {
    setSpeed(500000);
    // This hook goes under a second id so the counting hook under 99 stays. It unhooks itself, so
    // it fires only once.
    emulator.events().hook(98, PhysicsStepEvent, [this](std::string) {
        setSpeed(3);
        emulator.events().unhook(98, PhysicsStepEvent);
    });
    emulator.frames(1);
    EXPECT_EQ(physicsSteps, 1) << "the fast-forward's other seven steps are not run";
    // The one step taken at the old speed still moved the replay. The frame then ends instead of
    // running seven more steps.
    EXPECT_EQ(emulator.viewer()->timeline().replayTime(), 1.0);
    emulator.frames(1);
    // The next frame runs speed 3's six steps, which adds 3/60 = 0.05 seconds of replay time.
    EXPECT_EQ(physicsSteps, 7);
    EXPECT_NEAR(emulator.viewer()->timeline().replayTime(), 1.05, 1e-9);
}

TEST_F(EmulatorClocksTest, StepsAtSpeedZeroAreRefusedInsteadOfWaitingForEver) {
    setSpeed(0);
    emulator.steps(3);
    EXPECT_EQ(physicsSteps, 0);
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr("at game speed 0 no physics step runs; 3 steps not run"));
    // A slow but nonzero speed is still stepped. Only zero is refused, and stepping at the slow
    // speed adds no second error.
    setSpeed(0.01f);
    emulator.steps(1);
    EXPECT_EQ(physicsSteps, 1) << "a slow game still steps, 50 frames apart";
    EXPECT_EQ(emulator.errors().size(), 1u);
}

}  // namespace
}  // namespace emu
