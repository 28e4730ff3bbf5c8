// The game viewer's time rule: how far a step moves the replay, and how long a replay lasts.

#include "replay/viewing/viewer_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace replay::viewing;

// The rows expect speed / (stepLimit * 60) game seconds a step, never under 1/120. With a limit of
// 8, speed 6 gives 6 / 480 = 1/80, and any speed up to 4, including zero and negative ones, gives
// 1/120. Replay seconds match game seconds but are capped at 1, as the 500000 row shows.
TEST(ViewerTimeTest, AStepCoversAHundredTwentiethUntilTheSubStepLimitBindsAndMovesTheReplayAtMostASecond) {
    struct Case {
        double speed;
        int stepLimit;
        double gameSeconds;
        double replaySeconds;
    };
    for (const Case c : {Case{0.01, 8, 1.0 / 120, 1.0 / 120}, Case{1, 8, 1.0 / 120, 1.0 / 120},
                         Case{0.5, 8, 1.0 / 120, 1.0 / 120}, Case{3, 8, 1.0 / 120, 1.0 / 120},
                         Case{4, 8, 1.0 / 120, 1.0 / 120}, Case{6, 8, 1.0 / 80, 1.0 / 80},
                         Case{8, 8, 1.0 / 60, 1.0 / 60}, Case{20, 8, 1.0 / 24, 1.0 / 24},
                         Case{-5, 8, 1.0 / 120, 1.0 / 120}, Case{0, 8, 1.0 / 120, 1.0 / 120},
                         Case{500000, 8, 500000.0 / 480, 1.0}, Case{3, 2, 1.0 / 40, 0}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", " + std::to_string(c.stepLimit) + " steps a frame");
        EXPECT_DOUBLE_EQ(GameSecondsPerStep(c.speed, c.stepLimit), c.gameSeconds);
        // ReplaySecondsPerStep takes no limit, so only rows at GameSubStepLimit check it. The row
        // with limit 2 carries a 0 that is never compared.
        if (c.stepLimit == GameSubStepLimit) {
            EXPECT_DOUBLE_EQ(ReplaySecondsPerStep(c.speed), c.replaySeconds);
        }
    }
}

// The rows expect the last frame's time plus one mean interval, lastFrameTime / (frames - 1).
// 8999/30 + (8999/30) / 8999 gives 300. When the frames span no time, the length is frames /
// headerFps, and a rate of 0 gives 0.
TEST(ViewerTimeTest, AReplayLastsFromItsFirstFrameToItsLastAndOneMeanInterval) {
    struct Case {
        const char* name;
        double lastFrameTime;
        int frames;
        int headerFps;
        double seconds;
    };
    for (const Case c : {
             Case{"9000 frames evenly at 30 a second", 8999.0 / 30, 9000, 30, 300},
             Case{"fewer frames than the header's rate says", 87.0, 2001, 30, 87.0 + 87.0 / 2000},
             Case{"one frame: the header's rate", 0, 1, 30, 1.0 / 30},
             Case{"frames all at one time: the header's rate", 0, 10, 30, 10.0 / 30},
             Case{"no rate and one frame", 0, 1, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The tolerance allows for rounding in the sum of divisions, such as 87 + 87/2000.
        EXPECT_NEAR(ReplayLengthSeconds(c.lastFrameTime, c.frames, c.headerFps), c.seconds, 1e-9);
    }
}

}  // namespace
