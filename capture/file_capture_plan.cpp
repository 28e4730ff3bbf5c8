#include "capture/file_capture_plan.h"

#include <algorithm>
#include <cmath>

#include "capture/frames.h"
#include "replay/viewing/between_frames.h"
#include "replay/viewing/viewer_time.h"

namespace {

using replay::viewing::ReplaySecondsPerStep;

}  // namespace

std::optional<std::string> StepsBeyondLimit(double replaySeconds, double secondsPerStep) {
    if (!(replaySeconds / secondsPerStep < MostCaptureSteps)) return "its frames span more than two hours";
    return std::nullopt;
}

FileCapturePlan PlanFileCapture(std::span<const float> frameTimes, std::span<const std::int32_t> keyframes,
                                const FileCaptureSettings& settings) {
    FileCapturePlan plan;
    if (frameTimes.empty()) return plan;
    const auto lastFrame = static_cast<std::int32_t>(frameTimes.size()) - 1;
    std::optional<KeyframeWindowSettings> windows;
    if (settings.keyframeWindows)
        windows = KeyframeWindowSettings{settings.fps, settings.secondsBeforeKeyframe, settings.secondsAfterKeyframe};
    KeyframeCursors cursors;
    const double end = frameTimes.back();
    double time = frameTimes.front();
    std::int32_t frame = 0;
    // Each step moves the replay at the speed the step before left set (a speed change ends the game's frame).
    double stepSeconds = ReplaySecondsPerStep(settings.speedAtStart);
    // Every step of a whole replay, known before the first: reserved, so a long plan is not copied as it grows.
    if (!settings.keyframeWindows) {
        const double steps = (end - time) / ReplaySecondsPerStep(settings.captureSpeed) + 3;
        plan.steps.reserve(static_cast<std::size_t>(std::min(steps, static_cast<double>(MostCaptureSteps) + 3)));
    }
    for (;;) {
        // One physics step of the viewer
        time = std::min(time + stepSeconds, end);
        while (frame < lastFrame &&
               frameTimes[static_cast<std::size_t>(frame) + 1] <= time + replay::viewing::FrameReachMargin)
            ++frame;

        // Keyframe marks and windows, as the viewer capture takes them
        const KeyframeStep keyframeStep = StepKeyframes(keyframes, cursors, frame, lastFrame, windows);
        cursors = keyframeStep.cursors;
        if (keyframeStep.mark) plan.keyframeMarks.push_back(static_cast<std::int32_t>(plan.steps.size()));
        plan.windowCursor = cursors.window;
        if (keyframeStep.fastForward) {
            stepSeconds = ReplaySecondsPerStep(FastForwardSpeed);
            continue;
        }

        stepSeconds = ReplaySecondsPerStep(settings.captureSpeed);
        PlannedStep step{frame, 0, static_cast<float>(time - frameTimes.front())};
        if (frame < lastFrame)
            step.alpha = replay::viewing::FractionBetweenFrames(time, frameTimes[static_cast<std::size_t>(frame)],
                                                                frameTimes[static_cast<std::size_t>(frame) + 1]);
        plan.steps.push_back(step);

        if (keyframeStep.done) break;
    }
    return plan;
}
