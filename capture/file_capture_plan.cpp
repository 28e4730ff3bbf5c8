#include "capture/file_capture_plan.h"

#include <algorithm>
#include <cmath>

#include "capture/frames.h"
#include "replay/viewing/viewer_time.h"

namespace {

using emu::ReplaySecondsPerStep;

// What the viewer capture sets between keyframe windows.
constexpr float FastForwardSpeed = 500000;


}  // namespace

std::optional<std::string> StepsBeyondLimit(double replaySeconds, double secondsPerStep) {
    if (!(replaySeconds / secondsPerStep < MostCaptureSteps)) return "its frames span more than two hours";
    return std::nullopt;
}

KeyframeWindow KeyframeWindowOf(std::int32_t keyframe, std::int32_t fps, std::int32_t secondsBefore,
                                std::int32_t secondsAfter) {
    return {keyframe - secondsBefore * fps, keyframe + secondsAfter * fps};
}

FileCapturePlan PlanFileCapture(std::span<const float> frameTimes, std::span<const std::int32_t> keyframes,
                                const FileCaptureSettings& settings) {
    FileCapturePlan plan;
    if (frameTimes.empty()) return plan;
    const auto lastFrame = static_cast<std::int32_t>(frameTimes.size()) - 1;
    const auto keyframeCount = static_cast<std::int32_t>(keyframes.size());
    const double end = frameTimes.back();
    double time = frameTimes.front();
    std::int32_t frame = 0;
    std::int32_t nextKeyframe = 0;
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
        while (frame < lastFrame && frameTimes[static_cast<std::size_t>(frame) + 1] <= time + emu::FrameReachMargin) ++frame;

        // Keyframe marks and windows, as the viewer capture takes them
        if (keyframeCount > 0) {
            if (nextKeyframe < keyframeCount && frame >= keyframes[static_cast<std::size_t>(nextKeyframe)]) {
                plan.keyframeMarks.push_back(static_cast<std::int32_t>(plan.steps.size()));
                ++nextKeyframe;
            }
            if (settings.keyframeWindows) {
                const KeyframeWindow window =
                    KeyframeWindowOf(keyframes[static_cast<std::size_t>(plan.windowCursor)], settings.fps,
                                     settings.secondsBeforeKeyframe, settings.secondsAfterKeyframe);
                if (frame < window.from && frame < lastFrame) {
                    stepSeconds = ReplaySecondsPerStep(FastForwardSpeed);
                    continue;
                }
                if (frame > window.to) ++plan.windowCursor;
            }
        }

        stepSeconds = ReplaySecondsPerStep(settings.captureSpeed);
        PlannedStep step{frame, 0, static_cast<float>(time - frameTimes.front())};
        if (frame < lastFrame) {
            const double from = frameTimes[static_cast<std::size_t>(frame)];
            const double to = frameTimes[static_cast<std::size_t>(frame) + 1];
            if (to > from) step.alpha = static_cast<float>(std::clamp((time - from) / (to - from), 0.0, 1.0));
        }
        plan.steps.push_back(step);

        if (frame >= lastFrame || (keyframeCount > 0 && plan.windowCursor >= keyframeCount)) break;
    }
    return plan;
}
