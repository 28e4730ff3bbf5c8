// The steps of a conversion from the file: where the viewer would stand at each one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "capture/file_capture_plan.h"
#include "replay/viewing/viewer_time.h"

namespace {

using testing::ElementsAre;

// Frames recorded every 1/fps s from 0.
std::vector<float> EvenTimes(int frames, int fps = 30) {
    std::vector<float> times;
    for (int f = 0; f < frames; ++f) times.push_back(static_cast<float>(f) / static_cast<float>(fps));
    return times;
}

std::vector<int> FramesOf(const FileCapturePlan& plan) {
    std::vector<int> frames;
    for (const PlannedStep& step : plan.steps) frames.push_back(step.frame);
    return frames;
}

// A viewer already running at the capture speed, so every step is the same length.
FileCaptureSettings SettingsFor(float speed = 3) {
    FileCaptureSettings settings;
    settings.captureSpeed = speed;
    settings.speedAtStart = speed;
    return settings;
}

TEST(FileCapturePlanTest, StepsWalkTheReplayFromItsFirstFrameToItsLast) {
    // 4 frames at 30 per second end at 0.1 s: twelve steps of 1/120 s, four to a frame, the last at the end.
    const auto times = EvenTimes(4);
    const FileCapturePlan plan = PlanFileCapture(times, {}, SettingsFor());
    EXPECT_THAT(FramesOf(plan), ElementsAre(0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3));
    EXPECT_NEAR(plan.steps[0].alpha, 0.25f, 1e-5);
    EXPECT_NEAR(plan.steps[1].alpha, 0.5f, 1e-5);
    // A frame is reached within a tenth of a millisecond: float times never hold it back a step.
    EXPECT_NEAR(plan.steps[3].alpha, 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(plan.steps.back().alpha, 0.0f);
    EXPECT_TRUE(plan.keyframeMarks.empty());
}

TEST(FileCapturePlanTest, CoarseStepsAtHighSpeedsStillEndOnTheLastFrame) {
    const auto times = EvenTimes(301);  // 10 s
    const FileCapturePlan plan = PlanFileCapture(times, {}, SettingsFor(20));
    EXPECT_EQ(plan.steps.size(), 240u);  // 10 s at 1/24 s a step
    EXPECT_EQ(plan.steps.back().frame, 300);
    EXPECT_EQ(plan.steps[0].frame, 1);
}

TEST(FileCapturePlanTest, TheFirstStepRunsAtTheSpeedTheViewerHadBeforeTheCapture) {
    // The capture speed is set by the first step's handler: that step still moves 1/120 s at speed 1.
    const auto times = EvenTimes(301);
    FileCaptureSettings settings = SettingsFor(20);
    settings.speedAtStart = 1;
    const FileCapturePlan plan = PlanFileCapture(times, {}, settings);
    ASSERT_GE(plan.steps.size(), 2u);
    EXPECT_EQ(plan.steps[0].frame, 0);
    EXPECT_NEAR(plan.steps[0].alpha, 0.25f, 1e-5);  // 1/120 s of a 1/30 s frame
    EXPECT_EQ(plan.steps[1].frame, 1);              // then 1/24 s: 0.05 s
    EXPECT_NEAR(plan.steps[1].alpha, 0.5f, 1e-4);
    EXPECT_EQ(plan.steps.size(), 241u);
    EXPECT_EQ(plan.steps.back().frame, 300);
}

TEST(FileCapturePlanTest, OddRecordingsGiveAWellFormedPlan) {
    struct Case {
        const char* what;
        std::vector<float> times;
        std::vector<int> frames;
    };
    const std::vector<Case> cases = {
        {"one frame: one step", {0}, {0}},
        {"frames recorded at one time: the step that reaches them shows the last", {0, 0.01f, 0.01f, 0.01f}, {0, 3}},
        {"a pause in the recording: the steps wait on the frame before it", {0, 0.02f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const FileCapturePlan plan = PlanFileCapture(c.times, {}, SettingsFor());
        EXPECT_EQ(FramesOf(plan), c.frames) << c.what;
        for (const PlannedStep& step : plan.steps) {
            EXPECT_GE(step.alpha, 0.0f) << c.what;
            EXPECT_LE(step.alpha, 1.0f) << c.what;
        }
    }
}

TEST(FileCapturePlanTest, KeyframesAreMarkedAtTheStepThatReachesThem) {
    // Frames 4 and 5 are both passed by one step of a coarse capture: the second is marked at the next step.
    const auto times = EvenTimes(31);
    FileCaptureSettings settings = SettingsFor(20);  // 1/24 s a step: frames 1, 2, 3, 5, 6, ...
    const std::vector<std::int32_t> keyframes = {4, 5, 29};
    const FileCapturePlan plan = PlanFileCapture(times, keyframes, settings);
    ASSERT_EQ(plan.keyframeMarks.size(), 3u);
    for (std::size_t k = 0; k < keyframes.size(); ++k)
        EXPECT_GE(plan.steps[static_cast<std::size_t>(plan.keyframeMarks[k])].frame, keyframes[k]);
    EXPECT_EQ(plan.steps[static_cast<std::size_t>(plan.keyframeMarks[0])].frame, 5);
    EXPECT_EQ(plan.keyframeMarks[1], plan.keyframeMarks[0] + 1);
    EXPECT_EQ(plan.steps.back().frame, 30);
}

TEST(FileCapturePlanTest, KeyframeWindowsCaptureOnlyTheirOwnSteps) {
    // Keyframe 1000 at 30 frames per second, 20 s before and 5 s after: frames 400 to 1150.
    const auto times = EvenTimes(2000);
    FileCaptureSettings settings = SettingsFor();
    settings.keyframeWindows = true;
    settings.secondsBeforeKeyframe = 20;
    settings.secondsAfterKeyframe = 5;
    const std::vector<std::int32_t> keyframes = {1000};
    const FileCapturePlan plan = PlanFileCapture(times, keyframes, settings);
    ASSERT_FALSE(plan.steps.empty());
    // The fast-forward moves a second a step: the first captured step lands within a second of the start.
    EXPECT_GE(plan.steps.front().frame, 400);
    EXPECT_LT(plan.steps.front().frame, 430);
    EXPECT_EQ(plan.steps[1].frame - plan.steps[0].frame, 0);  // then 1/120 s a step, four to a frame
    EXPECT_EQ(plan.steps.back().frame, 1151);  // the first step beyond the window is captured and ends it
    EXPECT_EQ(plan.steps[plan.steps.size() - 2].frame, 1150);
    EXPECT_EQ(plan.windowCursor, 1);
    ASSERT_EQ(plan.keyframeMarks.size(), 1u);
    EXPECT_EQ(plan.steps[static_cast<std::size_t>(plan.keyframeMarks[0])].frame, 1000);
}

TEST(FileCapturePlanTest, AWindowBeyondTheReplaysEndCapturesItsLastStepAndEnds) {
    const auto times = EvenTimes(100);
    FileCaptureSettings settings = SettingsFor();
    settings.keyframeWindows = true;
    settings.secondsBeforeKeyframe = 1;
    const std::vector<std::int32_t> keyframes = {5000};
    const FileCapturePlan plan = PlanFileCapture(times, keyframes, settings);
    EXPECT_THAT(FramesOf(plan), ElementsAre(99));
}

TEST(KeyframeStepTest, EachStepIsMarkedFastForwardedOrCapturedAndTheLastCapturedEndsIt) {
    // Keyframes 100 and 200 at 30 frames per second, a second either side: windows 70-130 and 170-230.
    const std::vector<std::int32_t> keyframes = {100, 200};
    const KeyframeWindowSettings windows{30, 1, 1};
    struct Case {
        const char* what;
        std::optional<KeyframeWindowSettings> windows;
        KeyframeCursors cursors;
        std::int32_t frame;
        std::int32_t lastFrame;
        bool mark;
        bool fastForward;
        bool done;
        KeyframeCursors after;
    };
    for (const Case& c : {
             Case{"short of the first window", windows, {0, 0}, 69, 1000, false, true, false, {0, 0}},
             Case{"the window's first frame", windows, {0, 0}, 70, 1000, false, false, false, {0, 0}},
             Case{"the keyframe reached", windows, {0, 0}, 100, 1000, true, false, false, {1, 0}},
             Case{"the window's last frame", windows, {1, 0}, 130, 1000, false, false, false, {1, 0}},
             Case{"past the window: on to the next", windows, {1, 0}, 131, 1000, false, false, false, {1, 1}},
             Case{"past the last window", windows, {2, 1}, 231, 1000, false, false, true, {2, 2}},
             Case{"short of a window, yet at the replay's end", windows, {0, 0}, 60, 60, false, false, true, {0, 0}},
             Case{"no windows: captured anywhere", std::nullopt, {0, 0}, 50, 1000, false, false, false, {0, 0}},
             Case{"two keyframes passed at once: one mark a step", std::nullopt, {0, 0}, 250, 1000, true, false, false, {1, 0}},
             Case{"no windows, at the replay's end", std::nullopt, {2, 0}, 1000, 1000, false, false, true, {2, 0}},
         }) {
        const KeyframeStep step = StepKeyframes(keyframes, c.cursors, c.frame, c.lastFrame, c.windows);
        EXPECT_EQ(step.mark, c.mark) << c.what;
        EXPECT_EQ(step.fastForward, c.fastForward) << c.what;
        EXPECT_EQ(step.done, c.done) << c.what;
        EXPECT_EQ(step.cursors.nextMark, c.after.nextMark) << c.what;
        EXPECT_EQ(step.cursors.window, c.after.window) << c.what;
    }
}

TEST(FileCapturePlanTest, AReplayOfImpossibleLengthIsRefusedBeforeAnyStep) {
    const double step = replay::viewing::ReplaySecondsPerStep(3);
    EXPECT_FALSE(StepsBeyondLimit(3600, step).has_value());
    EXPECT_TRUE(StepsBeyondLimit(3 * 3600, step).has_value());
    EXPECT_TRUE(StepsBeyondLimit(std::numeric_limits<double>::infinity(), step).has_value());
    EXPECT_TRUE(StepsBeyondLimit(std::numeric_limits<double>::quiet_NaN(), step).has_value());
}

}  // namespace
