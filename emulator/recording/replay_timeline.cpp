/*
 * Holds a position in a shared recording (a replay time and a current frame index) and rebuilds
 * the cars and ball to show after every move. The constructor, step and skipToFrame each set time
 * and frameIndex first and then call showCurrentPosition, which blends the current frame with the
 * next one by how far time has moved between their two times. The accessors only read this stored
 * state. An empty recording leaves time at 0 and frame 0, and nothing is shown.
 */
#include "emulator/recording/replay_timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "replay/viewing/between_frames.h"

namespace emu {

namespace {

// frame() returns this when the recording has no frames, so callers always get a reference to an
// object that exists.
const RecordedFrame NoFrame{};

}  // namespace

// Moving through the replay

ReplayTimeline::ReplayTimeline(std::shared_ptr<const Recording> recording) : rec(std::move(recording)) {
    // The start is the first frame's time rather than 0, because recorded times need not begin at
    // 0. frameIndex stays at its default of 0.
    if (!rec->frames.empty()) time = rec->frames.front().time;
    showCurrentPosition();
}

void ReplayTimeline::step(double seconds) {
    if (rec->frames.empty()) return;
    const double end = rec->frames.back().time;
    // A negative step counts as 0, so step never moves time backwards. Only skipToFrame can move
    // it back.
    const double advance = std::clamp(seconds, 0.0, MaxSecondsPerStep);
    time = std::min(time + advance, end);
    // upper_bound finds the first frame later than time plus FrameReachMargin, and the frame
    // before it is the last one reached. Example: frames at 0, 0.1 and 0.2 with time 0.15 give
    // reached = index 2, so the current frame is 1.
    const auto reached =
        std::upper_bound(rec->frames.begin(), rec->frames.end(), time + replay::viewing::FrameReachMargin,
                         [](double t, const RecordedFrame& f) { return t < f.time; });
    // Frames recorded at one and the same time: never step back behind a skip target.
    frameIndex = std::max(frameIndex, static_cast<int>(reached - rec->frames.begin()) - 1);
    showCurrentPosition();
}

void ReplayTimeline::skipToFrame(int frame) {
    if (rec->frames.empty()) return;
    // Clamping lets any int be passed. In a 100-frame recording, 500 becomes 99 and -3 becomes 0.
    frameIndex = std::clamp(frame, 0, rec->frameCount() - 1);
    time = rec->frames[static_cast<std::size_t>(frameIndex)].time;
    showCurrentPosition();
}

double ReplayTimeline::secondsFromFirstFrame() const {
    return rec->frames.empty() ? 0.0 : time - rec->frames.front().time;
}

double ReplayTimeline::frameTimeFromFirst(int frame) const {
    if (frame < 0 || frame >= rec->frameCount()) return 0.0;
    return static_cast<double>(rec->frames[static_cast<std::size_t>(frame)].time) - rec->frames.front().time;
}

// This depends on frameIndex, not on time, so a skip to the last frame counts as the end at once.
bool ReplayTimeline::atEnd() const { return rec->frames.empty() || frameIndex == rec->frameCount() - 1; }

const RecordedFrame& ReplayTimeline::frame() const {
    return rec->frames.empty() ? NoFrame : rec->frames[static_cast<std::size_t>(frameIndex)];
}

// What the viewer shows

void ReplayTimeline::showCurrentPosition() {
    // Cleared first so that an empty recording shows nothing rather than stale cars.
    shownCars.clear();
    shownBall.reset();
    if (rec->frames.empty()) return;

    const auto index = static_cast<std::size_t>(frameIndex);
    const RecordedFrame& current = rec->frames[index];
    // The last frame has no next frame, so alpha is 0 and everything is shown exactly as recorded.
    const RecordedFrame* next = index + 1 < rec->frames.size() ? &rec->frames[index + 1] : nullptr;
    const float alpha = next != nullptr ? replay::viewing::FractionBetweenFrames(time, current.time, next->time) : 0.0f;

    for (const CarSample& car : current.cars) {
        CarSample shown = car;
        if (next != nullptr) {
            // The binary search needs each frame's cars to be sorted by actorId. The decoded
            // recording sorts them that way.
            const auto later = std::lower_bound(next->cars.begin(), next->cars.end(), car.actorId,
                                                [](const CarSample& s, int id) { return s.actorId < id; });
            if (later != next->cars.end() && later->actorId == car.actorId)
                replay::viewing::ShowBodyBetween(shown.body, car.body, &later->body, alpha);
        }
        shownCars.push_back(shown);
    }

    // The ball is blended only when both frames have one. A ball that disappears in the next frame
    // is shown where it was recorded.
    shownBall = current.ball;
    if (shownBall && next != nullptr && next->ball)
        replay::viewing::ShowBodyBetween(*shownBall, *current.ball, &*next->ball, alpha);
}

}  // namespace emu
