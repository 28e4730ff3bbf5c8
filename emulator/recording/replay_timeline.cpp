#include "emulator/recording/replay_timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace emu {

namespace {

// Recorded times are floats: a frame counts as reached within this margin, so
// that rounding never holds a frame back by a whole step.
constexpr double ReachMargin = 1e-4;

const RecordedFrame NoFrame{};

float lerp(float a, float b, float alpha) { return a + (b - a) * alpha; }

Vector lerp(Vector a, Vector b, float alpha) {
    return {lerp(a.X, b.X, alpha), lerp(a.Y, b.Y, alpha), lerp(a.Z, b.Z, alpha)};
}

std::int32_t wrap16(std::int64_t angle) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(angle & 0xFFFF)); }

}  // namespace

// Interpolation

std::int32_t interpolateAngle(std::int32_t a, std::int32_t b, float alpha) {
    const std::int32_t way = wrap16(static_cast<std::int64_t>(b) - a);
    return wrap16(a + std::lround(static_cast<double>(way) * alpha));
}

RigidBodyState interpolateBody(const RigidBodyState& a, const RigidBodyState& b, float alpha) {
    return {lerp(a.location, b.location, alpha),
            lerp(a.velocity, b.velocity, alpha),
            {interpolateAngle(a.rotation.Pitch, b.rotation.Pitch, alpha),
             interpolateAngle(a.rotation.Yaw, b.rotation.Yaw, alpha),
             interpolateAngle(a.rotation.Roll, b.rotation.Roll, alpha)},
            lerp(a.angularVelocity, b.angularVelocity, alpha)};
}

// Moving through the replay

ReplayTimeline::ReplayTimeline(std::shared_ptr<const Recording> recording) : rec(std::move(recording)) {
    if (!rec->frames.empty()) time = rec->frames.front().time;
    showCurrentPosition();
}

void ReplayTimeline::setGameSpeed(float newSpeed) { speed = std::max(0.0f, newSpeed); }

void ReplayTimeline::step() {
    if (rec->frames.empty()) return;
    const double end = rec->frames.back().time;
    const double advance = std::min(static_cast<double>(speed) / PhysicsWorld::StepsPerSecond, MaxSecondsPerStep);
    time = std::min(time + advance, end);
    const auto reached = std::upper_bound(rec->frames.begin(), rec->frames.end(), time + ReachMargin,
                                          [](double t, const RecordedFrame& f) { return t < f.time; });
    // Frames recorded at one and the same time: never step back behind a skip target.
    frameIndex = std::max(frameIndex, static_cast<int>(reached - rec->frames.begin()) - 1);
    showCurrentPosition();
}

void ReplayTimeline::skipToFrame(int frame) {
    if (rec->frames.empty()) return;
    frameIndex = std::clamp(frame, 0, rec->frameCount() - 1);
    time = rec->frames[static_cast<std::size_t>(frameIndex)].time;
    showCurrentPosition();
}

bool ReplayTimeline::atEnd() const { return rec->frames.empty() || frameIndex == rec->frameCount() - 1; }

const RecordedFrame& ReplayTimeline::frame() const {
    return rec->frames.empty() ? NoFrame : rec->frames[static_cast<std::size_t>(frameIndex)];
}

// What the viewer shows

void ReplayTimeline::showCurrentPosition() {
    shownCars.clear();
    shownBall.reset();
    if (rec->frames.empty()) return;

    const auto index = static_cast<std::size_t>(frameIndex);
    const RecordedFrame& current = rec->frames[index];
    const RecordedFrame* next = index + 1 < rec->frames.size() ? &rec->frames[index + 1] : nullptr;
    float alpha = 0;
    if (next != nullptr && next->time > current.time) {
        alpha = static_cast<float>(std::clamp((time - current.time) / (next->time - current.time), 0.0, 1.0));
    }

    for (const CarSample& car : current.cars) {
        CarSample shown = car;
        if (next != nullptr) {
            const auto later = std::lower_bound(next->cars.begin(), next->cars.end(), car.actorId,
                                                [](const CarSample& s, int id) { return s.actorId < id; });
            if (later != next->cars.end() && later->actorId == car.actorId) {
                shown.body = interpolateBody(car.body, later->body, alpha);
            }
        }
        shownCars.push_back(shown);
    }

    shownBall = current.ball;
    if (shownBall && next != nullptr && next->ball) shownBall = interpolateBody(*current.ball, *next->ball, alpha);
}

}  // namespace emu
