#include "capture/keyframe_windows.h"

KeyframeWindow KeyframeWindowOf(std::int32_t keyframe, const KeyframeWindowSettings& windows) {
    return {keyframe - windows.secondsBefore * windows.fps, keyframe + windows.secondsAfter * windows.fps};
}

KeyframeStep StepKeyframes(std::span<const std::int32_t> keyframes, KeyframeCursors cursors, std::int32_t frame,
                           std::int32_t lastFrame, const std::optional<KeyframeWindowSettings>& windows) {
    KeyframeStep step;
    const auto keyframeCount = static_cast<std::int32_t>(keyframes.size());
    if (cursors.nextMark < keyframeCount && frame >= keyframes[static_cast<std::size_t>(cursors.nextMark)]) {
        step.mark = true;
        ++cursors.nextMark;
    }
    if (windows && cursors.window < keyframeCount) {
        const KeyframeWindow window = KeyframeWindowOf(keyframes[static_cast<std::size_t>(cursors.window)], *windows);
        // A window that starts after the replay's last frame is never reached: at the end the step is
        // captured and ends the capture, rather than fast-forwarding a replay that no longer moves, for ever.
        if (frame < window.from && frame < lastFrame) {
            step.fastForward = true;
            step.cursors = cursors;
            return step;
        }
        if (frame > window.to) ++cursors.window;
    }
    step.done = frame >= lastFrame || (keyframeCount > 0 && cursors.window >= keyframeCount);
    step.cursors = cursors;
    return step;
}
