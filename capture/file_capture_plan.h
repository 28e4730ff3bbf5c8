#pragma once
// Which physics steps a viewer capture takes of a replay, worked out from the replay's frame times
// alone: the replay frame each step shows, how far it stands towards the next, and the keyframe marks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/keyframe_windows.h"

struct FileCaptureSettings {
    float captureSpeed = 3;  // takeOver_resolution
    // The viewer's game speed when the capture starts: its first step still runs at it, since the
    // capture speed is set by the step's own handler.
    float speedAtStart = 1;
    std::int32_t fps = 30;
    bool keyframeWindows = false;  // capture only the keyframes' windows
    std::int32_t secondsBeforeKeyframe = 0;
    std::int32_t secondsAfterKeyframe = 0;
};

struct PlannedStep {
    std::int32_t frame = 0;  // the replay frame shown
    float alpha = 0;         // towards the next frame: 0 at this frame's time, 1 at the next one's
    float time = 0;          // the replay's time at the step, in seconds from its first frame
};

struct FileCapturePlan {
    std::vector<PlannedStep> steps;  // the captured steps, in order
    std::vector<std::int32_t> keyframeMarks;
    std::int32_t windowCursor = 0;
};

// Why a replay this long is not converted from its file, if it is too long.
std::optional<std::string> StepsBeyondLimit(double replaySeconds, double secondsPerStep);

// `frameTimes` never decrease and start at 0; the plan walks them as the viewer does from frame 0.
FileCapturePlan PlanFileCapture(std::span<const float> frameTimes, std::span<const std::int32_t> keyframes,
                                const FileCaptureSettings& settings);
