/*
 * Builds a one-line status for a replay viewer running above normal speed, and decides when a
 * console should print it. FastViewerStatus reads the viewer's position, length and speed each
 * time it is called. ViewerStatusPacer::due calls it and passes the line on only when it is new:
 * on a terminal when the text changes, elsewhere when the replay reaches a new tenth. Whenever the
 * status is absent, the pacer's memory is reset.
 */
#include "app/viewer_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "replay/viewing/viewer_time.h"

namespace garage_emu {

namespace {
std::string Clock(int seconds) {
    char text[16];
    // Minutes are not capped at an hour, so 95 gives "1:35" and 3725 gives "62:05".
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}
}  // namespace

std::optional<std::string> FastViewerStatus(emu::Emulator& emulator) {
    const emu::ReplayViewer* viewer = emulator.viewer();
    if (viewer == nullptr || viewer->gameSpeed <= 1.0f) return std::nullopt;
    // The replay's own time, as its frames recorded it.
    const double length = replay::viewing::ReplayLengthSeconds(viewer->frameTime(viewer->numFrames() - 1),
                                                               viewer->numFrames(), viewer->replayFps());
    const double now = viewer->currentTime();
    const int at = static_cast<int>(now);
    // Replay seconds still to play, divided by the speed, give wall-clock seconds: 90 s long, at
    // 42 s, speed 3 leaves 16. The ceil below turns 15.2 into 16, and the max keeps a position
    // past the end at 0.
    const double left = std::max(0.0, length - now) / viewer->gameSpeed;
    char speed[16];
    std::snprintf(speed, sizeof speed, "%g", viewer->gameSpeed);
    return "replay " + Clock(at) + " of " + Clock(static_cast<int>(length)) + " at " + speed + "x, " +
           std::to_string(static_cast<int>(std::ceil(left))) + " s left";
}

std::optional<std::string> ViewerStatusPacer::due(emu::Emulator& emulator) {
    auto status = FastViewerStatus(emulator);
    if (!status) {
        // The next capture starts its count over.
        lastText_.clear();
        lastTenth_ = -1;
        return std::nullopt;
    }
    if (terminal_) {
        if (*status == lastText_) return std::nullopt;
        lastText_ = *status;
        return status;
    }
    const emu::ReplayViewer& viewer = *emulator.viewer();
    // Frame 450 of 1000 is tenth 4. The clamp keeps the result between 0 and 10, and the max stops
    // a replay with no frames from dividing by zero.
    const int tenth = std::clamp(viewer.currentFrame(), 0, viewer.numFrames()) * 10 / std::max(viewer.numFrames(), 1);
    if (tenth == lastTenth_) return std::nullopt;
    lastTenth_ = tenth;
    return status;
}

}  // namespace garage_emu
